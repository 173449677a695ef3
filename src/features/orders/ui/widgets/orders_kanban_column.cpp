/*
 * Shows the orders of one status as a column of cards. A model narrowed to that status fills a
 * list view through a delegate, while the header is painted by hand in the strip the layout leaves
 * free above the list. The filter passes straight to the model, but the badge's number is handed
 * in through setCount and isn't read from the model. A resize works out the card size again from
 * the list's width, and clicks leave as order ids.
 */
#include "features/orders/ui/widgets/orders_kanban_column.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/orders/providers/order_list_model.h"
#include "features/orders/ui/widgets/order_card_delegate.h"
#include "shared/extensions/context_helpers.h"

#include <QFontMetrics>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int dotSize = 10;
constexpr int headerPad = 12;
constexpr int badgeHeight = 20;

struct Known
{
    const char *status;
    QColor color;
    const char *arabic;
};

const Known known[] = {
    {"completed", OrdersKanbanColumn::completedColor, "مكتمل"},
    {"partial", OrdersKanbanColumn::partialColor, "جزئي"},
    {"draft", OrdersKanbanColumn::draftColor, "مسودة"},
    {"cancelled", OrdersKanbanColumn::cancelledColor, "ملغي"},
};

// Matches the stored status exactly, case included. Null means a status outside the table, for
// which colorOf falls back to the neutral colour and labelOf to the raw text.
const Known *knownStatus(const QString &status)
{
    for (const Known &k : known)
        if (status == QLatin1String(k.status))
            return &k;
    return nullptr;
}
} // namespace

QColor OrdersKanbanColumn::colorOf(const QString &status)
{
    const Known *k = knownStatus(status);
    return k ? k->color : otherColor;
}

QString OrdersKanbanColumn::labelOf(const QString &status, bool rightToLeft)
{
    const Known *k = knownStatus(status);
    return k && rightToLeft ? QString::fromUtf8(k->arabic) : status;
}

// The delegate takes a reference to the model, so m_model must stay declared before m_delegate in
// the header. The body reads m_status because the parameter has been moved from.
OrdersKanbanColumn::OrdersKanbanColumn(AppScope &scope, QString status, QWidget *parent)
    : QWidget(parent), m_status(std::move(status)), m_model(new OrderListModel(scope, this)),
      m_delegate(new OrderCardDelegate(*m_model, this)), m_list(new QListView(this))
{
    setObjectName(QStringLiteral("kanbanColumn_") + m_status);
    setFixedWidth(columnWidth);
    m_model->setStatusColumn(m_status);
    auto *column = new QVBoxLayout(this);
    // The top margin keeps the cards clear of the painted header: 44 + 8 = 52 pixels.
    column->setContentsMargins(0, headerHeight + cardGap, 0, 0);
    column->setSpacing(0);
    m_list->setObjectName(QStringLiteral("kanbanCards_") + m_status);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // The view may then take one item's size for all, which holds because relayout gives the
    // delegate a single cell size.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // A row the model has no order for gives null, and the click is dropped.
        if (const Order *order = m_model->orderAt(index.row()))
            emit orderClicked(order->id);
    });
    connect(m_delegate, &OrderCardDelegate::repairRequested, this, &OrdersKanbanColumn::repairRequested);
    column->addWidget(m_list);
}

QString OrdersKanbanColumn::label() const
{
    return labelOf(m_status, ResponsiveContext::isRtl(this));
}

void OrdersKanbanColumn::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    update();
}

void OrdersKanbanColumn::setFilter(const OrdersFilterState &state, const std::optional<QString> &search)
{
    m_model->setFilter(state, search);
}

void OrdersKanbanColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void OrdersKanbanColumn::relayout()
{
    // The viewport's width leaves out the room a vertical scroll bar takes, which the column's own
    // width would not.
    const int width = m_list->viewport()->width();
    m_delegate->setCell(QSize(width, OrderCardDelegate::listCellHeight(width, cardGap, m_list)), cardGap);
    m_list->doItemsLayout();
}

void OrdersKanbanColumn::paintEvent(QPaintEvent *)
{
    const QColor color = colorOf(m_status);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF header(0.5, 0.5, width() - 1.0, headerHeight - 1.0);
    QPainterPath shape;
    shape.addRoundedRect(header, 10, 10);
    p.fillPath(shape, AppColors::withOpacity(color, headerTint));

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Mirrors an x counted from the leading edge: right to left in a 300 wide column, the dot at
    // 12 lands at 300 - 12 - 10 = 278.
    auto place = [&](qreal x, qreal w) { return rtl ? width() - x - w : x; };
    qreal x = headerPad;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(place(x, dotSize), (headerHeight - dotSize) / 2.0, dotSize, dotSize));
    x += dotSize + 8;

    const QFont badgeFont = AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(700).font();
    const QString number = QString::number(m_count);
    // A short number still gets the badge's height as its width, so the badge is a circle.
    const int badgeWidth = std::max(badgeHeight, QFontMetrics(badgeFont).horizontalAdvance(number) + 12);
    const QFont labelFont = AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700).font();
    // Past the dot x is 30, so a 20 wide badge leaves 300 - 30 - 12 - 20 - 8 = 230 for the label.
    // Eliding to that keeps the badge, which follows the text, inside the column.
    const int room = int(width() - x - headerPad - badgeWidth - 8);
    const QString text = QFontMetrics(labelFont).elidedText(label(), Qt::ElideRight, room);
    const int textWidth = QFontMetrics(labelFont).horizontalAdvance(text);
    p.setFont(labelFont);
    p.setPen(color);
    p.drawText(QRectF(place(x, textWidth), 0, textWidth, headerHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
    x += textWidth + 8;

    const QRectF badge(place(x, badgeWidth), (headerHeight - badgeHeight) / 2.0, badgeWidth, badgeHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    p.setFont(badgeFont);
    p.setPen(AppColors::white);
    p.drawText(badge, Qt::AlignCenter, number);
}
