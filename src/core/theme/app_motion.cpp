/*
 * One process-wide switch decides durations at the time they are asked for, so flipping it leaves
 * animations already made unchanged.
 */
#include "core/theme/app_motion.h"

#include <QVariantAnimation>

namespace {
bool motionEnabled = true;
}

bool AppMotion::enabled()
{
    return motionEnabled;
}

void AppMotion::setEnabled(bool enabled)
{
    motionEnabled = enabled;
}

std::chrono::milliseconds AppMotion::duration(std::chrono::milliseconds nominal)
{
    return motionEnabled ? nominal : std::chrono::milliseconds(0);
}

QVariantAnimation *AppMotion::makeAnimation(QObject *owner, std::chrono::milliseconds nominal,
                                            QEasingCurve::Type easing)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Zero while motion is off: once started, the animation jumps to its end value.
    animation->setDuration(int(duration(nominal).count()));
    animation->setEasingCurve(easing);
    return animation;
}

AppMotion::Override::Override(bool enabled) : m_previous(motionEnabled)
{
    motionEnabled = enabled;
}

// Nested overrides must end in reverse order of creation, or a stale value is restored.
AppMotion::Override::~Override()
{
    motionEnabled = m_previous;
}
