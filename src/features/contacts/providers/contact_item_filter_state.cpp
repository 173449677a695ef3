/*
 * Stores a contact's choice only while it is non-empty, so a missing key and an empty list mean
 * the same.
 */
#include "features/contacts/providers/contact_item_filter_state.h"

ContactItemFilterState::ContactItemFilterState(AppScope &) {}

void ContactItemFilterState::setProductIds(const QString &contactId, QStringList productIds)
{
    // Order counts in this comparison: the same ids rearranged are a change and emit.
    if (m_chosen.value(contactId) == productIds)
        return;
    if (productIds.isEmpty())
        m_chosen.remove(contactId);
    else
        m_chosen.insert(contactId, std::move(productIds));
    emit changed(contactId);
}
