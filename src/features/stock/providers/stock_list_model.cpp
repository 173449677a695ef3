/*
 * Feeds the stock list from one of two queries, low stock or the searched and sorted catalogue,
 * and keeps the variants of opened cards beside the rows. Changes in StockListState or the
 * threshold lead to restart(), which empties the list and copies the tab and threshold into
 * members; a new threshold on the full list only repaints. First pages, further pages and rereads
 * after a write all go through read(), which hands its rows to apply(). Open cards and their
 * variants are keyed by product id and filled by loadVariants(), independently of the paging.
 */
#include "features/stock/providers/stock_list_model.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/current_error.h"
#include "features/products/data/product_variant_repository.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/providers/low_stock_threshold_notifier.h"
#include "features/stock/providers/stock_list_state.h"

#include <QDebug>
#include <QPointer>

StockListModel::StockListModel(AppScope &scope, QObject *parent) : QAbstractListModel(parent), m_scope(scope)
{
    auto &state = scope.service<StockListState>();
    // The low-stock query uses neither search nor sort, so on that tab a change of either starts
    // no read. It is not lost, since read() takes both from StockListState when the other tab is
    // next loaded.
    connect(&state, &StockListState::searchChanged, this, [this] {
        if (!m_lowOnly)
            restart();
    });
    connect(&state, &StockListState::sortChanged, this, [this] {
        if (!m_lowOnly)
            restart();
    });
    connect(&state, &StockListState::lowOnlyChanged, this, &StockListModel::restart);
    connect(&scope.service<LowStockThresholdNotifier>(), &LowStockThresholdNotifier::changed, this, [this] {
        // The bands of every card move with it; the low-stock rows themselves change.
        m_threshold = m_scope.service<LowStockThresholdNotifier>().value();
        // On the low-stock tab the threshold decides which products belong to the list, so the
        // rows must be read anew. Elsewhere the same rows stay and only need repainting, provided
        // there are any to form a range.
        if (m_lowOnly)
            restart();
        else if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1));
    });
    connect(&scope.appDatabase(), &AppDatabase::tablesChanged, this, &StockListModel::onTablesChanged);
    restart();
}

StockListModel::~StockListModel() = default;

int StockListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StockListModel::data(const QModelIndex &index, int role) const
{
    const Product *product = productAt(index.row());
    if (!product || index.column() != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return product->name;
    case IdRole:
        return product->id;
    case HasVariantsRole:
        return product->hasVariants;
    case ExpandedRole:
        // Open cards are remembered by id and restart() does not clear them, so a card stays open
        // through a new search or order.
        return m_expanded.contains(product->id);
    default:
        return {};
    }
}

const Product *StockListModel::productAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

int StockListModel::rowOf(const QString &productId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == productId)
            return int(i);
    return -1;
}

bool StockListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_status == Status::rows && m_hasMore && !m_fetching;
}

void StockListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    m_fetching = true;
    [](QPointer<StockListModel> self, quint64 generation, int offset) -> QCoro::Task<void> {
        auto reading = self->read(generation, offset, pageSize, false);
        co_await reading;
        if (self)
            self->m_fetching = false;
    }(QPointer<StockListModel>(this), m_generation, rowCount());
}

void StockListModel::refresh()
{
    restart();
}

void StockListModel::restart()
{
    const quint64 generation = ++m_generation;
    m_lowOnly = m_scope.service<StockListState>().lowOnly();
    m_threshold = m_scope.service<LowStockThresholdNotifier>().value();
    m_fetching = false;
    m_hasMore = false;
    beginResetModel();
    m_rows.clear();
    endResetModel();
    m_status = Status::loading;
    m_error.clear();
    emit statusChanged();
    [](QPointer<StockListModel> self, quint64 generation) -> QCoro::Task<void> {
        auto reading = self->read(generation, 0, pageSize, true);
        co_await reading;
    }(QPointer<StockListModel>(this), generation);
}

QCoro::Task<void> StockListModel::read(quint64 generation, int offset, int limit, bool replace)
{
    // The model may be destroyed while the query is awaited, so from there on members are reached
    // through self, after testing it. What the query needs is copied into locals beforehand.
    QPointer<StockListModel> self(this);
    StockRepository &repository = m_scope.service<StockRepository>();
    const bool lowOnly = m_lowOnly;
    const int threshold = m_threshold;
    const QString search = m_scope.service<StockListState>().search();
    const StockSort sort = m_scope.service<StockListState>().sort();
    std::vector<Product> rows;
    QString error;
    try {
        if (lowOnly) {
            auto reading = repository.getLowStockPage(threshold, offset, limit);
            rows = co_await reading;
        } else {
            auto reading = repository.getStockPage(search, sort, offset, limit);
            rows = co_await reading;
        }
    } catch (...) {
        error = currentError();
    }
    if (!self || self->m_generation != generation)
        co_return;
    if (!error.isEmpty()) {
        qWarning().noquote() << u"StockList: "_qs + error;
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
    // A full page means there may be more: with a limit of 50, 50 rows allow another fetch and 49
    // end the list. This has to come before apply(), because appending at offset 50 raises the row
    // count to 100 and the offset would no longer match.
    self->m_hasMore = int(rows.size()) == limit && (replace || offset == self->rowCount());
    self->apply(std::move(rows), offset, replace);
}

void StockListModel::apply(std::vector<Product> rows, int offset, bool replace)
{
    const bool wasRows = m_status == Status::rows;
    if (!replace) {
        if (offset != rowCount() || rows.empty())
            return;
        beginInsertRows({}, offset, offset + int(rows.size()) - 1);
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        endInsertRows();
        return;
    }
    // The same products in the same places: each row takes its new copy where it stands.
    const bool sameIds = rows.size() == m_rows.size() &&
                         std::equal(rows.begin(), rows.end(), m_rows.begin(),
                                    [](const Product &a, const Product &b) { return a.id == b.id; });
    if (sameIds) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] == m_rows[i])
                continue;
            m_rows[i] = std::move(rows[i]);
            emit dataChanged(index(int(i)), index(int(i)));
        }
    } else {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    m_status = Status::rows;
    if (!wasRows)
        emit statusChanged();
    else if (!sameIds)
        emit statusChanged();
}

void StockListModel::onTablesChanged(const QSet<QString> &tables)
{
    // This comes before the status check, so the variants of open cards are renewed even while the
    // product list is loading or in error.
    if (tables.contains(u"product_variants"_qs)) {
        for (const QString &id : std::as_const(m_expanded)) {
            auto loading = loadVariants(id);
            // Letting the task go does not stop a QCoro coroutine; it runs on by itself, and
            // loadVariants() catches a failed read.
            Q_UNUSED(loading);
        }
    }
    if (!tables.contains(ProductsTable::sqlName()) || m_status != Status::rows)
        return;
    if (m_rereading) {
        m_rereadAgain = true;
        return;
    }
    m_rereading = true;
    [](QPointer<StockListModel> self) -> QCoro::Task<void> {
        do {
            self->m_rereadAgain = false;
            const quint64 generation = self->m_generation;
            // With 120 rows loaded the pass reads 120 at once, so the list does not fall back to
            // one page. With 3 loaded it asks for 50, which leaves room for products just added.
            const int loaded = std::max(self->rowCount(), int(pageSize));
            auto reading = self->read(generation, 0, loaded, true);
            co_await reading;
            if (!self)
                co_return;
        } while (self->m_rereadAgain);
        self->m_rereading = false;
    }(QPointer<StockListModel>(this));
}

void StockListModel::toggleExpanded(int row)
{
    const Product *product = productAt(row);
    if (!product || !product->hasVariants)
        return;
    const QString id = product->id;
    // remove() returns true if the card was open, so this branch closes it. Its variants are
    // dropped as well, and reopening reads them afresh.
    if (m_expanded.remove(id)) {
        m_variants.remove(id);
    } else {
        // The id must be in the set before the load starts, because loadVariants() discards its
        // result for a card that is not open.
        m_expanded.insert(id);
        auto loading = loadVariants(id);
        Q_UNUSED(loading);
    }
    emit dataChanged(index(row), index(row));
    emit rowHeightsChanged();
}

std::optional<std::vector<ProductVariant>> StockListModel::variantsOf(const QString &productId) const
{
    const auto it = m_variants.constFind(productId);
    if (it == m_variants.cend())
        return std::nullopt;
    return *it;
}

QCoro::Task<void> StockListModel::loadVariants(QString productId)
{
    QPointer<StockListModel> self(this);
    std::vector<ProductVariant> variants;
    try {
        auto reading = m_scope.service<ProductVariantRepository>().getByProduct(productId);
        variants = co_await reading;
    } catch (...) {
        // After a failure the empty list is still stored below, so variantsOf() returns an empty
        // list and the card no longer counts as loading.
        qWarning().noquote() << u"StockList: variants not read: "_qs + currentError();
    }
    // A card closed during the read gets nothing, otherwise m_variants would keep an entry for a
    // closed card.
    if (!self || !self->m_expanded.contains(productId))
        co_return;
    self->m_variants.insert(productId, std::move(variants));
    // The row is looked up only now, since the list may have been reordered or reset during the
    // wait. If the product is not loaded, its variants are kept for when it appears again.
    const int row = self->rowOf(productId);
    if (row >= 0)
        emit self->dataChanged(self->index(row), self->index(row));
    emit self->rowHeightsChanged();
}
