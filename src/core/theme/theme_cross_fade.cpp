/*
 * Grabs the window as a picture, applies the new theme beneath it and paints that picture ever
 * fainter on a child overlay. run() builds the overlay, the animation drives its repaints, and the
 * overlay deletes itself when the animation finishes.
 */
#include "core/theme/theme_cross_fade.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

ThemeCrossFade *ThemeCrossFade::run(QWidget *window, const std::function<void()> &apply)
{
    const std::chrono::milliseconds length = AppMotion::duration(AppTheme::switchDuration);
    ThemeCrossFade *previous = window ? runningOver(window) : nullptr;
    // The theme must go on even when nothing can fade, so this path calls apply() too, also for a
    // null window.
    if (!window || !window->isVisible() || length.count() <= 0 || window->size().isEmpty()) {
        delete previous;
        apply();
        return nullptr;
    }
    // The picture includes a fade still running, so a second switch does not jump.
    QPixmap picture = window->grab();
    // Deleted only after the grab, which has to include it, and before the new overlay exists, so
    // runningOver() finds one fade at most.
    delete previous;
    apply();
    auto *overlay = new ThemeCrossFade(window, std::move(picture));
    overlay->m_fade->start();
    return overlay;
}

ThemeCrossFade *ThemeCrossFade::runningOver(const QWidget *window)
{
    return window->findChild<ThemeCrossFade *>(QString(), Qt::FindDirectChildrenOnly);
}

ThemeCrossFade::ThemeCrossFade(QWidget *window, QPixmap picture)
    : QWidget(window), m_picture(std::move(picture)),
      m_fade(AppMotion::makeAnimation(this, AppTheme::switchDuration, QEasingCurve::InOutQuad))
{
    setObjectName(QStringLiteral("themeCrossFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    // A child widget does not follow its parent's size by itself; the filter passes on each resize
    // during the fade.
    window->installEventFilter(this);
    connect(m_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
    show();
    raise();
}

qreal ThemeCrossFade::opacity() const
{
    // An animation value of 0.25 leaves the picture at 0.75.
    return 1.0 - m_fade->currentValue().toReal();
}

void ThemeCrossFade::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(opacity());
    painter.drawPixmap(rect(), m_picture);
}

bool ThemeCrossFade::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
