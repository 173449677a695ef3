#include "features/contacts/providers/contact_detail_cache.h"

#include "core/app_scope.h"
#include "features/contacts/data/contact_repository.h"

ContactDetailCache::ContactDetailCache(AppScope &scope) : m_scope(scope) {}

QCoro::Task<std::optional<Contact>> ContactDetailCache::get(QString id)
{
    if (const auto it = m_kept.constFind(id); it != m_kept.cend())
        co_return *it;
    const quint64 generation = m_generation;
    auto reading = m_scope.service<ContactRepository>().getById(id);
    std::optional<Contact> read = co_await reading;
    // A save that invalidated the id meanwhile may have changed what was read: not kept then.
    if (generation == m_generation)
        m_kept.insert(id, read);
    co_return read;
}

void ContactDetailCache::invalidate(const QString &id)
{
    m_kept.remove(id);
    ++m_generation;
    emit invalidated(id);
}
