#include "features/orders/providers/order_list_state.h"

#include "core/db/app_database.h"

// Placeholder until the kept list state lands: keeps the build linking.
OrderListState::OrderListState(AppScope &scope) : m_scope(scope) {}

OrderListState::~OrderListState() = default;
