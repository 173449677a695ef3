#include "features/orders/providers/order_list_state.h"

#include "core/db/app_database.h"
#include "features/orders/data/order_repository.h"

OrderListState::OrderListState(AppScope &scope) : m_scope(scope)
{
    // The count is kept for the process, so every shell built after a sign-in shows it at once.
    m_pendingWatch = OrderRepository(m_scope).watchPendingCount([this](int count) {
        if (count == m_pendingCount)
            return;
        m_pendingCount = count;
        emit pendingOrdersCountChanged(count);
    });
}

OrderListState::~OrderListState() = default;

void OrderListState::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged(m_search);
}
