/*
 * Holds the list's status filter and announces it only when the value really changes, after
 * turning empty text into none.
 */
#include "features/stock_take/providers/stock_take_list_state.h"

StockTakeListState::StockTakeListState(AppScope &) {}

void StockTakeListState::setStatusFilter(std::optional<QString> status)
{
    if (status && status->isEmpty())
        status.reset();
    if (status == m_status)
        return;
    m_status = std::move(status);
    emit statusFilterChanged();
}
