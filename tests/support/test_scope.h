#pragma once

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "fake_connectivity_source.h"
#include "test_clock.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// Everything one test needs that would otherwise touch the real machine: a temporary data
// folder (VELTANO_DATA_DIR points at it while the scope lives), an AppScope on it with its
// database file, preferences in a temporary INI file and an in-memory secure store, and a clock.
class TestScope
{
public:
    TestScope();
    ~TestScope();

    QString dataDir() const { return m_dir.path(); }
    QString databasePath() const;
    AppScope &appScope() { return *m_scope; }
    // The scope's database, made on first use (the file opens on its first query).
    AppDatabase &database() { return m_scope->appDatabase(); }
    // Closes the database, so the next database() opens the file anew.
    void reopenDatabase() { m_scope->closeDatabase(); }

    Preferences &preferences() { return m_scope->preferences(); }
    MemorySecureStore &secureStore() { return *m_secure; }
    TestClock &clock() { return m_clock; }

    // The links the device has: what the monitor's next check answers, announced as a change
    // report the way the platform would.
    void reportLinks(ConnectivityReport links);
    // One wired link, or none.
    void setOnline(bool online);
    // How often the monitor asked the platform.
    int connectivityChecks() const { return m_links->checks; }

private:
    QTemporaryDir m_dir;
    QByteArray m_previousDataDir;
    MemorySecureStore *m_secure = nullptr;
    std::shared_ptr<FakeConnectivitySource::Links> m_links = std::make_shared<FakeConnectivitySource::Links>();
    FakeConnectivitySource *m_connectivity = nullptr;
    std::unique_ptr<AppScope> m_scope;
    TestClock m_clock;
};

// Why a test may not send to this host: empty for loopback hosts (127.0.0.0/8, ::1,
// "localhost" and names under it), which is where the loopback server listens.
QString outsideHostRefusal(const QString &host);
// Makes every request and channel to any other host fail at once, for the whole run, and fails
// the test that tried: a made-up shop's domain is some real machine's name.
void keepTestsOnLoopback();

namespace test_detail {
// QCoro's waitFor never returns from a task that throws; catch inside, rethrow outside.
template <class T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> &out,
                          std::exception_ptr &error)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out.emplace(true);
        } else {
            out.emplace(co_await std::move(task));
        }
    } catch (...) {
        error = std::current_exception();
    }
}
} // namespace test_detail

// Waits for a task on the event loop; rethrows what it threw.
template <class T> T await(QCoro::Task<T> &&task)
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> out;
    std::exception_ptr error;
    QCoro::waitFor(test_detail::capture(std::move(task), out, error));
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out);
}
