/*
 * Paints a pill-shaped choice button and animates its two effects, the fade between selected and
 * unselected colours and the ripple of a press. setSelected() stores the colours on screen in
 * m_fadeFrom and starts the fade; currentColors() mixes them with the target for paintEvent().
 * Both animations are created on first use, kept for reuse, and do no more than ask for repaints,
 * while the painting reads their state and value.
 */
#include "shared/widgets/v_chip.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/v_pill.h"
#include "shared/widgets/v_tinted_icon.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr qreal paddingX = 12;
constexpr qreal paddingY = 6;
constexpr qreal glyphSize = 14;
constexpr qreal iconGap = 6;
constexpr qreal border = AppStroke::hairline;
// The ripple's ink and the hover wash, as fractions of the label colour.
constexpr qreal rippleOpacity = 0.16;
constexpr qreal hoverOpacity = 0.06;

// Both sizeHint() and paintEvent() take the font from here, so the label is measured in the font
// it is drawn with.
AppTextStyle labelStyle()
{
    return AppTextStyle::sans(12, 500).withLineHeight(1.2);
}

} // namespace

VChip::VChip(const QString &label, bool selected, QWidget *parent) : VChip(label, selected, QIcon(), parent) {}

VChip::VChip(const QString &label, bool selected, const QIcon &icon, QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_selected(selected)
{
    // The button's own text stays empty, so assistive tools get the label through the accessible
    // name.
    setAccessibleName(label);
    setIcon(icon);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the chip when the pointer enters or leaves; the hover wash is decided
    // during painting and would otherwise appear late.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

void VChip::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void VChip::setKind(VChipKind kind)
{
    m_kind = kind;
    update();
}

void VChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    // Fade from whatever is on screen, so a change in the middle of a fade does not jump.
    m_fadeFrom = currentColors();
    // Must follow the snapshot above, because currentColors() takes its target from m_selected.
    m_selected = selected;
    const int length = int(AppMotion::duration(transitionDuration).count());
    if (length <= 0) {
        // With no time to fade, a fade still running has to end, or currentColors() would go on
        // mixing in the old colours.
        if (m_transition)
            m_transition->stop();
        update();
        return;
    }
    if (!m_transition) {
        m_transition = AppMotion::makeAnimation(this, transitionDuration, QEasingCurve::InOutQuad);
        connect(m_transition, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    m_transition->setDuration(length);
    // start() does nothing on a running animation, so a change in mid-fade needs the stop to begin
    // again from zero.
    m_transition->stop();
    m_transition->start();
}

VChipColors VChip::colorsFor(bool selected, Brightness brightness)
{
    const bool dark = brightness == Brightness::Dark;
    if (selected) {
        const QColor fill = dark ? AppColors::accent : AppColors::ink;
        return {fill, fill, AppColors::white};
    }
    return {dark ? AppColors::darkCard : AppColors::white, dark ? AppColors::darkLine : AppColors::line,
            dark ? AppColors::darkInk2 : AppColors::ink2};
}

VChipColors VChip::currentColors() const
{
    const VChipColors target = colorsFor(m_selected, AppTheme::brightnessOf(this));
    if (!m_transition || m_transition->state() != QAbstractAnimation::Running)
        return target;
    // The start colours are fixed but the target follows the theme of the moment. At t = 0.25 each
    // colour is a quarter of the way to the target.
    const qreal t = m_transition->currentValue().toReal();
    return {AppColors::lerp(m_fadeFrom.fill, target.fill, t), AppColors::lerp(m_fadeFrom.border, target.border, t),
            AppColors::lerp(m_fadeFrom.foreground, target.foreground, t)};
}

QSize VChip::sizeHint() const
{
    const AppTextStyle style = labelStyle();
    qreal width = QFontMetricsF(style.font()).horizontalAdvance(m_label);
    if (!icon().isNull())
        width += glyphSize + iconGap;
    const QSizeF content(width, std::max(style.lineHeightPx(), icon().isNull() ? 0.0 : glyphSize));
    return VPill::sizeFor(content, paddingX, paddingY, border);
}

void VChip::paintEvent(QPaintEvent *)
{
    const VChipColors c = currentColors();
    const AppTextStyle style = labelStyle();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    VPill::paint(painter, box, c.fill, c.border, border);

    // Hover and the ripple are washes of the label colour inside the pill.
    painter.save();
    // The wash and the ripple are drawn as a plain rectangle and circle; the clip gives them the
    // rounded ends.
    painter.setClipPath(VPill::path(box));
    painter.setPen(Qt::NoPen);
    if (underMouse() && isEnabled()) {
        painter.setBrush(AppColors::withOpacity(c.foreground, hoverOpacity));
        painter.drawRect(box);
    }
    if (m_ripple && m_ripple->state() == QAbstractAnimation::Running) {
        const qreal t = m_ripple->currentValue().toReal();
        // The diagonal is the longest distance inside the box, so the circle covers the pill
        // wherever it was pressed: 80 by 18 gives 82. The ink thins as it spreads, from 0.16 at
        // the start through 0.08 at t = 0.5 to nothing.
        const qreal reach = std::hypot(box.width(), box.height());
        painter.setBrush(AppColors::withOpacity(c.foreground, rippleOpacity * (1 - t)));
        painter.drawEllipse(m_rippleOrigin, reach * t, reach * t);
    }
    painter.restore();

    const QRectF content = VPill::contentBox(box, paddingX, paddingY, border);
    const bool rtl = isRightToLeft();
    QRectF text = content;
    if (!icon().isNull()) {
        const qreal x = rtl ? content.right() - glyphSize : content.left();
        VTintedIcon::paint(painter, icon(), QRectF(x, content.center().y() - glyphSize / 2, glyphSize, glyphSize),
                           c.foreground);
        // The text gives up 20 (glyph 14, gap 6) on the icon's side, the same 20 that sizeHint()
        // adds: a content box 100 wide leaves 80 for the label, to the right of the icon or, right
        // to left, to its left.
        text.adjust(rtl ? 0 : glyphSize + iconGap, 0, rtl ? -(glyphSize + iconGap) : 0, 0);
    }
    VPill::paintLabel(painter, text, m_label, style.font(), c.foreground, layoutDirection(), Qt::AlignLeading);
}

void VChip::mousePressEvent(QMouseEvent *event)
{
    // The base class decides first whether the press counts; isDown() stays false for a press it
    // does not take, and then there is no ripple.
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isDown())
        startRipple(event->position());
}

void VChip::startRipple(const QPointF &origin)
{
    m_rippleOrigin = origin;
    if (!m_ripple) {
        m_ripple = new QVariantAnimation(this);
        m_ripple->setStartValue(0.0);
        m_ripple->setEndValue(1.0);
        m_ripple->setDuration(int(rippleDuration.count()));
        m_ripple->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_ripple, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        // The ripple is painted just while its animation runs, so one more repaint after the end
        // clears it.
        connect(m_ripple, &QVariantAnimation::finished, this, qOverload<>(&QWidget::update));
    }
    m_ripple->stop();
    m_ripple->start();
}

void VChip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QAbstractButton::changeEvent(event);
}
