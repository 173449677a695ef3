#include "features/orders/providers/order_list_model.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/held_pages.h"
#include "features/orders/data/order_text.h"

#include <QHash>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace {

using Select = OrdersFilterQuery::Select;

Select narrowed(SqlConnection &c, const OrdersFilterState &state, const std::optional<QString> &search,
                const std::optional<QString> &statusColumn)
{
    Select select = OrdersFilterQuery::build(c, state, search);
    if (statusColumn && !select.nothing) {
        select.where = u'(' + select.where + QStringLiteral(") AND order_status = ?");
        select.args.push_back(*statusColumn);
    }
    return select;
}

std::vector<Order> readRows(SqlConnection &c, const Select &select, int page)
{
    if (select.nothing)
        return {};
    return c.select<OrdersTable>(select.where, select.args,
                                 select.orderBy + QStringLiteral(" LIMIT %1 OFFSET %2")
                                                      .arg(OrderListModel::pageSize)
                                                      .arg(qint64(page) * OrderListModel::pageSize));
}

// The figures of the rows' orders in one pass over their lines. With a single min() in the
// select, SQLite takes the bare product_name from the line holding it: the first stored line.
std::vector<OrderFigures> readFigures(SqlConnection &c, const std::vector<Order> &rows)
{
    std::vector<OrderFigures> figures(rows.size());
    if (rows.empty())
        return figures;
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    QHash<QString, size_t> at;
    for (size_t i = 0; i < rows.size(); ++i) {
        ids.push_back(rows[i].id.toStdString());
        at.insert(rows[i].id, i);
    }
    c.forEachRow(QStringLiteral("SELECT order_id, TOTAL(quantity) AS item_count, "
                                "TOTAL((price - purchase_price) * quantity - discount) AS profit, "
                                "MIN(rowid) AS first_line, product_name FROM order_items "
                                "WHERE order_id IN (SELECT value FROM json_each(?)) GROUP BY order_id"),
                 {QString::fromStdString(ids.dump())}, [&](const SqlRow &row) {
                     const auto it = at.constFind(row.text(u"order_id"));
                     if (it == at.constEnd())
                         return;
                     OrderFigures &f = figures[*it];
                     f.itemCount = row.real(u"item_count");
                     f.profit = row.real(u"profit");
                     f.firstProductName = row.text(u"product_name");
                 });
    return figures;
}

} // namespace

OrderListModel::OrderListModel(AppScope &scope, QObject *parent) : QAbstractListModel(parent), m_scope(scope)
{
    restart();
}

OrderListModel::~OrderListModel() = default;

void OrderListModel::setFilter(OrdersFilterState state, std::optional<QString> search)
{
    m_state = std::move(state);
    m_search = std::move(search);
    reload();
}

void OrderListModel::setStatusColumn(std::optional<QString> status)
{
    m_statusColumn = std::move(status);
    reload();
}

void OrderListModel::reload()
{
    m_status = Status::loading;
    emit statusChanged();
    restart();
}

void OrderListModel::restart()
{
    // Answers for the old selection can no longer land.
    ++m_generation;
    m_pending.clear();
    m_headSeen = false;
    m_watch.reset();
    const OrdersFilterState state = m_state;
    const std::optional<QString> search = m_search;
    const std::optional<QString> column = m_statusColumn;
    // Every run resolves the scopes again, so an order that joins a scope through a new line, a
    // renamed customer or a product moved to another category shows up as it happens.
    m_watch = m_scope.appDatabase().watch<Head>(
        OrdersFilterQuery::tablesRead(state),
        [state, search, column](SqlConnection &c) {
            Head head;
            head.select = narrowed(c, state, search, column);
            if (head.select.nothing)
                return head;
            const auto row = c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM orders WHERE ") +
                                               head.select.where,
                                           head.select.args);
            head.count = row ? int(row->integer(u"n")) : 0;
            head.firstPage.rows = readRows(c, head.select, 0);
            head.firstPage.figures = readFigures(c, head.firstPage.rows);
            return head;
        },
        [this](const Head &head) { takeHead(head); }, [this](const QString &error) { fail(error); });
}

void OrderListModel::takeHead(const Head &head)
{
    const bool fresh = !m_headSeen || head.count != m_count;
    m_headSeen = true;
    ++m_generation;
    m_pending.clear();
    m_select = head.select;
    Page first = head.firstPage;
    first.lastUse = ++m_clock;
    if (fresh) {
        beginResetModel();
        m_pages.clear();
        m_count = head.count;
        m_pages.insert(0, std::move(first));
        endResetModel();
    } else {
        // As many orders as before: the rows held stay shown while they are read anew.
        m_pages[0] = std::move(first);
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
            if (it.key() != 0) {
                it->stale = true;
                request(it.key());
            }
        if (m_count > 0)
            emit dataChanged(index(0), index(std::min(m_count, pageSize) - 1));
    }
    const Status was = m_status;
    m_status = Status::rows;
    m_error.clear();
    if (was != m_status || fresh)
        emit statusChanged();
}

void OrderListModel::fail(const QString &error)
{
    m_error = error;
    m_status = Status::error;
    m_headSeen = false;
    beginResetModel();
    m_pages.clear();
    m_count = 0;
    endResetModel();
    emit statusChanged();
}

int OrderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

const OrderListModel::Page *OrderListModel::pageOf(int row, size_t &offset) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    int inPage = 0;
    const Page *page = HeldPages::pageOfRow(m_pages, row, pageSize, m_clock, &inPage);
    if (!page)
        request(row / pageSize);
    offset = size_t(inPage);
    return page;
}

const Order *OrderListModel::orderAt(int row) const
{
    size_t offset = 0;
    const Page *page = pageOf(row, offset);
    return page && offset < page->rows.size() ? &page->rows[offset] : nullptr;
}

const OrderFigures *OrderListModel::figuresAt(int row) const
{
    size_t offset = 0;
    const Page *page = pageOf(row, offset);
    return page && offset < page->figures.size() ? &page->figures[offset] : nullptr;
}

void OrderListModel::forEachHeld(const std::function<void(const Order &, const OrderFigures *)> &visit) const
{
    for (const Page &page : m_pages)
        for (size_t i = 0; i < page.rows.size(); ++i)
            visit(page.rows[i], i < page.figures.size() ? &page.figures[i] : nullptr);
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    const Order *order = index.isValid() ? orderAt(index.row()) : nullptr;
    if (!order)
        return {};
    if (role == Qt::DisplayRole)
        return OrderText::reference(order->id);
    if (role == IdRole)
        return order->id;
    return {};
}

void OrderListModel::request(int page) const
{
    if (m_pending.contains(page) || !m_headSeen)
        return;
    m_pending.insert(page);
    auto *self = const_cast<OrderListModel *>(this);
    self->fetch(page, m_generation);
}

QCoro::Task<void> OrderListModel::fetch(int page, quint64 generation)
{
    QPointer<OrderListModel> self(this);
    const Select select = m_select;
    Page read;
    try {
        QCoro::Task<Page> reading = m_scope.appDatabase().run([select, page](SqlConnection &c) {
            Page p;
            p.rows = readRows(c, select, page);
            p.figures = readFigures(c, p.rows);
            return p;
        });
        read = co_await reading;
    } catch (const std::exception &) {
        // The watch reports a database that fails; a page asked for again is read again.
        if (self && generation == m_generation)
            m_pending.remove(page);
        co_return;
    }
    if (!self || generation != m_generation)
        co_return;
    m_pending.remove(page);
    read.lastUse = ++m_clock;
    m_pages[page] = std::move(read);
    HeldPages::evict(m_pages, keptPages);
    const int first = page * pageSize;
    const int last = std::min(m_count, first + pageSize) - 1;
    if (last >= first)
        emit dataChanged(index(first), index(last));
}

void OrderListModel::evict()
{
    HeldPages::evict(m_pages, keptPages);
}
