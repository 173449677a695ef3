/*
 * Paints one row of the order list as a line of fixed height. The view asks sizeHint for the size
 * and paint for the drawing; paint fetches the order by row number from the model, takes its
 * strings from texts and walks a cursor x across the row, placing each box through one mirroring
 * helper.
 */
#include "features/orders/ui/widgets/order_compact_delegate.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/orders/data/order_text.h"
#include "features/orders/providers/order_list_model.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_icons.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int pad = 12;
constexpr int markSize = 18;
constexpr int compactGap = 8;
} // namespace

OrderCompactDelegate::OrderCompactDelegate(const OrderListModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

bool OrderCompactDelegate::showsSyncMark(const Order &order)
{
    // Either condition is enough: an order flagged synced but without a server id still gets the
    // mark.
    return !order.synced || !order.serverId;
}

QStringList OrderCompactDelegate::texts(const Order &order)
{
    return {OrderText::serverReference(order, true), Formatters::dateTime(order.createdAt),
            Formatters::amount(order.orderAmount)};
}

QSize OrderCompactDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {m_width, lineHeight};
}

void OrderCompactDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = AppTheme::of(option.widget);
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(r, theme.mode.sunken);
    painter->setPen(QPen(theme.mode.border, 1));
    // bottom() is the last pixel row inside the rect, so the added half pixel centres the pen on
    // that row and keeps the line crisp under antialiasing.
    painter->drawLine(QPointF(r.left() + pad, r.bottom() + 0.5), QPointF(r.right() - pad, r.bottom() + 0.5));

    const Order *order = m_model.orderAt(index.row());
    if (!order) {
        painter->restore();
        return;
    }
    // In a row at left 0 and 320 wide, the mark's x of 12 mirrors to 320 - 12 - 18 = 290.
    const bool rtl = option.direction == Qt::RightToLeft;
    // Positions are worked out left to right and mirrored for a right-to-left layout.
    auto place = [&](qreal x, qreal w) { return rtl ? r.left() + r.width() - (x - r.left()) - w : x; };
    qreal x = r.left() + pad;
    if (showsSyncMark(*order))
        VIcons::paint(*painter, VIcons::sync,
                      QRectF(place(x, markSize), r.top() + (r.height() - markSize) / 2.0, markSize, markSize),
                      unsyncedColor);
    // The cursor moves on even when no mark is drawn, so the texts line up from row to row.
    x += markSize + compactGap;
    const qreal room = r.right() - pad - x - 2 * compactGap;
    // In the same 320 wide row x is now 38, room is 319 - 12 - 38 - 16 = 253 and a unit about 36.
    // A very narrow row gives zero widths instead of negative ones.
    const qreal unit = std::max<qreal>(0, room / 7.0);
    const QStringList shown = texts(*order);
    const QFont bold = AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700).font();
    const QFont plain = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font();
    struct Part
    {
        qreal share;
        const QFont &font;
        QColor color;
        Qt::Alignment align;
    };
    const Part parts[] = {{2, bold, theme.mode.text, Qt::AlignLeading},
                          {3, plain, theme.mode.text2, Qt::AlignLeading},
                          {2, bold, theme.mode.text, Qt::AlignTrailing}};
    for (int i = 0; i < 3; ++i) {
        const qreal w = unit * parts[i].share;
        const QRectF box(place(x, w), r.top(), w, r.height());
        painter->setFont(parts[i].font);
        painter->setPen(parts[i].color);
        DataText::draw(*painter, box, Qt::AlignVCenter | parts[i].align, shown[i], option.direction, Qt::ElideRight);
        x += w + compactGap;
    }
    painter->restore();
}
