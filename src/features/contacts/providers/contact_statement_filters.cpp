/*
 * Keeps only non-empty filters per contact; a contact without an entry reads as the empty filter,
 * and changed is signalled only on a real difference.
 */
#include "features/contacts/providers/contact_statement_filters.h"

ContactStatementFilters::ContactStatementFilters(AppScope &) {}

const ContactStatementFilterState &ContactStatementFilters::filter(const QString &contactId) const
{
    // The result for a stored filter refers into the hash, so don't hold it across a setFilter
    // call.
    const auto found = m_filters.constFind(contactId);
    return found == m_filters.constEnd() ? ContactStatementFilterState::empty() : *found;
}

void ContactStatementFilters::setFilter(const QString &contactId, ContactStatementFilterState filter)
{
    if (filter == this->filter(contactId))
        return;
    if (filter.isEmpty())
        m_filters.remove(contactId);
    else
        m_filters.insert(contactId, std::move(filter));
    emit filterChanged(contactId);
}
