#include "features/stock/providers/stock_summary_state.h"

#include "core/app_scope.h"
#include "core/utils/current_error.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/providers/low_stock_threshold_notifier.h"

#include <QDebug>
#include <QPointer>

StockSummaryState::StockSummaryState(AppScope &scope) : m_scope(scope)
{
    connect(&scope.service<LowStockThresholdNotifier>(), &LowStockThresholdNotifier::changed, this, [this] {
        if (m_status != Status::idle)
            read();
    });
}

void StockSummaryState::ensureLoaded()
{
    if (m_status == Status::idle)
        read();
}

void StockSummaryState::invalidate()
{
    read();
}

void StockSummaryState::read()
{
    const quint64 generation = ++m_generation;
    // The figures shown stay until the new ones arrive.
    if (m_status != Status::ready) {
        m_status = Status::loading;
        emit changed();
    }
    const int threshold = m_scope.service<LowStockThresholdNotifier>().value();
    [](QPointer<StockSummaryState> self, StockRepository &repository, int threshold,
       quint64 generation) -> QCoro::Task<void> {
        StockSummary summary;
        QString error;
        try {
            auto reading = repository.getStockSummary(threshold);
            summary = co_await reading;
        } catch (...) {
            error = currentError();
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (!error.isEmpty()) {
            qWarning().noquote() << u"StockSummary: "_qs + error;
            self->m_status = Status::error;
            self->m_error = error;
        } else {
            self->m_status = Status::ready;
            self->m_summary = summary;
        }
        emit self->changed();
    }(QPointer<StockSummaryState>(this), m_scope.service<StockRepository>(), threshold, generation);
}
