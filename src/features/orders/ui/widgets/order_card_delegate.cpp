/*
 * Draws order rows as cards and gives the repair button its own clicks. Measuring, painting and
 * hit testing each build an OrderCardLayout, so the button reacts where it is drawn. A cell height
 * is worked out from the orders at hand or from an artificial fullest card; setCell stores the
 * size that sizeHint then reports for every row. The first paint for an item view puts an event
 * filter on its viewport, and from then on a left press on the button is taken before the view
 * sees it and can end in repairRequested.
 */
#include "features/orders/ui/widgets/order_card_delegate.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/orders/providers/order_list_model.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The fullest card an order can give: a long status, a mobile sale partly returned, not yet
// sent, partly paid with large amounts, a product and a loss under the amount.
struct FullestCard
{
    Order order;
    OrderFigures figures;

    FullestCard()
    {
        order.id = QStringLiteral("00000000-0000-4000-8000-0000ffffffff");
        order.orderAmount = 9999999.99;
        order.paidAmount = 999999.99;
        order.orderStatus = QStringLiteral("processing");
        order.returnStatus = QStringLiteral("partial");
        order.paymentMethod = QStringLiteral("bank_transfer");
        order.source = QStringLiteral("pos_mobile");
        order.synced = false;
        order.createdAt = DateTime::fromUnixSeconds(1767225600);
        figures.itemCount = 999;
        // One letter is enough: the product name takes a single elided line however long it is.
        figures.firstProductName = QStringLiteral("M");
        figures.profit = -999999.99;
    }
};

} // namespace

OrderCardDelegate::OrderCardDelegate(const OrderListModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void OrderCardDelegate::setCell(QSize cell, int spacing)
{
    // Only stores the values and emits no sizeHintChanged, so the view has to lay out its items
    // again by itself.
    m_cell = cell;
    m_spacing = spacing;
}

int OrderCardDelegate::listCellHeight(int cellWidth, int spacing, const QWidget *widget)
{
    // Built on first use and kept, since this card does not change between calls; only the width,
    // the spacing and the widget's look do.
    static const FullestCard fullest;
    return cellHeightFor(cellWidth, spacing, fullest.order, &fullest.figures, widget);
}

int OrderCardDelegate::cellHeightFor(int cellWidth, int spacing, const Order &order, const OrderFigures *figures,
                                     const QWidget *widget)
{
    // The height is far more than a card needs, so it does not limit the layout; only the content
    // height is read back. The width is clamped because the spacing may exceed a very narrow cell.
    const QRectF card(0, 0, std::max(0, cellWidth - spacing), 10000);
    const OrderCardLayout layout(card, order, figures, OrderCardLayout::Look::of(widget));
    // Adds back what the layout took off, the padding above and below, and then the room between
    // cards. With content of 100.2, padding of 12 and spacing of 10 this is ceil(124.2) + 10 =
    // 135.
    return int(std::ceil(layout.contentHeight() + 2 * OrderCardLayout::padding(layout.isStandard()))) + spacing;
}

int OrderCardDelegate::tallestCellHeight(const std::vector<Card> &cards, int cellWidth, int spacing,
                                         const QWidget *widget) const
{
    // Wrapping depends on the width, so heights measured at another width no longer apply.
    if (cellWidth != m_measuredWidth) {
        m_measuredWidth = cellWidth;
        m_measured.clear();
    }
    int tallest = 0;
    for (const Card &card : cards) {
        // A card without an order adds nothing. If no card has one the result stays 0, which
        // heldCellHeight takes as the sign to use the fullest card.
        if (!card.order)
            continue;
        const Order &o = *card.order;
        const OrderFigures *f = card.figures;
        const int paid = o.paidAmount >= o.orderAmount ? 2 : o.paidAmount > 0 ? 1 : 0;
        // Gives 1 for a gain, -1 for a loss and 0 for neither; 9 marks missing figures, so they
        // cannot be taken for a profit of zero.
        const int profitSign = f ? (f->profit > 0) - (f->profit < 0) : 9;
        // The key joins the values that decide which parts and labels a card shows. The separator
        // keeps neighbouring fields from running together into the key of another kind. The
        // payment method is left out because it only picks the icon in a tile of fixed size.
        const QString kind =
            QStringList{QString::number(widget ? int(widget->layoutDirection()) : 0), o.orderStatus, o.source, o.returnStatus, QString::number(int(o.synced)), QString::number(paid),
                        QString::number(profitSign),
                        QString::number(f && f->firstProductName && !f->firstProductName->isEmpty()),
                        QString::number(f ? int(std::trunc(f->itemCount)) > 0 : 0)}
                .join(QChar(0x1f));
        // The number of characters serves as a cheap measure of how wide the amounts are, without
        // touching any font.
        const qsizetype figures = Formatters::amount(o.orderAmount).size() +
                                  Formatters::amount(o.orderAmount - o.paidAmount).size() +
                                  (f ? Formatters::amount(f->profit).size() : 0);
        auto it = m_measured.find(kind);
        // If a kind was measured with 24 characters, a card with 22 reuses that height, while one
        // with 27 is laid out and replaces the entry.
        if (it == m_measured.end() || figures > it->second.first)
            it = m_measured.insert_or_assign(kind, std::pair{figures, cellHeightFor(cellWidth, spacing, o, f, widget)})
                     .first;
        tallest = std::max(tallest, it->second.second);
    }
    return tallest;
}

int OrderCardDelegate::heldCellHeight(int cellWidth, int spacing, const QWidget *widget) const
{
    std::vector<Card> held;
    // The pointers lead into the model's own data. They are used at once and dropped on return, so
    // they must not be kept past this call.
    m_model.forEachHeld([&](const Order &order, const OrderFigures *figures) { held.push_back({&order, figures}); });
    const int tallest = tallestCellHeight(held, cellWidth, spacing, widget);
    return tallest > 0 ? tallest : listCellHeight(cellWidth, spacing, widget);
}

QRectF OrderCardDelegate::cardRect(const QRect &cell) const
{
    // Each cell gives half the spacing on every side, so neighbours add up to a full gap: 10
    // leaves 5 at each edge and 10 between two cards.
    const qreal half = m_spacing / 2.0;
    return QRectF(cell).adjusted(half, half, -half, -half);
}

std::optional<OrderCardLayout> OrderCardDelegate::layoutFor(const QModelIndex &index, const QRect &cell,
                                                            const QWidget *widget) const
{
    const Order *order = index.isValid() ? m_model.orderAt(index.row()) : nullptr;
    if (!order)
        return std::nullopt;
    return OrderCardLayout(cardRect(cell), *order, m_model.figuresAt(index.row()), OrderCardLayout::Look::of(widget));
}

QRect OrderCardDelegate::repairButtonRect(const QModelIndex &index, const QRect &cell, const QWidget *widget) const
{
    const std::optional<OrderCardLayout> layout = layoutFor(index, cell, widget);
    if (!layout)
        return {};
    const OrderCardPiece *button = layout->find(OrderCardPart::repairButton);
    // toAlignedRect rounds outwards to whole pixels. The intersection keeps the target inside its
    // own cell when a card's content runs past the bottom.
    return button ? button->box.toAlignedRect().intersected(cell) : QRect();
}

QSize OrderCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_cell;
}

void OrderCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view is handed in with the paint option, so this is where its viewport gets the event
    // filter.
    watch(option.widget);
    const AppTheme &theme = AppTheme::of(option.widget);
    const QRectF card = cardRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // Half a pixel inwards puts the one pixel outline on pixel centres and keeps it within the
    // card.
    frame.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::cardBorder, AppRadius::cardBorder);
    const AppShadow shadow = AppShadows::sh1(theme.brightness());
    // The soft shadow, approximated by its offset copy and a fainter ring its blur would spread.
    QColor outer = shadow.color;
    outer.setAlphaF(shadow.color.alphaF() / 2);
    QPainterPath blur;
    // With a blur radius of 8 the offset copy grows by 4 on each side, and the corner radius grows
    // by the same 4 so the curves stay parallel.
    blur.addRoundedRect(card.translated(shadow.offset).adjusted(-shadow.blurRadius / 2, -shadow.blurRadius / 2,
                                                                 shadow.blurRadius / 2, shadow.blurRadius / 2),
                        AppRadius::cardBorder + shadow.blurRadius / 2, AppRadius::cardBorder + shadow.blurRadius / 2);
    // The order matters: the wide faint ring, the offset shadow over it, then the surface covering
    // the middle of both, and the outline last.
    painter->fillPath(blur, outer);
    painter->fillPath(frame.translated(shadow.offset), shadow.color);
    painter->fillPath(frame, theme.colorScheme.surface);
    painter->setPen(QPen(AppColors::withOpacity(theme.colorScheme.outlineVariant, 0.25), 1));
    painter->drawPath(frame);
    painter->restore();

    if (const std::optional<OrderCardLayout> layout = layoutFor(index, option.rect, option.widget))
        layout->paint(*painter);
}

void OrderCardDelegate::watch(const QWidget *view) const
{
    const auto *itemView = qobject_cast<const QAbstractItemView *>(view);
    if (!itemView)
        return;
    QWidget *viewport = itemView->viewport();
    // This runs on every paint, so a known viewport has to leave early, or each paint would add
    // another destroyed connection.
    if (m_watched.contains(viewport))
        return;
    // paint is const, but installing a filter and connecting need a mutable object. The only
    // member changed is m_watched, which is mutable.
    auto *self = const_cast<OrderCardDelegate *>(this);
    m_watched.insert(viewport);
    viewport->installEventFilter(self);
    // Forgetting a destroyed viewport lets a later one at the same address be watched in its turn.
    // With self as context the connection also ends if the delegate goes first.
    connect(viewport, &QObject::destroyed, self, [self, viewport] { self->m_watched.remove(viewport); });
}

std::optional<QString> OrderCardDelegate::repairHit(const QWidget *view, const QModelIndex &index, const QRect &cell,
                                                    const QPoint &pos) const
{
    if (!index.isValid() || !repairButtonRect(index, cell, view).contains(pos))
        return std::nullopt;
    // The order cannot be null here: a button rectangle that contains the point means layoutFor
    // has just found the order for this row.
    return m_model.orderAt(index.row())->id;
}

bool OrderCardDelegate::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    if (!mouse || !m_watched.contains(watched))
        return QStyledItemDelegate::eventFilter(watched, event);
    auto *view = qobject_cast<QAbstractItemView *>(static_cast<QWidget *>(watched)->parentWidget());
    if (!view)
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    const QPoint pos = press->position().toPoint();
    const QModelIndex index = view->indexAt(pos);
    // Over empty space the index is invalid, and repairHit then reports no button.
    const std::optional<QString> hit = repairHit(view, index, view->visualRect(index), pos);
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A double click is handled like a press, so a quick second click on the button does not
        // reach the view as a double click. Returning false lets the view handle the event as
        // usual.
        if (!hit || press->button() != Qt::LeftButton)
            return false;
        // The order's id is remembered, not its row, because rows can shift while the button is
        // held down.
        m_pressedRepair = hit;
        return true;
    case QEvent::MouseMove:
        // A press that began on the button is the button's until it is released.
        return m_pressedRepair.has_value();
    case QEvent::MouseButtonRelease: {
        if (!m_pressedRepair)
            return false;
        const QString pressed = *m_pressedRepair;
        // Cleared before the signal goes out, so a slot that leads to more mouse events finds no
        // press pending.
        m_pressedRepair.reset();
        // The release has to land on the button of the same order; sliding off cancels the
        // request. The release is swallowed either way, because the view did not see the press.
        if (hit == pressed)
            emit repairRequested(pressed);
        return true;
    }
    default:
        return false;
    }
}

bool OrderCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // Views whose viewport is watched never pass a press on the button on; any other caller gets
    // the same answer here.
    if (event->type() == QEvent::MouseButtonRelease) {
        // The event's position and option.rect are compared directly, so both must be in the
        // viewport's coordinates.
        const auto *release = static_cast<QMouseEvent *>(event);
        if (const std::optional<QString> hit = repairHit(option.widget, index, option.rect, release->position().toPoint())) {
            emit repairRequested(*hit);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
