/*
 * Measures and paints a filter button whose count of active filters decides its badge, its
 * accessible name and, on an app bar, its colour. sizeHint() and paintContent() add up the same
 * row of icon, caption and badge from dims(), captionFont(), label() and badgeWidth(), so a change
 * to the row in one must be made in the other too. setActiveCount() is the entry point for new
 * state and refreshes name, size and look together.
 */
#include "shared/filters/ui/filter_button.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal filterBadgeHeight = 18;
constexpr qreal filterBadgePadding = 6;
// The app bar's measures: a 20 pixel icon, 8 pixels to each side, as tall as the bar.
constexpr VButtonDims barDims{8, 0, 20, 14, 20, 6, 40};
constexpr qreal barWash = 0.08;
} // namespace

FilterButton::FilterButton(Style style, std::function<void()> onPressed, QWidget *parent)
    : VButtonSurface(parent), m_style(style), m_onPressed(std::move(onPressed))
{
    // The outlined style fills the width it is given, while the bar style stays at its hint.
    setSizePolicy(style == Style::outlined ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshName();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
    refreshCursor();
}

// A new count can add, remove or widen the badge, so the layout is asked to measure again besides
// the repaint; an equal count costs nothing.
void FilterButton::setActiveCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    refreshName();
    updateGeometry();
    refreshLook();
}

void FilterButton::refreshName()
{
    // The badge is only painted, so its number is put into the name for screen readers: a count of
    // 3 gives "Filter (3)", and 0 gives "Filter".
    setAccessibleName(m_count > 0 ? label() + u" ("_qs + QString::number(m_count) + u')' : label());
}

QString FilterButton::label() const
{
    return ResponsiveContext::localized(this, u"Filter"_qs, u"تصفية"_qs);
}

VButtonSpec FilterButton::look() const
{
    // The outlined style looks the same whatever the count, which shows in its badge alone; the
    // bar style below also changes its ink and gains a faint wash of it.
    if (m_style == Style::outlined)
        return VButton::resolveSpec(VButtonVariant::outlined, std::nullopt, AppTheme::brightnessOf(this));
    const AppTheme &theme = AppTheme::of(this);
    const bool active = m_count > 0;
    const QColor ink = active ? theme.colorScheme.primary : theme.colorScheme.onSurface;
    return {active ? AppColors::withOpacity(ink, barWash) : AppColors::transparent, ink, ink, AppColors::transparent};
}

VButtonDims FilterButton::dims() const
{
    return m_style == Style::outlined ? VButtonDims::of(VButtonSize::md) : barDims;
}

QFont FilterButton::captionFont() const
{
    // The bar caption takes its size from the type scale, so the font size in barDims does not set
    // it and counts here only towards the height in sizeHint().
    if (m_style == Style::bar)
        return AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(600).font();
    return AppTextStyle::sans(dims().fontSize, 600).font();
}

// Returns 0 when there is no badge, which paintContent() uses as its sign to skip both the gap and
// the drawing.
qreal FilterButton::badgeWidth() const
{
    if (m_count <= 0)
        return 0;
    QFont digits = AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(700).font();
    // Digits 5 pixels wide need 5 + 12 = 17, so the floor of 18 makes the badge a circle; digits
    // 14 pixels wide give 26 and a pill.
    return std::max(filterBadgeHeight,
                    QFontMetricsF(digits).horizontalAdvance(QString::number(m_count)) + 2 * filterBadgePadding);
}

QSize FilterButton::sizeHint() const
{
    const VButtonDims d = dims();
    qreal content = d.iconSize + d.gap + QFontMetricsF(captionFont()).horizontalAdvance(label());
    if (m_count > 0)
        content += d.gap + badgeWidth();
    // The width is rounded up so the caption is not cut by a fraction. The badge height counts
    // even without a badge, so the button does not grow taller when the first filter is set.
    return {int(std::ceil(content + 2 * d.paddingX)), surfaceHeight(std::max(d.fontSize * 1.4, filterBadgeHeight))};
}

QSize FilterButton::minimumSizeHint() const
{
    // Nothing in the row can shorten, so a layout must not squeeze the button below its full hint.
    return sizeHint();
}

void FilterButton::paintContent(QPainter &painter, const QRectF &content, const VButtonSpec &look)
{
    const VButtonDims d = dims();
    const QFont font = captionFont();
    const qreal text = QFontMetricsF(font).horizontalAdvance(label());
    const qreal badge = badgeWidth();
    const qreal rowWidth = d.iconSize + d.gap + text + (badge > 0 ? d.gap + badge : 0);
    // Centres the row in the space given, which matters when the outlined style is stretched
    // beyond its hint.
    const qreal rowStart = content.left() + (content.width() - rowWidth) / 2;
    // Laid out from the start edge, then mirrored in right-to-left layouts.
    const auto place = [&](qreal offset, qreal width) {
        // With content from 0 to 200 and a row 100 wide, the row starts at 50. A 20 pixel icon at
        // offset 0 then sits at 50, or at 200 - 50 - 20 = 130 when mirrored, the right end of the
        // same row.
        const qreal x = rowStart + offset;
        return isRightToLeft() ? content.left() + content.right() - x - width : x;
    };
    const qreal middle = content.center().y();
    VIcons::paint(painter, VIcons::filter,
                  QRectF(place(0, d.iconSize), middle - d.iconSize / 2, d.iconSize, d.iconSize), look.foreground);
    painter.setFont(font);
    painter.setPen(look.foreground);
    // One more pixel on each side keeps rounding in the measured width from clipping the outer
    // glyphs.
    painter.drawText(
        QRectF(place(d.iconSize + d.gap, text), content.top(), text, content.height()).adjusted(-1, 0, 1, 0),
        Qt::AlignCenter | Qt::TextSingleLine, label());
    if (badge <= 0)
        return;
    const AppTheme &theme = AppTheme::of(this);
    const QRectF box(place(d.iconSize + d.gap + text + d.gap, badge), middle - filterBadgeHeight / 2, badge,
                     filterBadgeHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colorScheme.primary);
    painter.drawRoundedRect(box, filterBadgeHeight / 2, filterBadgeHeight / 2);
    // Must stay the font that badgeWidth() measures with, or the digits no longer fit their
    // padding.
    painter.setFont(AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(700).font());
    painter.setPen(theme.colorScheme.onPrimary);
    painter.drawText(box, Qt::AlignCenter, QString::number(m_count));
}

void FilterButton::changeEvent(QEvent *event)
{
    VButtonSurface::changeEvent(event);
    // The wording can change with the direction, and with it the caption's width, so the name and
    // the size hint are both renewed.
    if (event->type() == QEvent::LayoutDirectionChange) {
        refreshName();
        updateGeometry();
    }
}
