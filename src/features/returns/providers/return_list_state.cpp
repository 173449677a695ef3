/*
 * Keeps one optional status per return kind and signals only real changes.
 */
#include "features/returns/providers/return_list_state.h"

ReturnListState::ReturnListState(AppScope &) {}

const std::optional<QString> &ReturnListState::statusFilter(ReturnKind kind) const
{
    return kind == ReturnKind::sales ? m_sales : m_purchase;
}

void ReturnListState::setStatusFilter(ReturnKind kind, std::optional<QString> status)
{
    // Empty text becomes none first, so switching between the two is no change and emits nothing.
    if (status && status->isEmpty())
        status.reset();
    std::optional<QString> &kept = kind == ReturnKind::sales ? m_sales : m_purchase;
    if (kept == status)
        return;
    kept = std::move(status);
    emit statusFilterChanged(kind);
}
