#pragma once

#include <QEasingCurve>

#include <chrono>

class QObject;
class QVariantAnimation;

// The one switch for the interface's transitions. Every component names its own durations as
// constants; they pass through duration() here, so tests and the screenshot tool can turn motion
// off and see each transition's end state at once.
class AppMotion
{
public:
    static bool enabled();
    static void setEnabled(bool enabled);
    // `nominal`, or zero while motion is off.
    static std::chrono::milliseconds duration(std::chrono::milliseconds nominal);

    // A 0 to 1 animation owned by `owner`, with the duration in force now.
    static QVariantAnimation *makeAnimation(QObject *owner, std::chrono::milliseconds nominal,
                                            QEasingCurve::Type easing = QEasingCurve::Linear);

    // Turns motion off (or on) for its own lifetime and puts the previous setting back after.
    class Override
    {
    public:
        explicit Override(bool enabled = false);
        ~Override();
        Override(const Override &) = delete;
        Override &operator=(const Override &) = delete;

    private:
        bool m_previous;
    };
};
