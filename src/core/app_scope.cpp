#include "core/app_scope.h"

#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/l10n/locale_notifier.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"

#include <QDir>

AppScope::AppScope(QString dataDir, std::unique_ptr<Preferences> preferences, std::unique_ptr<SecureStore> secureStore)
    : m_dataDir(std::move(dataDir)), m_preferences(std::move(preferences)), m_secureStore(std::move(secureStore))
{
}

AppScope::~AppScope() = default;

AppDatabase &AppScope::appDatabase()
{
    if (!m_database)
        m_database = std::make_unique<AppDatabase>(QDir(m_dataDir).filePath(QString::fromLatin1(AppDatabase::fileName)));
    return *m_database;
}

Preferences &AppScope::preferences()
{
    if (!m_preferences)
        m_preferences = std::make_unique<SettingsPreferences>(QDir(m_dataDir).filePath(QStringLiteral("preferences.ini")));
    return *m_preferences;
}

SecureStore &AppScope::secureStore()
{
    // The keychain-backed store arrives with sign-in; until then values live for the process.
    if (!m_secureStore)
        m_secureStore = std::make_unique<MemorySecureStore>();
    return *m_secureStore;
}

void AppScope::closeDatabase()
{
    m_syncQueueDao.reset();
    m_database.reset();
}

AuthNotifier &AppScope::authNotifier()
{
    if (!m_authNotifier)
        m_authNotifier = std::make_unique<AuthNotifier>(secureStore(), preferences());
    return *m_authNotifier;
}

CurrentUserProfileNotifier &AppScope::currentUserProfile()
{
    if (!m_currentUserProfile)
        m_currentUserProfile = std::make_unique<CurrentUserProfileNotifier>(secureStore(), preferences());
    return *m_currentUserProfile;
}

LocaleNotifier &AppScope::localeNotifier()
{
    if (!m_localeNotifier)
        m_localeNotifier = std::make_unique<LocaleNotifier>(preferences());
    return *m_localeNotifier;
}

SyncEngine &AppScope::syncEngine()
{
    if (!m_syncEngine)
        m_syncEngine = std::make_unique<SyncEngine>();
    return *m_syncEngine;
}

SyncQueueDao &AppScope::syncQueueDao()
{
    if (!m_syncQueueDao)
        m_syncQueueDao = std::make_unique<SyncQueueDao>(appDatabase());
    return *m_syncQueueDao;
}
