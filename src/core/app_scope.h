#pragma once

#include <QString>

#include <memory>

class AppDatabase;
class Preferences;
class SecureStore;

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

private:
    QString m_dataDir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<AppDatabase> m_database;
};
