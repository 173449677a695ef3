#pragma once

#include "core/db/app_database.h"
#include "test_clock.h"

#include <QCoroTask>
#include <QHash>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// Everything one test needs that would otherwise touch the real machine: a temporary data
// folder (VELTANO_DATA_DIR points at it while the scope lives), a database file in it,
// preferences in a temporary INI file, an in-memory secure store and a clock.
class TestScope
{
public:
    TestScope();
    ~TestScope();

    QString dataDir() const { return m_dir.path(); }
    QString databasePath() const;
    // The scope's database, made on first use (the file opens on its first query).
    AppDatabase &database();
    // Closes and forgets the database, so the next database() opens the file anew.
    void reopenDatabase();

    QSettings &preferences() { return *m_prefs; }
    QHash<QString, QString> &secureStore() { return m_secure; }
    TestClock &clock() { return m_clock; }

private:
    QTemporaryDir m_dir;
    QByteArray m_previousDataDir;
    std::unique_ptr<QSettings> m_prefs;
    std::unique_ptr<AppDatabase> m_db;
    QHash<QString, QString> m_secure;
    TestClock m_clock;
};

// Waits for a task on the event loop; rethrows what it threw.
template <class T>
T await(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}
