#include "features/contacts/providers/contact_detail_cache.h"

#include "features/contacts/data/contact_repository.h"

ContactDetailCache::ContactDetailCache(AppScope &scope) : m_scope(scope) {}

QCoro::Task<std::optional<Contact>> ContactDetailCache::get(QString id)
{
    if (const auto it = m_kept.constFind(id); it != m_kept.cend())
        co_return *it;
    std::optional<Contact> read = co_await ContactRepository(m_scope).getById(id);
    m_kept.insert(id, read);
    co_return read;
}

void ContactDetailCache::invalidate(const QString &id)
{
    m_kept.remove(id);
    emit invalidated(id);
}
