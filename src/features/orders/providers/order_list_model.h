#pragma once

#include "features/orders/data/orders_filter_query.h"
#include "features/orders/data/orders_filter_state.h"
#include "features/orders/providers/order_figures.h"
#include "orders_table.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class AppScope;
class QueryWatch;

// The orders of the list as an OrdersFilterState and a search text select them, in the state's
// order, read a page at a time with each page's figures (item count, first product, profit) from
// one grouped query of its lines. Holds only the few pages last asked for; follows orders,
// order_items and the tables of the filter's scopes live, the rows shown staying until their new
// values arrive. A kanban column is the same model narrowed to one order_status.
class OrderListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int pageSize = 100;
    static constexpr int keptPages = 6;

    enum class Status { loading, error, rows };
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit OrderListModel(AppScope &scope, QObject *parent = nullptr);
    ~OrderListModel() override;

    // Each restarts the model (loading, then the first page); the rows held stay until the first
    // page of the new selection arrives.
    void setFilter(OrdersFilterState state, std::optional<QString> search);
    void setStatusColumn(std::optional<QString> status);

    Status status() const { return m_status; }
    const QString &error() const { return m_error; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The row's order and figures, or null while its page is being read (the read is then asked for).
    const Order *orderAt(int row) const;
    const OrderFigures *figuresAt(int row) const;
    int heldPages() const { return int(m_pages.size()); }
    // Every row held now, with its figures, in no particular order; asks for nothing.
    void forEachHeld(const std::function<void(const Order &, const OrderFigures *)> &visit) const;

    // Counts and reads again from the start.
    void reload();

signals:
    void statusChanged();

private:
    struct Page
    {
        std::vector<Order> rows;
        std::vector<OrderFigures> figures;
        quint64 lastUse = 0;
        bool stale = false;
    };

    struct Head
    {
        int count = 0;
        OrdersFilterQuery::Select select;
        Page firstPage;
    };

    void restart();
    // The held page of the row, with the row's place in it; null (and the read asked for) when
    // it is not held.
    const Page *pageOf(int row, size_t &offset) const;
    void takeHead(const Head &head);
    void fail(const QString &error);
    void request(int page) const;
    QCoro::Task<void> fetch(int page, quint64 generation);
    void evict();

    AppScope &m_scope;
    OrdersFilterState m_state;
    std::optional<QString> m_search;
    std::optional<QString> m_statusColumn;
    Status m_status = Status::loading;
    QString m_error;
    int m_count = 0;
    quint64 m_generation = 0;
    mutable quint64 m_clock = 0;
    mutable QHash<int, Page> m_pages;
    mutable QSet<int> m_pending;
    std::unique_ptr<QueryWatch> m_watch;
    // The select the count was made with, scopes resolved: the further pages read the same rows.
    OrdersFilterQuery::Select m_select;
    bool m_headSeen = false;
};
