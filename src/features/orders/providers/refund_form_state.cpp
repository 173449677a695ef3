/*
 * Both setters store the new value before emitting changed() and stay silent when nothing differs.
 */
#include "features/orders/providers/refund_form_state.h"

void RefundFormState::setReason(RefundReason reason)
{
    if (m_reason == reason)
        return;
    m_reason = reason;
    emit changed();
}

void RefundFormState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}
