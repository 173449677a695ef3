/*
 * Records in the preferences, as one comma-separated text, which secure store keys still have to
 * be removed. remove() lists the keys, then removes them one by one and unlists each after its
 * success, while forget() unlists without touching the store. read() keeps an unreadable list
 * apart from an empty one: isPending() then answers yes, and list() and unlist() write nothing.
 */
#include "core/auth/pending_secure_removals.h"

#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"

#include <QDebug>

#include <exception>

namespace {

// Keys are joined without escaping, so a key must not contain a comma: "a,b" would be read back as
// two keys.
const QChar separator = u',';

QString prefsKey()
{
    return QString::fromLatin1(PendingSecureRemovals::preferenceKey);
}

} // namespace

PendingSecureRemovals::PendingSecureRemovals(SecureStore &store, Preferences &preferences)
    : m_store(store), m_preferences(preferences)
{
}

std::optional<QStringList> PendingSecureRemovals::read() const
{
    try {
        // Skipping empty parts makes a missing preference an empty list, not a list holding one
        // empty key.
        return m_preferences.string(prefsKey()).value_or(QString()).split(separator, Qt::SkipEmptyParts);
    } catch (const std::exception &e) {
        qWarning().noquote() << "PendingSecureRemovals: reading the list failed:" << e.what();
        return std::nullopt;
    }
}

QStringList PendingSecureRemovals::pending() const
{
    return read().value_or(QStringList());
}

bool PendingSecureRemovals::isPending(const QString &key) const
{
    const auto listed = read();
    return !listed || listed->contains(key);
}

QCoro::Task<bool> PendingSecureRemovals::remove(QStringList keys)
{
    // Passing *this by value puts the copy in the coroutine's frame, where it lives until the
    // removal ends.
    return removeKeys(*this, std::move(keys));
}

QCoro::Task<bool> PendingSecureRemovals::removeKeys(PendingSecureRemovals self, QStringList keys)
{
    self.list(keys);
    // Every task is awaited by name: GCC 12 mishandles temporaries inside a co_await expression.
    bool allRemoved = true;
    for (const QString &key : keys) {
        try {
            QCoro::Task<void> removal = self.m_store.remove(key);
            co_await removal;
            // Unlisted inside the loop, so with keys a and b and a failure on b, only b stays
            // listed.
            self.unlist(QStringList{key});
        } catch (const std::exception &e) {
            allRemoved = false;
            qWarning().noquote() << "PendingSecureRemovals: removing" << key << "failed, retried later:" << e.what();
        }
    }
    co_return allRemoved;
}

void PendingSecureRemovals::forget(const QStringList &keys)
{
    unlist(keys);
}

void PendingSecureRemovals::list(const QStringList &keys)
{
    // An unreadable list is left alone rather than replaced by a shorter one.
    auto listed = read();
    if (!listed)
        return;
    for (const QString &key : keys) {
        if (!listed->contains(key))
            listed->append(key);
    }
    store(*listed);
}

void PendingSecureRemovals::unlist(const QStringList &keys)
{
    auto listed = read();
    if (!listed)
        return;
    for (const QString &key : keys)
        listed->removeAll(key);
    store(*listed);
}

void PendingSecureRemovals::store(const QStringList &keys)
{
    // A failed save is logged and not passed on, so remove() still goes on to the store itself.
    try {
        if (keys.isEmpty())
            m_preferences.remove(prefsKey());
        else
            m_preferences.setString(prefsKey(), keys.join(separator));
    } catch (const std::exception &e) {
        qWarning().noquote() << "PendingSecureRemovals: saving the list failed:" << e.what();
    }
}
