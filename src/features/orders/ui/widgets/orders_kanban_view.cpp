/*
 * Keeps a row of status columns in step with the filtered orders. setFilter hands the filter to
 * the columns already there and starts a watched query that counts the matching orders by status.
 * Each result reaches apply, which reuses the columns whose status is still present, makes the
 * missing ones, deletes the rest and puts them in order. Columns are matched by status, so a kept
 * one stays the same widget with its own model and list.
 */
#include "features/orders/ui/widgets/orders_kanban_view.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "features/orders/data/orders_filter_query.h"
#include "features/orders/ui/widgets/orders_kanban_column.h"

#include <QHBoxLayout>
#include <QHash>
#include <QScrollArea>

#include <algorithm>

namespace {
const QStringList leading = {QStringLiteral("completed"), QStringLiteral("partial"), QStringLiteral("draft"),
                             QStringLiteral("cancelled")};
constexpr int columnGap = 12;
} // namespace

OrdersKanbanView::OrdersKanbanView(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_scroll(new QScrollArea(this)), m_row(nullptr)
{
    setObjectName(QStringLiteral("ordersKanban"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll->setObjectName(QStringLiteral("ordersKanbanScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(columnGap);
    // The stretch stays last, since columns are inserted at indexes before it, and takes the spare
    // width so that they pack at the leading edge.
    m_row->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
}

// Defined here because the header only forward-declares QueryWatch, and unique_ptr needs the full
// type to delete it.
OrdersKanbanView::~OrdersKanbanView() = default;

// Draft, other, completed gives completed, draft, other. The second pass also skips what the first
// has placed, so no status appears twice.
QStringList OrdersKanbanView::columnOrder(const QStringList &firstOccurrence)
{
    QStringList order;
    for (const QString &status : leading)
        if (firstOccurrence.contains(status))
            order << status;
    for (const QString &status : firstOccurrence)
        if (!order.contains(status))
            order << status;
    return order;
}

// Numbers the matching rows in list order, then groups them; the smallest number in a group is
// where its status first occurs. Rows draft, completed, draft give draft with 2 orders, first at
// 1, then completed with 1 order, first at 2. A filter that can match nothing returns empty
// without a query.
std::vector<OrdersKanbanView::StatusCount> OrdersKanbanView::statusesPresent(SqlConnection &c,
                                                                          const OrdersFilterState &state,
                                                                          const std::optional<QString> &search)
{
    const OrdersFilterQuery::Select select = OrdersFilterQuery::build(c, state, search);
    if (select.nothing)
        return {};
    // First occurrence follows the list's own order, whatever the filter sorts by.
    const QString orderBy = select.orderBy.isEmpty() ? QStringLiteral("created_at DESC") : select.orderBy;
    const QString sql = QStringLiteral("SELECT order_status, COUNT(*) AS n, MIN(rn) AS first FROM ("
                                       "SELECT order_status, ROW_NUMBER() OVER (ORDER BY %1) AS rn FROM orders "
                                       "WHERE %2) GROUP BY order_status ORDER BY first")
                            .arg(orderBy, select.where);
    std::vector<StatusCount> present;
    for (const SqlRow &row : c.select(sql, select.args))
        present.emplace_back(row.text(u"order_status"), int(row.integer(u"n")));
    return present;
}

void OrdersKanbanView::setFilter(OrdersFilterState state, std::optional<QString> search)
{
    m_state = std::move(state);
    m_search = std::move(search);
    for (OrdersKanbanColumn *column : m_columns)
        column->setFilter(m_state, m_search);
    m_watch.reset();
    // The query works on its own copies, as a later setFilter may replace the members while it
    // runs on the worker.
    const OrdersFilterState watched = m_state;
    const std::optional<QString> searched = m_search;
    m_watch = m_scope.appDatabase().watch<std::vector<StatusCount>>(
        OrdersFilterQuery::tablesRead(m_state),
        [watched, searched](SqlConnection &c) { return statusesPresent(c, watched, searched); },
        [this](const std::vector<StatusCount> &present) { apply(present); },
        [this](const QString &) {
            // The list's own model reports the failure; the board keeps what it shows.
            m_loaded = true;
            // Listeners are told even though the columns are unchanged: isLoaded means that an
            // answer has come, be it a result or a failure.
            emit columnsChanged();
        });
}

void OrdersKanbanView::apply(const std::vector<StatusCount> &present)
{
    QStringList seen;
    QHash<QString, int> counts;
    for (const auto &[status, count] : present) {
        seen << status;
        counts.insert(status, count);
    }
    const QStringList order = columnOrder(seen);
    std::vector<OrdersKanbanColumn *> next;
    for (const QString &status : order) {
        auto kept = std::find_if(m_columns.begin(), m_columns.end(),
                                 [&](OrdersKanbanColumn *c) { return c->status() == status; });
        OrdersKanbanColumn *column = nullptr;
        if (kept != m_columns.end()) {
            column = *kept;
            // Taking reused columns out of m_columns leaves just those whose status is gone, which
            // are deleted below. A pointer got from columns() must therefore not be kept across
            // results.
            m_columns.erase(kept);
        } else {
            column = new OrdersKanbanColumn(m_scope, status, m_scroll->widget());
            // A new column has missed the setFilter call that reached the others.
            column->setFilter(m_state, m_search);
            connect(column, &OrdersKanbanColumn::orderClicked, this, &OrdersKanbanView::orderClicked);
            connect(column, &OrdersKanbanColumn::repairRequested, this, &OrdersKanbanView::repairRequested);
        }
        column->setCount(counts.value(status));
        next.push_back(column);
    }
    // Statuses no longer present lose their column.
    for (OrdersKanbanColumn *gone : m_columns)
        delete gone;
    m_columns = std::move(next);
    // At step i the places before i are already right, so moving column i there settles it without
    // disturbing them. For a new column, not yet in the row, the removal does nothing.
    for (int i = 0; i < int(m_columns.size()); ++i) {
        m_row->removeWidget(m_columns[size_t(i)]);
        m_row->insertWidget(i, m_columns[size_t(i)]);
    }
    m_loaded = true;
    emit columnsChanged();
}

QStringList OrdersKanbanView::columnStatuses() const
{
    QStringList statuses;
    for (const OrdersKanbanColumn *column : m_columns)
        statuses << column->status();
    return statuses;
}
