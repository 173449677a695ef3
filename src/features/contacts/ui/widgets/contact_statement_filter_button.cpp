/*
 * Paints a filter button whose caption is followed by a badge with the number of active filters.
 * setActiveCount feeds the count, badgeWidth turns it into a width that is zero without filters,
 * and both sizeHint and paintContent add up the same row of icon, caption and badge. The two sums
 * must be changed together, or the row no longer fits the button.
 */
#include "features/contacts/ui/widgets/contact_statement_filter_button.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal badgeHeight = 18;
constexpr qreal badgePadding = 6;
} // namespace

ContactStatementFilterButton::ContactStatementFilterButton(std::function<void()> onPressed, QWidget *parent)
    : VButtonSurface(parent), m_onPressed(std::move(onPressed))
{
    setObjectName(QStringLiteral("contactStatementFilterButton"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
    refreshCursor();
}

void ContactStatementFilterButton::setActiveCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    // Three active filters read as "Filter (3)" to a screen reader, for which the painted badge
    // does not exist.
    setAccessibleName(count > 0 ? label() + u" ("_qs + QString::number(count) + u')' : label());
    // The badge may appear, vanish or widen, so the layout is asked again; the repaint is
    // requested apart from that, as going from 3 to 4 can leave the size as it was.
    updateGeometry();
    update();
}

QString ContactStatementFilterButton::label() const
{
    return ResponsiveContext::localized(this, u"Filter"_qs, u"تصفية"_qs);
}

VButtonSpec ContactStatementFilterButton::look() const
{
    return VButton::resolveSpec(VButtonVariant::outlined, std::nullopt, AppTheme::brightnessOf(this));
}

VButtonDims ContactStatementFilterButton::dims() const
{
    return VButtonDims::of(VButtonSize::md);
}

QFont ContactStatementFilterButton::captionFont() const
{
    return AppTextStyle::sans(dims().fontSize, 600).font();
}

qreal ContactStatementFilterButton::badgeWidth() const
{
    if (m_count <= 0)
        return 0;
    QFont digits = AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(700).font();
    // The height is also the least width, so a short number does not make a narrow badge: digits 5
    // wide need 17 and get 18, digits 14 wide get 26.
    return std::max(badgeHeight, QFontMetricsF(digits).horizontalAdvance(QString::number(m_count)) + 2 * badgePadding);
}

QSize ContactStatementFilterButton::sizeHint() const
{
    const VButtonDims d = dims();
    // With an icon of 18, gaps of 8, a caption of 40 and a badge of 18 the content is 92 wide, or
    // 66 without the badge and its gap. The height allows for the taller of the text line and the
    // badge.
    qreal content = d.iconSize + d.gap + QFontMetricsF(captionFont()).horizontalAdvance(label());
    if (m_count > 0)
        content += d.gap + badgeWidth();
    return {int(std::ceil(content + 2 * d.paddingX)), surfaceHeight(std::max(d.fontSize * 1.4, badgeHeight))};
}

QSize ContactStatementFilterButton::minimumSizeHint() const
{
    // The row can't be shortened, as the caption has no ellipsis, so the button must not go below
    // its full size.
    return sizeHint();
}

void ContactStatementFilterButton::paintContent(QPainter &painter, const QRectF &content, const VButtonSpec &look)
{
    const VButtonDims d = dims();
    const QFont font = captionFont();
    const qreal text = QFontMetricsF(font).horizontalAdvance(label());
    const qreal badge = badgeWidth();
    const qreal rowWidth = d.iconSize + d.gap + text + (badge > 0 ? d.gap + badge : 0);
    // The button may be stretched wider than its hint, so the row is centred in what it gets.
    const qreal rowStart = content.left() + (content.width() - rowWidth) / 2;
    // Laid out from the start edge, then mirrored in right-to-left layouts.
    const auto place = [&](qreal offset, qreal width) {
        // In a content box from 0 to 200 a row of 100 starts at 50. The icon, 18 wide at offset 0,
        // is at 50 left to right and at 200 - 50 - 18 = 132 mirrored, where it ends at 150, the
        // far end of the row.
        const qreal x = rowStart + offset;
        return isRightToLeft() ? content.left() + content.right() - x - width : x;
    };
    const qreal middle = content.center().y();
    VIcons::paint(painter, VIcons::filter,
                  QRectF(place(0, d.iconSize), middle - d.iconSize / 2, d.iconSize, d.iconSize), look.foreground);
    painter.setFont(font);
    painter.setPen(look.foreground);
    // The box is a pixel wider on each side than the measured text, so rounding does not clip the
    // outer letters.
    painter.drawText(
        QRectF(place(d.iconSize + d.gap, text), content.top(), text, content.height()).adjusted(-1, 0, 1, 0),
        Qt::AlignCenter | Qt::TextSingleLine, label());
    if (badge <= 0)
        return;
    const AppTheme &theme = AppTheme::of(this);
    const QRectF box(place(d.iconSize + d.gap + text + d.gap, badge), middle - badgeHeight / 2, badge, badgeHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colorScheme.primary);
    painter.drawRoundedRect(box, 6, 6);
    // The same font as in badgeWidth, or the number would not fit the width computed for it.
    painter.setFont(AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(700).font());
    painter.setPen(theme.colorScheme.onPrimary);
    painter.drawText(box, Qt::AlignCenter, QString::number(m_count));
}

void ContactStatementFilterButton::changeEvent(QEvent *event)
{
    VButtonSurface::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        setAccessibleName(label());
        // The caption in the other language has another width.
        updateGeometry();
    }
}
