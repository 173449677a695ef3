/*
 * Draws the body that buttons share, with its fill, outline and ink for hover, press, splash and
 * keyboard focus, and leaves the inside to paintContent. Colours come from look and measures from
 * dims, both asked for anew at each use. refreshLook compares the resulting decoration with
 * m_target and, when it differs, fades from what is on screen to the new one. The input handlers
 * record where a splash starts or how focus arrived for paintEvent to show, then pass the event to
 * QAbstractButton, except for a plain Enter, which clicks directly.
 */
#include "shared/widgets/v_button_surface.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {
// Ink opacities: resting pointer, held press, and the spreading splash.
constexpr qreal hoverAlpha = 0.08;
constexpr qreal highlightAlpha = 0.15;
constexpr qreal splashAlpha = 0.25;
// The standard focus overlay of the toolkit's ink, drawn in the theme's text colour.
constexpr qreal focusAlpha = 0.1;
constexpr qreal disabledAlpha = 0.5;
} // namespace

VButtonDims VButtonDims::of(VButtonSize size)
{
    switch (size) {
    case VButtonSize::sm:
        return {10, 6, 8, 12, 14, 6, 30};
    case VButtonSize::md:
        break;
    case VButtonSize::lg:
        return {22, 14, 12, 14, 18, 10, 50};
    }
    // The md size leaves the switch to arrive here, as does a value outside the enumeration.
    return {16, 10, 10, 13, 16, 8, 40};
}

VButtonDims VButtonDims::iconButton(qreal edge, qreal iconEdge)
{
    return {0, 0, AppRadius::control, iconEdge, iconEdge, 0, edge};
}

VButtonSurface::VButtonSurface(QWidget *parent) : QAbstractButton(parent), m_splash(new QVariantAnimation(this))
{
    // Hover tracking makes Qt repaint when the pointer enters or leaves; without it the underMouse
    // ink in paintEvent could appear or vanish late.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    m_splash->setStartValue(0.0);
    m_splash->setEndValue(1.0);
    m_splash->setDuration(int(splashDuration.count()));
    m_splash->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_splash, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void VButtonSurface::refreshCursor()
{
    // The hand promises a reaction; a disabled button keeps the plain arrow.
    setCursor(looksDisabled() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

VButtonDecoration VButtonSurface::targetDecoration() const
{
    const VButtonSpec s = look();
    // The factor multiplies the colour's own alpha, so when disabled an opaque fill drops to 0.5
    // while a transparent one stays transparent.
    const qreal alpha = looksDisabled() ? disabledAlpha : 1.0;
    return {AppColors::withOpacity(s.background, s.background.alphaF() * alpha),
            AppColors::withOpacity(s.border, s.border.alphaF() * alpha), dims().radius};
}

VButtonDecoration VButtonSurface::shownDecoration() const
{
    // Before the first refreshLook there is no target yet, so the current look is worked out
    // directly.
    const VButtonDecoration target = m_target.value_or(targetDecoration());
    if (!m_lookTransition || m_lookTransition->state() != QAbstractAnimation::Running)
        return target;
    // Fill, border and radius move together: a radius fading from 8 to 12 stands at 9 when t is
    // 0.25.
    const qreal t = m_lookTransition->currentValue().toReal();
    return {AppColors::lerp(m_fadeFrom.fill, target.fill, t), AppColors::lerp(m_fadeFrom.border, target.border, t),
            m_fadeFrom.radius + (target.radius - m_fadeFrom.radius) * t};
}

void VButtonSurface::refreshLook(bool animate)
{
    const VButtonDecoration next = targetDecoration();
    // An unchanged decoration must not restart the fade. The repaint is still needed, because the
    // tint and foreground are not part of the decoration and may have changed.
    if (m_target == next) {
        update();
        return;
    }
    // Fade from what is on screen, so a change in the middle of a fade does not jump.
    const VButtonDecoration from = shownDecoration();
    // This and the line above must run before m_target is overwritten, since shownDecoration
    // blends towards m_target and would otherwise start from the wrong colours.
    const bool first = !m_target;
    m_target = next;
    const int length = int(AppMotion::duration(lookDuration).count());
    // The first look, a zero duration and a hidden button take the new look at once. Stopping a
    // running fade is enough for that, as shownDecoration then returns the target.
    if (first || !animate || length <= 0 || !isVisible()) {
        if (m_lookTransition)
            m_lookTransition->stop();
        update();
        return;
    }
    if (!m_lookTransition) {
        m_lookTransition = AppMotion::makeAnimation(this, lookDuration, QEasingCurve::Linear);
        connect(m_lookTransition, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        connect(m_lookTransition, &QVariantAnimation::finished, this, qOverload<>(&QWidget::update));
    }
    m_lookTransition->setDuration(length);
    m_fadeFrom = from;
    // Calling start on a running animation does nothing, so it is stopped first to make the fade
    // begin again at 0.
    m_lookTransition->stop();
    m_lookTransition->start();
}

int VButtonSurface::surfaceHeight(qreal contentHeight) const
{
    const VButtonDims d = dims();
    // The minimum height wins over small content: with a minimum of 40 and a padding of 10,
    // content of 16 needs only 36 and still gives 40.
    return int(std::ceil(std::max(d.minHeight, contentHeight + 2 * d.paddingY)));
}

void VButtonSurface::paintEvent(QPaintEvent *)
{
    // A change no setter announced still reaches the screen, faded like the others.
    if (m_target != targetDecoration())
        refreshLook();
    const VButtonSpec s = look();
    const VButtonDims d = dims();
    const VButtonDecoration decoration = shownDecoration();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Half a pixel of inset puts the outline's centre on pixel centres, so a pen one pixel wide is
    // sharp and stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, decoration.radius, decoration.radius);
    painter.fillPath(shape, decoration.fill);

    painter.save();
    // The clip keeps the splash circle, which grows far beyond the button, inside the rounded
    // corners.
    painter.setClipPath(shape);
    if (inkActive()) {
        // A held press replaces the hover ink rather than adding to it.
        if (isDown())
            painter.fillPath(shape, AppColors::withOpacity(s.tint, highlightAlpha));
        else if (underMouse())
            painter.fillPath(shape, AppColors::withOpacity(s.tint, hoverAlpha));
        if (m_splash->state() == QAbstractAnimation::Running) {
            const qreal progress = m_splash->currentValue().toReal();
            // The diagonal is the longest distance inside the button, so the full circle covers it
            // from any press point: 40 by 30 gives a reach of 50.
            const qreal reach = std::hypot(qreal(width()), qreal(height()));
            painter.setPen(Qt::NoPen);
            // The splash thins out as it spreads, from an opacity of 0.25 at the start to 0.125 at
            // the end.
            painter.setBrush(AppColors::withOpacity(s.tint, splashAlpha * (1.0 - 0.5 * progress)));
            painter.drawEllipse(m_splashCentre, reach * progress, reach * progress);
        }
    }
    if (m_keyboardFocus && hasFocus())
        painter.fillPath(shape, AppColors::withOpacity(AppTheme::of(this).colorScheme.onSurface, focusAlpha));
    // The clip is lifted before the outline is drawn, as it would cut off the outer half of the
    // stroke.
    painter.restore();

    if (decoration.border.alpha() > 0) {
        painter.setPen(QPen(decoration.border, AppStroke::hairline));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }

    painter.save();
    painter.setClipPath(shape);
    paintContent(painter, QRectF(rect()).adjusted(d.paddingX, d.paddingY, -d.paddingX, -d.paddingY), s);
    painter.restore();
}

void VButtonSurface::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        refreshCursor();
        // The enabled state changes the opacity of fill and border, so this normally fades between
        // the two looks.
        refreshLook();
        break;
    case QEvent::PaletteChange:
        // A new theme recolours every button at once.
        refreshLook(false);
        break;
    case QEvent::LayoutDirectionChange:
        update();
        break;
    default:
        break;
    }
    QAbstractButton::changeEvent(event);
}

void VButtonSurface::mousePressEvent(QMouseEvent *event)
{
    if (inkActive() && event->button() == Qt::LeftButton) {
        m_splashCentre = event->position();
        // Stopping first sends a splash that is still spreading back to the start, now from the
        // new press point.
        m_splash->stop();
        m_splash->start();
    }
    QAbstractButton::mousePressEvent(event);
}

void VButtonSurface::keyPressEvent(QKeyEvent *event)
{
    // Enter activates a focused button, as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (isEnabled())
            click();
        // Accepting the key keeps it from travelling on to the parent, where a dialog's default
        // button could react to the same Enter.
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void VButtonSurface::focusInEvent(QFocusEvent *event)
{
    // Only focus reached from the keyboard shows; a click already shows its own ink.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void VButtonSurface::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
    update();
}
