/*
 * Keeps one stock take's lines in memory as list rows and sends counts back through
 * StockTakeRepository. A commit to the lines table leads to a read, and apply() then either
 * updates rows in place or resets the model. m_shown maps the visible rows to positions in m_all,
 * so the two have to change together. An edited count never touches m_all directly: write() stores
 * it, and the new value arrives with the read that follows the commit.
 */
#include "features/stock_take/providers/stock_take_items_model.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/current_error.h"
#include "features/stock_take/data/stock_take_repository.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

// The id is left out because apply() uses this only after the ids have matched position by
// position. Quantities compare exactly, so even a tiny stored change redraws the row.
bool sameLine(const StockTakeItem &a, const StockTakeItem &b)
{
    return a.countedQuantity == b.countedQuantity && a.variance == b.variance && a.countedAt == b.countedAt &&
           a.productName == b.productName && a.systemQuantity == b.systemQuantity;
}

} // namespace

StockTakeItemsModel::StockTakeItemsModel(AppScope &scope, QString stockTakeId, QObject *parent)
    : QAbstractListModel(parent), m_scope(scope), m_stockTakeId(std::move(stockTakeId))
{
    connect(&scope.appDatabase(), &AppDatabase::tablesChanged, this, [this](const QSet<QString> &tables) {
        if (tables.contains(StockTakeItemsTable::sqlName()))
            requestRead();
    });
    requestRead();
}

StockTakeItemsModel::~StockTakeItemsModel() = default;

void StockTakeItemsModel::requestRead()
{
    // The running read may have fetched its rows before this commit, so the flag sends its loop
    // round once more. Ten announcements during one read still cost a single extra read.
    if (m_reading) {
        m_again = true;
        return;
    }
    read();
}

QCoro::Task<void> StockTakeItemsModel::read()
{
    // The model can be destroyed while the read is suspended, so after the co_await no member may
    // be touched until self has been checked.
    QPointer<StockTakeItemsModel> self(this);
    m_reading = true;
    do {
        m_again = false;
        std::vector<StockTakeItem> rows;
        std::optional<QString> failure;
        try {
            auto reading = m_scope.service<StockTakeRepository>().getItems(m_stockTakeId);
            rows = co_await reading;
        } catch (...) {
            failure = currentError();
        }
        if (!self)
            co_return;
        if (failure) {
            beginResetModel();
            m_all.clear();
            m_shown.clear();
            endResetModel();
            recount();
            m_status = Status::error;
            m_error = *failure;
            emit statusChanged();
        } else {
            apply(std::move(rows));
        }
    } while (m_again);
    m_reading = false;
}

void StockTakeItemsModel::apply(std::vector<StockTakeItem> rows)
{
    const Status was = m_status;
    // Equal ids and names in the same order mean the search picks the same rows, so m_shown stays
    // valid without a refilter. A renamed product fails this test, because it may enter or leave
    // the search.
    const bool sameLines = rows.size() == m_all.size() &&
                           std::equal(rows.begin(), rows.end(), m_all.begin(), [](const auto &a, const auto &b) {
                               return a.id == b.id && a.productName == b.productName;
                           });
    if (sameLines) {
        std::vector<bool> changed(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            changed[i] = !sameLine(rows[i], m_all[i]);
        m_all = std::move(rows);
        recount();
        for (size_t row = 0; row < m_shown.size(); ++row)
            if (changed[size_t(m_shown[row])])
                emit dataChanged(index(int(row)), index(int(row)));
    } else {
        beginResetModel();
        m_all = std::move(rows);
        m_shown.clear();
        refilter();
        endResetModel();
        recount();
    }
    m_status = Status::rows;
    m_error.clear();
    if (was != m_status)
        emit statusChanged();
    emit delivered();
}

void StockTakeItemsModel::setSearch(const QString &query)
{
    if (query == m_query)
        return;
    beginResetModel();
    m_query = query;
    refilter();
    endResetModel();
}

void StockTakeItemsModel::refilter()
{
    m_shown.clear();
    const QString needle = m_query.toLower();
    for (size_t i = 0; i < m_all.size(); ++i)
        if (needle.isEmpty() || m_all[i].productName.toLower().contains(needle))
            m_shown.push_back(int(i));
}

void StockTakeItemsModel::recount()
{
    // Keep this test the same as in StockTakeWithItems::matchedItems(), or the two would give
    // different figures for the same lines.
    m_matched = int(std::count_if(m_all.begin(), m_all.end(), [](const StockTakeItem &i) { return i.variance == 0.0; }));
}

int StockTakeItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

// The pointer leads into m_all, so it must not be kept past the next delivery, which replaces the
// lines.
const StockTakeItem *StockTakeItemsModel::itemAt(int row) const
{
    if (row < 0 || size_t(row) >= m_shown.size())
        return nullptr;
    return &m_all[size_t(m_shown[size_t(row)])];
}

QVariant StockTakeItemsModel::data(const QModelIndex &index, int role) const
{
    const StockTakeItem *item = index.isValid() ? itemAt(index.row()) : nullptr;
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return item->productName;
    case IdRole:
        return item->id;
    case CountedRole:
        return item->countedQuantity;
    case VarianceRole:
        return item->variance;
    default:
        return {};
    }
}

Qt::ItemFlags StockTakeItemsModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

void StockTakeItemsModel::writeCount(const QString &itemId, double count)
{
    write(itemId, count);
}

QCoro::Task<void> StockTakeItemsModel::write(QString itemId, double count)
{
    QPointer<StockTakeItemsModel> self(this);
    // The repository outlives the screen; the write goes on when the screen closes meanwhile.
    StockTakeRepository &takes = m_scope.service<StockTakeRepository>();
    try {
        auto writing = takes.updateItemCount(itemId, count);
        co_await writing;
        if (self)
            emit self->countSettled(itemId);
        co_return;
    } catch (const StockTakeValidationException &e) {
        // Logged before self is checked, so a failure after the screen has closed still leaves a
        // trace.
        qWarning().noquote() << u"StockTakeCount: count not saved: "_qs + e.message();
        if (self)
            emit self->countFailed(e.textForm());
    } catch (...) {
        const QString error = currentError();
        qWarning().noquote() << u"StockTakeCount: count not saved: "_qs + error;
        if (self)
            emit self->countFailed(error);
    }
    // Reached only after a failure, and after countFailed; a saved count has returned above. While
    // the model lives, each write therefore ends in exactly one countSettled.
    if (self)
        emit self->countSettled(itemId);
}
