/*
 * Keeps the current profile in memory with a JSON copy in the secure store, and emits changed()
 * whenever the copy in memory is assigned. Every path that replaces the profile ends in assign().
 * Setting or clearing raises m_generation first, which lets load(), whose store read can suspend,
 * notice that its data is outdated. The removal list links a sign-out to a later load: a key still
 * listed there is removed again instead of read.
 */
#include "core/auth/current_user_profile_notifier.h"

#include "core/storage/secure_store.h"
#include "core/utils/bounded_json.h"
#include "core/utils/load_on_first_pass.h"

#include <QDebug>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>

namespace {

QString cacheKeyText()
{
    return QString::fromLatin1(CurrentUserProfileNotifier::cacheKey);
}

QString roleIdText(const std::optional<qint64> &roleId)
{
    return roleId ? QString::number(*roleId) : QStringLiteral("null");
}

} // namespace

CurrentUserProfileNotifier::CurrentUserProfileNotifier(SecureStore &secureStore, Preferences &preferences,
                                                       QObject *parent)
    : QObject(parent), m_store(secureStore), m_removals(secureStore, preferences)
{
    loadOnFirstPass(this, m_loadStarted);
}

QCoro::Task<void> CurrentUserProfileNotifier::load()
{
    if (m_loadStarted)
        co_return;
    // Set before the first co_await, so a second call made while the read is suspended returns at
    // once. It is not reset on failure, so this object tries the cache once.
    m_loadStarted = true;
    QPointer<CurrentUserProfileNotifier> self(this);
    // Taken before the read. If it is 0 here and clear() runs during the read, m_generation is 1
    // at the check below and the cached profile is dropped.
    const quint64 generation = m_generation;

    const QStringList keys{cacheKeyText()};
    if (m_removals.isPending(cacheKeyText())) {
        QCoro::Task<bool> removal = m_removals.remove(keys);
        co_await removal;
        co_return;
    }
    std::optional<QString> cached;
    try {
        QCoro::Task<std::optional<QString>> read = m_store.read(cacheKeyText());
        cached = co_await read;
    } catch (const std::exception &e) {
        qWarning().noquote() << "CurrentUserProfile: failed to load cached profile:" << e.what();
        co_return;
    }
    // The notifier may have been destroyed while the read was suspended, so self is tested before
    // any further member is touched.
    if (!cached || !self)
        co_return;
    CurrentUserProfile profile;
    try {
        // The cache holds a copy of a server reply, so it is read with the same bounds.
        const std::optional<nlohmann::ordered_json> stored = parseBoundedJson(cached->toStdString());
        if (!stored)
            throw std::invalid_argument("not JSON, or nested too deeply");
        profile = CurrentUserProfile::fromJson(*stored);
    } catch (const std::exception &e) {
        qWarning().noquote() << "CurrentUserProfile: failed to load cached profile:" << e.what();
        co_return;
    }
    if (generation != m_generation)
        co_return;
    qInfo().noquote() << QStringLiteral("CurrentUserProfile: loaded from cache (role_id=%1, permissions=%2)")
                             .arg(roleIdText(profile.roleId))
                             .arg(profile.permissions.size());
    assign(std::move(profile));
}

QCoro::Task<void> CurrentUserProfileNotifier::clear()
{
    // Raised even when the profile is already empty, so that a cache read under way cannot bring
    // the signed-out user back.
    ++m_generation;
    assign(CurrentUserProfile{});
    const QStringList keys{cacheKeyText()};
    QCoro::Task<bool> removal = m_removals.remove(keys);
    co_await removal;
}

QCoro::Task<void> CurrentUserProfileNotifier::setFromApiResponse(nlohmann::ordered_json reply)
{
    // Converted outside the try block and before any change, so an exception reaches the awaiting
    // caller.
    CurrentUserProfile profile = CurrentUserProfile::fromApiResponse(reply);
    QPointer<CurrentUserProfileNotifier> self(this);
    setProfile(profile);
    try {
        QCoro::Task<void> write = m_store.write(cacheKeyText(), QString::fromStdString(profile.toJson().dump()));
        co_await write;
        // The cache holds this user now: a removal owed by an earlier sign-out must not take it.
        if (self)
            m_removals.forget({cacheKeyText()});
    } catch (const std::exception &) {
        // The profile stays in memory; the next start shows the previous cache.
    }
    if (!self)
        co_return;
    const QString rights = profile.roleId == CurrentUserProfile::superAdminRoleId
                               ? QStringLiteral("SUPER ADMIN")
                               : QStringLiteral("permissions=%1").arg(profile.permissions.size());
    qInfo().noquote()
        << QStringLiteral("CurrentUserProfile: set from API (role_id=%1, %2)").arg(roleIdText(profile.roleId), rights);
}

void CurrentUserProfileNotifier::setProfile(CurrentUserProfile profile)
{
    ++m_generation;
    assign(std::move(profile));
}

void CurrentUserProfileNotifier::assign(CurrentUserProfile profile)
{
    // Stored before the signal, so slots that call state() see the new profile. The signal is sent
    // even when the new profile equals the old one.
    m_state = std::move(profile);
    emit changed();
}
