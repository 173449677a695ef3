/*
 * Holds one optional role and signals only real changes, because toggle also goes through setType.
 */
#include "features/contacts/providers/contact_type_filter.h"

void ContactTypeFilter::setType(const std::optional<QString> &type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit changed(m_type);
}

void ContactTypeFilter::toggle(const QString &type)
{
    // With "customer" chosen, "customer" clears the filter while "supplier" replaces it directly.
    setType(m_type == type ? std::nullopt : std::optional(type));
}
