/*
 * Feeds an editable list with products read in pages and keeps the quantities typed for them apart
 * from those rows, keyed by product id, so they outlast searches and resets. restart() empties the
 * list and reads the first page, fetchMore() appends the next one, and a committed write to the
 * products table rereads what is loaded; all three go through read(). Each passes the current
 * m_generation, and read() drops a result whose number is out of date. Edits arrive through
 * setData() or report(), and clearSaved() removes them after a save.
 */
#include "features/stock/providers/opening_inventory_model.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/current_error.h"
#include "core/utils/number_text.h"
#include "features/stock/data/stock_quantity_text.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <cmath>

OpeningInventoryModel::OpeningInventoryModel(AppScope &scope, QObject *parent) : QAbstractListModel(parent), m_scope(scope)
{
    connect(&scope.appDatabase(), &AppDatabase::tablesChanged, this, &OpeningInventoryModel::onTablesChanged);
    restart();
}

OpeningInventoryModel::~OpeningInventoryModel() = default;

void OpeningInventoryModel::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    restart();
}

void OpeningInventoryModel::refresh()
{
    restart();
}

int OpeningInventoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// The pointer leads into m_rows, so it holds only until the rows are next replaced or added to.
// Row -1, which rowOf() gives for an id that is not loaded, yields null.
const Product *OpeningInventoryModel::productAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

int OpeningInventoryModel::rowOf(const QString &productId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == productId)
            return int(i);
    return -1;
}

std::optional<double> OpeningInventoryModel::pendingOf(const QString &productId) const
{
    for (const auto &[id, value] : m_pending)
        if (id == productId)
            return value;
    return std::nullopt;
}

QVariant OpeningInventoryModel::data(const QModelIndex &index, int role) const
{
    const Product *product = productAt(index.row());
    if (!product)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return product->name;
    case IdRole:
        return product->id;
    case PendingRole: {
        const std::optional<double> pending = pendingOf(product->id);
        return pending ? QVariant(*pending) : QVariant();
    }
    case Qt::EditRole:
    case FieldTextRole:
        return StockQuantityText::field(pendingOf(product->id).value_or(product->quantity));
    default:
        return {};
    }
}

Qt::ItemFlags OpeningInventoryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
}

bool OpeningInventoryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const Product *product = productAt(index.row());
    if (!product || role != Qt::EditRole)
        return false;
    report(product->id, value.toString());
    return true;
}

void OpeningInventoryModel::report(const QString &productId, const QString &text)
{
    const std::optional<double> number = NumberText::read(text);
    if (!number || *number < 0)
        return;
    // The product has to be among the loaded rows, as its quantity is what the number is compared
    // with. With 12 in stock, 15 becomes pending and a later 12 removes it.
    const int row = rowOf(productId);
    const Product *product = productAt(row);
    if (!product)
        return;
    setPending(productId, *number == product->quantity ? std::nullopt : number);
}

// No value removes the entry. An existing entry is overwritten where it stands, which keeps the
// first-changed order, and a call that alters nothing returns before any signal.
void OpeningInventoryModel::setPending(const QString &productId, std::optional<double> value)
{
    const auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const auto &e) { return e.first == productId; });
    if (!value) {
        if (it == m_pending.end())
            return;
        m_pending.erase(it);
    } else if (it != m_pending.end()) {
        if (it->second == *value)
            return;
        it->second = *value;
    } else {
        m_pending.emplace_back(productId, *value);
    }
    rowChanged(productId);
    emit pendingChanged();
}

void OpeningInventoryModel::clearSaved(const OpeningInventoryRepository::Entries &saved)
{
    bool changed = false;
    for (const auto &[id, value] : saved) {
        const auto it = std::find_if(m_pending.begin(), m_pending.end(), [&id = id](const auto &e) { return e.first == id; });
        // If 5 was sent and 7 was typed before the save ended, the entry holds 7 and stays.
        // However many entries go, pendingChanged fires once, after the loop.
        if (it == m_pending.end() || it->second != value)
            continue;
        m_pending.erase(it);
        rowChanged(id);
        changed = true;
    }
    if (changed)
        emit pendingChanged();
}

void OpeningInventoryModel::rowChanged(const QString &productId)
{
    // A pending product may be outside the loaded rows, after a search for instance, and then
    // there is no row to announce. Only PendingRole is named, although FieldTextRole follows the
    // pending value too, so a delegate that heeds the role list leaves the field being typed in
    // alone.
    const int row = rowOf(productId);
    if (row >= 0)
        emit dataChanged(index(row), index(row), {PendingRole});
}

bool OpeningInventoryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_status == Status::rows && m_hasMore && !m_fetching;
}

void OpeningInventoryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    m_fetching = true;
    // The lambda captures nothing on purpose: parameters are copied into the coroutine frame and
    // survive suspension, while captures would die with the temporary lambda. The model may be
    // gone after the wait, hence the test of self.
    [](QPointer<OpeningInventoryModel> self, quint64 generation, int offset) -> QCoro::Task<void> {
        auto reading = self->read(generation, offset, pageSize, false);
        co_await reading;
        if (self)
            self->m_fetching = false;
    }(QPointer<OpeningInventoryModel>(this), m_generation, rowCount());
}

void OpeningInventoryModel::restart()
{
    // Raising the number first puts any read still in flight out of date, so its rows cannot land
    // in the emptied list. Clearing m_fetching keeps an abandoned page from holding up the paging
    // of the new list.
    const quint64 generation = ++m_generation;
    m_fetching = false;
    m_hasMore = false;
    beginResetModel();
    m_rows.clear();
    endResetModel();
    m_status = Status::loading;
    m_error.clear();
    emit statusChanged();
    [](QPointer<OpeningInventoryModel> self, quint64 generation) -> QCoro::Task<void> {
        auto reading = self->read(generation, 0, pageSize, true);
        co_await reading;
    }(QPointer<OpeningInventoryModel>(this), generation);
}

QCoro::Task<void> OpeningInventoryModel::read(quint64 generation, int offset, int limit, bool replace)
{
    QPointer<OpeningInventoryModel> self(this);
    OpeningInventoryRepository &repository = m_scope.service<OpeningInventoryRepository>();
    std::vector<Product> rows;
    QString error;
    try {
        auto reading = repository.getProductsPage(m_search, offset, limit);
        rows = co_await reading;
    } catch (...) {
        error = currentError();
    }
    if (!self || self->m_generation != generation)
        co_return;
    if (!error.isEmpty()) {
        qWarning().noquote() << u"OpeningInventory: "_qs + error;
        // A failed further page keeps the rows already shown and leaves m_hasMore as it was, so
        // the view can ask again. A failed first page or reread empties the list and shows the
        // error.
        if (replace || self->m_rows.empty()) {
            self->beginResetModel();
            self->m_rows.clear();
            self->endResetModel();
            self->m_status = Status::error;
            self->m_error = error;
            emit self->statusChanged();
        }
        co_return;
    }
    self->m_hasMore = int(rows.size()) == limit;
    if (!replace) {
        // A reread may have changed the row count while this page was on its way; appended at an
        // old offset, it could repeat or skip products.
        if (offset != self->rowCount() || rows.empty())
            co_return;
        self->beginInsertRows({}, offset, offset + int(rows.size()) - 1);
        self->m_rows.insert(self->m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        self->endInsertRows();
        co_return;
    }
    const bool wasRows = self->m_status == Status::rows;
    const bool sameIds = rows.size() == self->m_rows.size() &&
                         std::equal(rows.begin(), rows.end(), self->m_rows.begin(),
                                    [](const Product &a, const Product &b) { return a.id == b.id; });
    if (sameIds) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] == self->m_rows[i])
                continue;
            self->m_rows[i] = std::move(rows[i]);
            emit self->dataChanged(self->index(int(i)), self->index(int(i)), {Qt::DisplayRole});
        }
    } else {
        self->beginResetModel();
        self->m_rows = std::move(rows);
        self->endResetModel();
    }
    self->m_status = Status::rows;
    // An empty first page has the same ids as the emptied list, so it is wasRows that lets the
    // step from loading to rows be announced.
    if (!wasRows || !sameIds)
        emit self->statusChanged();
}

void OpeningInventoryModel::onTablesChanged(const QSet<QString> &tables)
{
    if (!tables.contains(ProductsTable::sqlName()) || m_status != Status::rows)
        return;
    // Writes that arrive during a reread are folded into one further pass, however many there are.
    if (m_rereading) {
        m_rereadAgain = true;
        return;
    }
    m_rereading = true;
    [](QPointer<OpeningInventoryModel> self) -> QCoro::Task<void> {
        do {
            self->m_rereadAgain = false;
            const int loaded = std::max(self->rowCount(), int(pageSize));
            auto reading = self->read(self->m_generation, 0, loaded, true);
            co_await reading;
            if (!self)
                co_return;
        } while (self->m_rereadAgain);
        self->m_rereading = false;
    }(QPointer<OpeningInventoryModel>(this));
}
