#pragma once

#include "core/auth/current_user_profile.h"
#include "core/auth/pending_secure_removals.h"

#include <QCoroTask>
#include <QObject>

#include <nlohmann/json_fwd.hpp>

class Preferences;
class SecureStore;

// Holds the signed-in user's profile, so the shell knows which modules to offer. It starts
// with the empty profile; the copy cached in the secure store is read on the first pass of
// the event loop after construction, or when load() is called first.
class CurrentUserProfileNotifier : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *cacheKey = "current_user_profile";

    CurrentUserProfileNotifier(SecureStore &secureStore, Preferences &preferences, QObject *parent = nullptr);

    const CurrentUserProfile &state() const { return m_state; }

    // Reads the cached profile unless that has started already. Nothing stored, or a cache
    // that cannot be read or decoded, leaves the profile as it is; so does a profile set or
    // cleared while the read was under way. A cache whose removal is still owed by a sign-out
    // is removed again, not read. Never fails.
    QCoro::Task<void> load();
    // The empty profile at once, then the cache is removed; a failed removal is retried at the
    // next start, and the stale cache is never read meanwhile. Never fails.
    QCoro::Task<void> clear();
    // Takes a profile at once, without caching it.
    void setProfile(CurrentUserProfile profile);
    // Takes the profile of a "/profile" reply at once, then caches it; ends when the cache is
    // written or the write failed (the profile stays either way). A reply that does not convert
    // (CurrentUserProfile::fromApiResponse) fails the task and changes nothing.
    QCoro::Task<void> setFromApiResponse(nlohmann::ordered_json reply);

signals:
    void changed();

private:
    void assign(CurrentUserProfile profile);

    SecureStore &m_store;
    PendingSecureRemovals m_removals;
    CurrentUserProfile m_state;
    bool m_loadStarted = false;
    // Moves on with every profile set or cleared, so a slower cache read keeps the newer one.
    quint64 m_generation = 0;
};
