/*
 * Keeps values in a hash behind the asynchronous store interface, without waiting on anything. Two
 * switches make reads or removals throw; writes have none.
 */
#include "core/storage/secure_store.h"

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    // Checked before the lookup, so a missing key fails too. The exception reaches the caller when
    // it awaits the task.
    if (m_failReads)
        throw SecureStoreException("secure store: read failed");
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        co_return std::nullopt;
    co_return it.value();
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key)
{
    if (m_failRemovals)
        throw SecureStoreException("secure store: removal failed");
    m_values.remove(key);
    co_return;
}

// Both switches are set on each call: setFailing(true) also turns failing removals off.
void MemorySecureStore::setFailing(bool failReads, bool failRemovals)
{
    m_failReads = failReads;
    m_failRemovals = failRemovals;
}
