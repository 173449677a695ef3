#include "core/auth/current_user_profile_notifier.h"

#include "core/storage/secure_store.h"
#include "core/utils/load_on_first_pass.h"

#include <QDebug>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <exception>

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
    m_loadStarted = true;
    QPointer<CurrentUserProfileNotifier> self(this);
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
    if (!cached || !self)
        co_return;
    CurrentUserProfile profile;
    try {
        profile = CurrentUserProfile::fromJson(nlohmann::ordered_json::parse(cached->toStdString()));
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
    ++m_generation;
    assign(CurrentUserProfile{});
    const QStringList keys{cacheKeyText()};
    QCoro::Task<bool> removal = m_removals.remove(keys);
    co_await removal;
}

void CurrentUserProfileNotifier::setProfile(CurrentUserProfile profile)
{
    ++m_generation;
    assign(std::move(profile));
}

void CurrentUserProfileNotifier::assign(CurrentUserProfile profile)
{
    m_state = std::move(profile);
    emit changed();
}
