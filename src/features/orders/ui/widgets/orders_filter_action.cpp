/*
 * Draws a pill-shaped button with a filter icon, a localized label and, when the count is above
 * zero, a round badge. The count set by setActiveCount() decides the width in sizeHint() as well
 * as the colours and the badge in paintEvent(). Both walk the same row of pad, icon, gap, text and
 * badge, so a change to the layout in one must be made in the other.
 */
#include "features/orders/ui/widgets/orders_filter_action.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int pad = 8;
constexpr int filterIconEdge = 20;
constexpr int filterActionGap = 6;
constexpr int badgeSize = 18;
constexpr int barHeight = 40;
} // namespace

OrdersFilterAction::OrdersFilterAction(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("ordersFilterAction"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Hover tracking makes Qt repaint on enter and leave, which paintEvent() needs because it
    // reads underMouse().
    setAttribute(Qt::WA_Hover);
    setAccessibleName(label());
}

void OrdersFilterAction::setActiveCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    // Going from zero to a positive count or back adds or removes the badge's width, so the layout
    // has to ask for the size hint again before the repaint looks right.
    updateGeometry();
    update();
}

QString OrdersFilterAction::label() const
{
    return ResponsiveContext::localized(this, QStringLiteral("Filter"), QStringLiteral("تصفية"));
}

QFont OrdersFilterAction::labelFont() const
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(600).font();
}

QSize OrdersFilterAction::sizeHint() const
{
    const int text = QFontMetrics(labelFont()).horizontalAdvance(label());
    // Without a badge the width is 8 + 20 + 6 + text + 8, or text + 42. A count above zero adds 6
    // + 18, giving text + 66.
    return {pad + filterIconEdge + filterActionGap + text + (m_count > 0 ? filterActionGap + badgeSize : 0) + pad,
            barHeight};
}

void OrdersFilterAction::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = m_count > 0;
    const QColor ink = active ? theme.colorScheme.primary : theme.colorScheme.onSurface;
    if (underMouse() || isDown() || active) {
        QColor wash = active ? theme.colorScheme.primary : theme.colorScheme.onSurface;
        wash.setAlphaF(isDown() ? 0.16 : 0.08);
        const QRectF r = QRectF(rect()).adjusted(1, 4, -1, -4);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Positions are worked out left to right and flipped here for right-to-left: in a button 100
    // wide, the icon at x 8 with width 20 lands at 72.
    auto mirrored = [&](qreal x, qreal w) { return rtl ? width() - x - w : x; };
    qreal x = pad;
    VIcons::paint(
        p, VIcons::filter,
        QRectF(mirrored(x, filterIconEdge), (height() - filterIconEdge) / 2.0, filterIconEdge, filterIconEdge), ink);
    x += filterIconEdge + filterActionGap;
    const QFont font = labelFont();
    const int text = QFontMetrics(font).horizontalAdvance(label());
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(mirrored(x, text), 0, text, height()), Qt::AlignCenter, label());
    x += text + filterActionGap;
    if (!active)
        return;
    const QRectF badge(mirrored(x, badgeSize), (height() - badgeSize) / 2.0, badgeSize, badgeSize);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.colorScheme.primary);
    p.drawEllipse(badge);
    QFont small = AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(700).font();
    p.setFont(small);
    p.setPen(theme.colorScheme.onPrimary);
    p.drawText(badge, Qt::AlignCenter, QString::number(m_count));
}

void OrdersFilterAction::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The label is looked up per widget, so a new direction can change its words and with them
        // its width.
        setAccessibleName(label());
        updateGeometry();
    }
}
