#pragma once

#include <QString>

#include <memory>

class AppDatabase;
class AuthNotifier;
class CurrentUserProfileNotifier;
class ListViewModeStore;
class LocaleNotifier;
class Preferences;
class QObject;
class SecureStore;
class SyncEngine;
class SyncQueueDao;

// The composition root: every service is made on first use and kept for the life of the scope
// (the process, or one test). Tests build a scope on a temporary data folder and may hand it
// their own preferences and secure store.
class AppScope
{
public:
    // dataDir holds the database file and the preferences file.
    explicit AppScope(QString dataDir, std::unique_ptr<Preferences> preferences = {},
                      std::unique_ptr<SecureStore> secureStore = {});
    ~AppScope();
    AppScope(const AppScope &) = delete;
    AppScope &operator=(const AppScope &) = delete;

    const QString &dataDir() const { return m_dataDir; }
    AppDatabase &appDatabase();
    Preferences &preferences();
    SecureStore &secureStore();
    // Closes the database; the next appDatabase() opens the file anew.
    void closeDatabase();

    AuthNotifier &authNotifier();
    CurrentUserProfileNotifier &currentUserProfile();
    LocaleNotifier &localeNotifier();
    SyncEngine &syncEngine();
    // On the open database; made again after closeDatabase().
    SyncQueueDao &syncQueueDao();
    // Defined below: the store belongs to the widget library, which the core library must not
    // need at link time.
    ListViewModeStore &listViewModeStore();

private:
    QString m_dataDir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<AppDatabase> m_database;
    // Declared after the stores they use, so they go first.
    std::unique_ptr<AuthNotifier> m_authNotifier;
    std::unique_ptr<CurrentUserProfileNotifier> m_currentUserProfile;
    std::unique_ptr<LocaleNotifier> m_localeNotifier;
    std::unique_ptr<SyncEngine> m_syncEngine;
    std::unique_ptr<SyncQueueDao> m_syncQueueDao;
    // A ListViewModeStore, deleted through QObject's virtual destructor.
    std::unique_ptr<QObject> m_listViewModeStore;
};

#include "shared/widgets/list_view_mode.h"

inline ListViewModeStore &AppScope::listViewModeStore()
{
    if (!m_listViewModeStore)
        m_listViewModeStore = std::make_unique<ListViewModeStore>(preferences());
    return static_cast<ListViewModeStore &>(*m_listViewModeStore);
}
