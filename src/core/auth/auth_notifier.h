#pragma once

#include "core/auth/pending_secure_removals.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class Preferences;
class SecureStore;

// Which tenant the installation is signed in to, and with which bearer token. Start state:
// loading, neither value; signed out: not loading, neither value; signed in: both values.
struct AuthState
{
    std::optional<QString> token;
    std::optional<QString> tenantDomain;
    bool loading = true;

    // Both values are needed to reach the tenant; a token alone is not a sign-in.
    bool isSignedIn() const;
    bool operator==(const AuthState &) const = default;
};

// Holds the sign-in state. The token lives in the secure store only: it is never logged and
// never written to the preferences, the database or a file. The saved sign-in is read on the
// first pass of the event loop after construction, or when load() is called first.
class AuthNotifier : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *tokenKey = "auth_token";
    static constexpr const char *tenantDomainKey = "tenant_domain";
    // A bearer token longer than this is refused, whether from a sign-in or a renewal: real ones
    // are far shorter, and a longer one would not fit the request headers servers accept.
    static constexpr qsizetype maxTokenBytes = 8192;

    AuthNotifier(SecureStore &secureStore, Preferences &preferences, QObject *parent = nullptr);

    const AuthState &state() const { return m_state; }

    // Reads the saved sign-in unless that has started already (then waits for it to end).
    // Never fails and never stays loading: an unreadable or empty store counts as nothing
    // stored, and a sign-out whose removals had not finished counts as signed out (they are
    // retried first). Ends with loading false and changed() emitted.
    QCoro::Task<void> load();
    // Signed out at once, then the token, the tenant domain and the cached profile are removed
    // from the secure store. A removal that fails is retried by the next start's load(), so the
    // old sign-in never comes back. Never fails.
    QCoro::Task<void> logout();
    // Stores the token and then the domain, and only then takes the signed-in state. A failed
    // write, or a token longer than maxTokenBytes (std::length_error), reaches the caller and
    // changes nothing.
    QCoro::Task<void> setAuth(QString domain, QString token);
    // Stores a renewed token, then takes it into the state (the domain and the loading flag stay).
    // A failed write or an over-long token reaches the caller and changes nothing.
    QCoro::Task<void> updateToken(QString token);

signals:
    void changed();

private:
    QCoro::Task<std::optional<QString>> readOrNothing(const char *key);
    void assign(AuthState state);

    SecureStore &m_store;
    PendingSecureRemovals m_removals;
    AuthState m_state;
    bool m_loadStarted = false;
    // Moves on with every state set by a caller, so a load that finishes later keeps it.
    quint64 m_generation = 0;
};
