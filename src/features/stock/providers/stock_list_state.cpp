/*
 * Each setter stores the new value before it emits, so a directly connected slot that calls the
 * getter reads the value it was just told of.
 */
#include "features/stock/providers/stock_list_state.h"

StockListState::StockListState(AppScope &) {}

void StockListState::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit searchChanged(text);
}

void StockListState::setSort(StockSort sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    emit sortChanged(sort);
}

void StockListState::setLowOnly(bool lowOnly)
{
    if (lowOnly == m_lowOnly)
        return;
    m_lowOnly = lowOnly;
    emit lowOnlyChanged(lowOnly);
}
