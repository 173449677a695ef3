/*
 * Runs the summary query through a CachedValue and turns its status and value into what a screen
 * can read. The loader takes the threshold when a read starts, so invalidating is enough to apply
 * a new one. Threshold changes and database writes lead to the same invalidate, and the cache's
 * callback goes out as changed().
 */
#include "features/stock/providers/stock_summary_state.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/current_error.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/providers/low_stock_threshold_notifier.h"

#include <QDebug>
#include <QSet>

namespace {

QCoro::Task<StockSummary> readStockSummary(StockRepository &repository, int threshold)
{
    try {
        auto reading = repository.getStockSummary(threshold);
        co_return co_await reading;
    } catch (...) {
        // Logged and thrown again, so the failure still reaches whoever awaits the task.
        qWarning().noquote() << u"StockSummary: "_qs + currentError();
        throw;
    }
}

} // namespace

StockSummaryState::StockSummaryState(AppScope &scope)
    : m_figures(
          [&scope](CachedValue<StockSummary>::Run) {
              const int threshold = scope.service<LowStockThresholdNotifier>().value();
              return readStockSummary(scope.service<StockRepository>(), threshold);
          },
          [this] { emit changed(); })
{
    connect(&scope.service<LowStockThresholdNotifier>(), &LowStockThresholdNotifier::changed, this, [this] {
        // An idle cache is left alone: its first read takes the threshold of that time anyway.
        if (m_figures.status() != CachedValue<StockSummary>::Status::idle)
            m_figures.invalidate();
    });
    // Like the list beside them, the figures follow every committed write to what they read,
    // wherever it was made; not yet read, they are read when first shown.
    const QStringList read = StockRepository::watchedTables();
    connect(&scope.appDatabase(), &AppDatabase::tablesChanged, this,
            [this, read = QSet<QString>(read.begin(), read.end())](const QSet<QString> &tables) {
                // A write that touches no watched table has an empty intersection and causes no
                // read.
                if (m_figures.status() != CachedValue<StockSummary>::Status::idle && tables.intersects(read))
                    m_figures.invalidate();
            });
}

StockSummaryState::Status StockSummaryState::status() const
{
    switch (m_figures.status()) {
    case CachedValue<StockSummary>::Status::idle:
        return Status::idle;
    case CachedValue<StockSummary>::Status::loading:
        return Status::loading;
    case CachedValue<StockSummary>::Status::error:
        return Status::error;
    case CachedValue<StockSummary>::Status::ready:
        break;
    }
    return Status::ready;
}

const StockSummary &StockSummaryState::summary() const
{
    static const StockSummary none;
    return m_figures.value() ? *m_figures.value() : none;
}

void StockSummaryState::ensureLoaded()
{
    m_figures.read();
}

void StockSummaryState::invalidate()
{
    m_figures.invalidate();
}
