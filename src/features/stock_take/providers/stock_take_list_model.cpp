/*
 * Loads the stock takes for the current status filter and shows them as rows. A table announcement
 * asks for a new read and leaves the rows standing, while restart() empties the list, takes the
 * filter afresh and raises m_generation. Both lead to read(), where one loop runs at a time and a
 * result from an earlier generation is dropped.
 */
#include "features/stock_take/providers/stock_take_list_model.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/current_error.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/providers/stock_take_list_state.h"

#include <QPointer>

#include <algorithm>

StockTakeListModel::StockTakeListModel(AppScope &scope, QObject *parent) : QAbstractListModel(parent), m_scope(scope)
{
    for (const QString &table : StockTakeRepository::tables())
        m_tables.insert(table);
    connect(&scope.appDatabase(), &AppDatabase::tablesChanged, this, [this](const QSet<QString> &tables) {
        if (tables.intersects(m_tables))
            requestRead();
    });
    connect(&scope.service<StockTakeListState>(), &StockTakeListState::statusFilterChanged, this,
            &StockTakeListModel::restart);
    restart();
}

StockTakeListModel::~StockTakeListModel() = default;

void StockTakeListModel::refresh()
{
    restart();
}

void StockTakeListModel::restart()
{
    m_filter = m_scope.service<StockTakeListState>().statusFilter();
    // Goes up together with the filter, so rows still being read under the old filter cannot land
    // in the new list.
    ++m_generation;
    beginResetModel();
    m_rows.clear();
    endResetModel();
    m_status = Status::loading;
    m_error.clear();
    emit statusChanged();
    // When a read is already running this only sets m_again; that read drops its rows and goes
    // round again with the new filter.
    requestRead();
}

void StockTakeListModel::requestRead()
{
    if (m_reading) {
        m_again = true;
        return;
    }
    read();
}

QCoro::Task<void> StockTakeListModel::read()
{
    QPointer<StockTakeListModel> self(this);
    m_reading = true;
    do {
        m_again = false;
        const quint64 generation = m_generation;
        std::vector<StockTake> rows;
        std::optional<QString> failure;
        try {
            auto reading = m_scope.service<StockTakeRepository>().getAll(m_filter);
            rows = co_await reading;
        } catch (...) {
            failure = currentError();
        }
        if (!self)
            co_return;
        // In a do-while loop, continue goes to the condition, not to the top. restart() has set
        // m_again by now, so another read follows: one begun in generation 3 that returns in
        // generation 4 applies nothing and reads again.
        if (generation != m_generation)
            continue;
        if (failure) {
            beginResetModel();
            m_rows.clear();
            endResetModel();
            m_status = Status::error;
            m_error = *failure;
            emit statusChanged();
        } else {
            apply(std::move(rows));
        }
    } while (m_again);
    m_reading = false;
}

void StockTakeListModel::apply(std::vector<StockTake> rows)
{
    const Status was = m_status;
    const bool sameIds = rows.size() == m_rows.size() &&
                         std::equal(rows.begin(), rows.end(), m_rows.begin(),
                                    [](const StockTake &a, const StockTake &b) { return a.id == b.id; });
    // Two empty lists also compare equal, but they have no first and last row to announce, so they
    // take the reset branch.
    if (sameIds && !rows.empty()) {
        // The same stock takes in the same places: the view keeps its place while cards redraw.
        m_rows = std::move(rows);
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    } else {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    m_status = Status::rows;
    m_error.clear();
    // Signalled only when leaving loading or error; a later delivery of rows over rows is told
    // through the model signals alone.
    if (was != m_status)
        emit statusChanged();
}

int StockTakeListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const StockTake *StockTakeListModel::takeAt(int row) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    // Points into m_rows, so it holds only until the next read or restart replaces them.
    return &m_rows[size_t(row)];
}

int StockTakeListModel::rowOf(const QString &id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    return -1;
}

QVariant StockTakeListModel::data(const QModelIndex &index, int role) const
{
    const StockTake *take = index.isValid() ? takeAt(index.row()) : nullptr;
    if (!take)
        return {};
    if (role == Qt::DisplayRole)
        return take->reference;
    if (role == IdRole)
        return take->id;
    return {};
}
