/*
 * Keeps the sign-in state in memory in step with the token and tenant domain in the secure store.
 * Loading and the calls that sign in, renew or sign out are coroutines that may be suspended on
 * the store, so each change made by a caller raises a generation count, and a load that finishes
 * after such a change drops what it read. Every new state goes through assign(), which emits
 * changed(). Removals still owed by an earlier sign-out are looked up before stored values are
 * read.
 */
#include "core/auth/auth_notifier.h"

#include "core/auth/current_user_profile_notifier.h"
#include "core/storage/secure_store.h"
#include "core/utils/load_on_first_pass.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>

#include <exception>
#include <stdexcept>
#include <string>

namespace {

QString keyOf(const char *key)
{
    return QString::fromLatin1(key);
}

// The token comes from a server reply; one past the limit is a malformed reply, and nothing of
// it is stored.
void refuseOverlongToken(const QString &token)
{
    // Measured in UTF-8 bytes, not characters: 8192 bytes pass, 8193 throw.
    if (token.toUtf8().size() > AuthNotifier::maxTokenBytes)
        throw std::length_error("a token longer than " + std::to_string(AuthNotifier::maxTokenBytes) + " bytes");
}

} // namespace

bool AuthState::isSignedIn() const
{
    return token && !token->isEmpty() && tenantDomain && !tenantDomain->isEmpty();
}

AuthNotifier::AuthNotifier(SecureStore &secureStore, Preferences &preferences, QObject *parent)
    : QObject(parent), m_store(secureStore), m_removals(secureStore, preferences)
{
    loadOnFirstPass(this, m_loadStarted);
}

QCoro::Task<void> AuthNotifier::load()
{
    QPointer<AuthNotifier> self(this);
    if (m_loadStarted) {
        // Checked again after each changed(), since the signal alone does not prove that loading
        // has ended, and the object may be gone by then.
        while (self && m_state.loading) {
            // Tasks are awaited by name: GCC 12 mishandles temporaries inside a co_await.
            auto nextChange = qCoro(this, &AuthNotifier::changed);
            co_await nextChange;
        }
        co_return;
    }
    m_loadStarted = true;
    const quint64 generation = m_generation;

    AuthState loaded;
    loaded.loading = false;
    // One owed key is enough: the other value alone would not make a sign-in.
    const bool signOutUnfinished =
        m_removals.isPending(keyOf(tokenKey)) || m_removals.isPending(keyOf(tenantDomainKey));
    if (signOutUnfinished) {
        qInfo() << "AuthNotifier: finishing the previous sign-out";
        // The result is not looked at: loaded holds neither value here, so the state becomes
        // signed out whether or not the removal succeeds.
        QCoro::Task<bool> removal = m_removals.remove(m_removals.pending());
        co_await removal;
    } else {
        QCoro::Task<std::optional<QString>> tokenRead = readOrNothing(tokenKey);
        loaded.token = co_await tokenRead;
        if (!self)
            co_return;
        QCoro::Task<std::optional<QString>> domainRead = readOrNothing(tenantDomainKey);
        loaded.tenantDomain = co_await domainRead;
    }
    // A logout, sign-in or renewal during the reads has raised the count, and its newer state must
    // not be overwritten.
    if (!self || generation != m_generation)
        co_return;
    assign(std::move(loaded));
}

QCoro::Task<void> AuthNotifier::logout()
{
    // Raised and assigned before the first wait, so a load under way cannot bring the old sign-in
    // back while the removals run.
    ++m_generation;
    assign(AuthState{std::nullopt, std::nullopt, false});
    const QStringList keys{keyOf(tokenKey), keyOf(tenantDomainKey), keyOf(CurrentUserProfileNotifier::cacheKey)};
    QCoro::Task<bool> removal = m_removals.remove(keys);
    co_await removal;
}

QCoro::Task<void> AuthNotifier::setAuth(QString domain, QString token)
{
    refuseOverlongToken(token);
    QPointer<AuthNotifier> self(this);
    QCoro::Task<void> tokenWrite = m_store.write(keyOf(tokenKey), token);
    co_await tokenWrite;
    QCoro::Task<void> domainWrite = m_store.write(keyOf(tenantDomainKey), domain);
    co_await domainWrite;
    if (!self)
        co_return;
    // Fresh values now: a removal owed by an earlier sign-out no longer applies to them.
    m_removals.forget({keyOf(tokenKey), keyOf(tenantDomainKey)});
    ++m_generation;
    assign(AuthState{std::move(token), std::move(domain), false});
}

QCoro::Task<void> AuthNotifier::updateToken(QString token)
{
    refuseOverlongToken(token);
    QPointer<AuthNotifier> self(this);
    QCoro::Task<void> tokenWrite = m_store.write(keyOf(tokenKey), token);
    co_await tokenWrite;
    if (!self)
        co_return;
    m_removals.forget({keyOf(tokenKey)});
    ++m_generation;
    // Copied only after the write, so a state change made during the wait is the one the new token
    // joins.
    AuthState next = m_state;
    next.token = std::move(token);
    assign(std::move(next));
}

QCoro::Task<std::optional<QString>> AuthNotifier::readOrNothing(const char *key)
{
    try {
        QCoro::Task<std::optional<QString>> read = m_store.read(keyOf(key));
        std::optional<QString> value = co_await read;
        co_return value;
    } catch (const std::exception &e) {
        qWarning().noquote() << "AuthNotifier: reading" << key << "failed, taken as not stored:" << e.what();
        co_return std::nullopt;
    }
}

void AuthNotifier::assign(AuthState state)
{
    m_state = std::move(state);
    emit changed();
}
