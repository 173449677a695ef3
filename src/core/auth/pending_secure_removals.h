#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class Preferences;
class SecureStore;

// Removals from the secure store that must not be lost. A key is listed in the preferences
// before its removal starts and leaves the list once the store has removed it, so a removal
// that fails, or a process that ends half way, is retried later; until then the list tells
// readers that the stored value is stale and must not be used.
class PendingSecureRemovals
{
public:
    static constexpr const char *preferenceKey = "auth.pending_secure_removals";

    PendingSecureRemovals(SecureStore &store, Preferences &preferences);

    // The listed keys. Empty when the list cannot be read.
    QStringList pending() const;
    // Whether the key's removal is still owed. An unreadable list counts as owing it: a stale
    // sign-in must never be taken for a live one.
    bool isPending(const QString &key) const;

    // Removes every key, going on past a failed one. The keys that could not be removed stay
    // listed. Returns whether all were removed. Never throws.
    QCoro::Task<bool> remove(QStringList keys);
    // Takes keys off the list because they hold fresh values now.
    void forget(const QStringList &keys);

private:
    // Works on a copy: the stores outlive every holder, a holder may not outlive the removal.
    static QCoro::Task<bool> removeKeys(PendingSecureRemovals self, QStringList keys);
    std::optional<QStringList> read() const;
    void list(const QStringList &keys);
    void unlist(const QStringList &keys);
    void store(const QStringList &keys);

    SecureStore &m_store;
    Preferences &m_preferences;
};
