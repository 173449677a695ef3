#include "core/app_scope.h"

#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"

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

void AppScope::closeDatabase() { m_database.reset(); }
