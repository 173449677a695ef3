#pragma once

#include "features/orders/data/orders_filter_state.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppScope;
class OrdersKanbanColumn;
class QHBoxLayout;
class QScrollArea;
class QueryWatch;
class SqlConnection;

// The order list's kanban layout: one column per order status that the filter lets through,
// side by side and scrolling sideways. Which statuses are present, with their counts, comes
// from one grouped query that follows the tables live; each column reads its own orders.
class OrdersKanbanView : public QWidget
{
    Q_OBJECT

public:
    // A status present in the list and its number of orders, in the order of first occurrence.
    using StatusCount = std::pair<QString, int>;

    explicit OrdersKanbanView(AppScope &scope, QWidget *parent = nullptr);
    ~OrdersKanbanView() override;

    void setFilter(OrdersFilterState state, std::optional<QString> search);

    // Completed, partial, draft and cancelled first (those present), then the others in the
    // order in which each first occurs.
    static QStringList columnOrder(const QStringList &firstOccurrence);
    // On the worker: the statuses of the matching orders with their counts, in list order of
    // first occurrence.
    static std::vector<StatusCount> statusesPresent(SqlConnection &c, const OrdersFilterState &state,
                                                    const std::optional<QString> &search);

    const std::vector<OrdersKanbanColumn *> &columns() const { return m_columns; }
    QStringList columnStatuses() const;
    bool isLoaded() const { return m_loaded; }

signals:
    void orderClicked(const QString &orderId);
    void repairRequested(const QString &orderId);
    void columnsChanged();

private:
    void apply(const std::vector<StatusCount> &present);

    AppScope &m_scope;
    OrdersFilterState m_state;
    std::optional<QString> m_search;
    QScrollArea *m_scroll;
    QHBoxLayout *m_row;
    std::vector<OrdersKanbanColumn *> m_columns;
    std::unique_ptr<QueryWatch> m_watch;
    bool m_loaded = false;
};
