/*
 * Builds the scenes of the sync log and the sync debug page. A scene pairs a builder, which
 * prepares data and returns a window, with a second function that finds the screen inside that
 * window and brings it to the state to be shown. The log scenes fill the queue table with SQL and
 * the activity list through its notifier before their screen is created. The debug scene puts its
 * trace files on disk first in the same way. Both kinds then wait on conditions of the screen,
 * because its data arrives only after construction.
 */
#include "scene_registry.h"
#include "scene_server.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/debug/sync_activity_notifier.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/sync_engine.h"
#include "features/settings/providers/sync_log_model.h"
#include "features/settings/ui/screens/sync_debug_screen.h"
#include "features/settings/ui/screens/sync_log_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QVBoxLayout>

#include <QCoroTask>

// The sync log with a shop's recent pushes and pulls and three refused changes, its archive
// question, and the debug page with trace and snapshot files on disk after a snapshot.

namespace {

// Writes the queue rows straight into the table, so that status, retry count, error and age can be
// chosen freely, then adds activity entries through the notifier.
void seedQueue(AppScope &scope)
{
    // One reading of the clock serves all rows, and each age is taken from it: 3 * 3600 puts the
    // product row 10,800 seconds back.
    const qint64 now = DateTime::now().toUnixSeconds();
    struct Row
    {
        const char *entity, *id, *operation, *status;
        qint64 secondsAgo;
        int retries;
        const char *error;
    };
    const Row rows[] = {
        {"order", "o-1041", "create", "failed", 95, 3,
         "HTTP 422 {\"message\":\"The order total does not match its lines\"}"},
        {"product", "p-2041", "update", "failed", 3 * 3600, 10, "HTTP 500 Internal Server Error"},
        {"contact", "c-118", "create", "failed", 26 * 3600, 1, "Connection refused"},
        {"voucher", "v-412", "create", "completed", 40 * 60, 0, nullptr},
        {"purchase_order", "po-77", "update", "pending", 5 * 60, 0, nullptr},
    };
    bool done = false;
    // The coroutine reaches scope, rows and done through this lambda's captures, so the lambda has
    // to stay a named local that outlives the last insert. A temporary would be gone at the first
    // suspension.
    const auto insertAll = [&]() -> QCoro::Task<void> {
        for (const Row &r : rows) {
            // Ten columns take seven bound values, since payload, endpoint and method are literals
            // in the SQL. The list must keep the order of the question marks. A row without an
            // error binds a default SqlValue instead of text.
            auto inserted = scope.appDatabase().rawExecute(
                u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, status, "
                "retry_count, error_message, created_at) VALUES (?, ?, ?, '{}', '/x', 'POST', ?, ?, ?, ?)"_qs,
                {QString::fromLatin1(r.entity), QString::fromLatin1(r.id), QString::fromLatin1(r.operation),
                 QString::fromLatin1(r.status), qint64(r.retries),
                 r.error ? SqlValue(QString::fromUtf8(r.error)) : SqlValue(), now - r.secondsAgo},
                {u"sync_queue"_qs});
            co_await inserted;
        }
        // Set only after the last insert has been awaited, so the wait below cannot end early on a
        // partly filled queue.
        done = true;
    };
    auto seeding = insertAll();
    settleWithin([&] { return done; });

    SyncActivityNotifier &activity = scope.syncActivity();
    activity.logPull(u"product"_qs, 0);
    // Filled by hand rather than through logPull, to give the entry its own time, two minutes
    // back, and a count of 12.
    SyncLogEntry pulled;
    pulled.entityType = u"category"_qs;
    pulled.operation = u"pull"_qs;
    pulled.direction = u"pull"_qs;
    pulled.status = u"completed"_qs;
    pulled.timestamp = DateTime::now().addSecs(-120);
    pulled.count = 12;
    activity.add(pulled);
    activity.logPull(u"contact"_qs, 0, u"HTTP 503 Service Unavailable"_qs);
    SyncLogEntry pushed;
    pushed.entityType = u"order"_qs;
    pushed.operation = u"create"_qs;
    pushed.direction = u"push"_qs;
    pushed.status = u"completed"_qs;
    pushed.timestamp = DateTime::now().addSecs(-20);
    activity.add(pushed);
}

// Shared by the three log scenes. The tab and the dialog flag are captured by value because the
// function that uses them runs after this call has returned.
Scene logScene(const QString &name, int tab, bool archiveDialog)
{
    return {name,
            [](SceneContext &context) {
                // Paused before the rows go in, as a running engine could act on the queue and
                // change the statuses the scene depends on.
                context.scope.syncEngine().pause();
                seedQueue(context.scope);
                // Created without a parent and returned to the caller. The layout and the screen
                // are its children, so deleting the window deletes them too.
                auto *window = new QWidget;
                auto *layout = new QVBoxLayout(window);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(new SyncLogScreen(context.scope, window));
                return window;
            },
            [tab, archiveDialog](QWidget &window) {
                auto *screen = window.findChild<SyncLogScreen *>();
                // The failed rows are awaited whichever tab is wanted, so the queue has been read
                // before the tab changes or the archive question opens.
                settleWithin([&] { return screen && screen->failedModel()->rowCount() > 0; });
                screen->tabBar()->setCurrentIndex(tab);
                if (archiveDialog)
                    screen->confirmArchiveAll();
                // This condition never holds, so the wait lasts for its full limit of 800 and
                // leaves the tab change or dialog time to finish.
                settleWithin([] { return false; }, 800);
            }};
}

// Creates missing parent folders and replaces an existing file. The content is just '{' repeated,
// so 812 gives a file of 812 bytes that is not valid JSON. If the file cannot be opened, nothing
// is written and the caller is not told.
void writeFile(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(bytes, '{'));
}

} // namespace

void registerSyncLogScenes(SceneRegistry &registry)
{
    registry.add(logScene(u"sync-log-failed"_qs, SyncLogScreen::failedTabIndex, false));
    registry.add(logScene(u"sync-log-recent"_qs, SyncLogScreen::recentTabIndex, false));
    registry.add(logScene(u"sync-log-archive-dialog"_qs, SyncLogScreen::failedTabIndex, true));
    registry.add({u"sync-debug"_qs,
                  [](SceneContext &context) {
                      const QDir trace(context.scope.syncTrace().folderPath());
                      writeFile(trace.filePath(u"sync_trace_windows_2026-03-13.jsonl"_qs), 182'400);
                      // 5'242'880 is 5 * 1024 * 1024, exactly 5 MiB.
                      writeFile(trace.filePath(u"sync_trace_windows_2026-03-12.jsonl"_qs), 5'242'880);
                      writeFile(trace.filePath(u"sync_trace_windows_2026-03-11.jsonl"_qs), 812);
                      writeFile(trace.filePath(u"sync_trace_windows_2026-03-10.jsonl"_qs), 4'100);
                      auto *window = new QWidget;
                      auto *layout = new QVBoxLayout(window);
                      layout->setContentsMargins(0, 0, 0, 0);
                      layout->addWidget(new SyncDebugScreen(context.scope, window));
                      return window;
                  },
                  [](QWidget &window) {
                      auto *screen = window.findChild<SyncDebugScreen *>();
                      settleWithin([&] { return screen && !screen->isLoading(); });
                      // Started only once loading has ended, and kept in a local so that the
                      // returned object lives through the wait for isBusy to clear.
                      auto snapshot = screen->generateSnapshot(false);
                      settleWithin([&] { return !screen->isBusy(); });
                  }});
}
