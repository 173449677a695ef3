#pragma once

#include "core/db/database_error.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"

#include <QString>

#include <memory>
#include <optional>

class AppScope;
class QLockFile;
class QWidget;

// The start of the program, step by step, each finished before the next: the data folder, the
// claim on it (one program per data folder, held until this object ends), the device id, the database file (opened,
// created or upgraded, with a window telling how far an upgrade has come; a file that cannot be used is left as it is
// and no screen opens on it), the trace log, push messaging and notifications (idle on the desktop), then the root
// window inside the one application scope. A step that fails stops there and leaves the error window saying what failed
// and what to do in place of the root window.
class AppStartup
{
public:
    explicit AppStartup(QString dataDir, std::unique_ptr<Preferences> preferences = {},
                        std::unique_ptr<SecureStore> secureStore = {});
    ~AppStartup();

    // Runs the steps; the window to show, the root window or the error window.
    QWidget *start();

    bool failed() const { return m_failed; }
    // The scope of the root window; nullptr when start-up failed before making it.
    AppScope *scope() const { return m_scope.get(); }
    QWidget *window() const { return m_window.get(); }

private:
    // Opens the database file, showing the upgrade's progress while one runs; a file that cannot
    // be used leaves its error in unusable.
    void openDatabase(std::optional<DatabaseException> &unusable);
    void fail(const QString &arabic, const QString &english, const QString &detail);

    // Names the lock file of the data folder, which a second program on the same folder finds
    // taken; kept beside the database file.
    static constexpr const char *instanceLockName = "veltano.lock";

    QString m_dataDir;
    std::unique_ptr<QLockFile> m_instanceLock;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<QWidget> m_window;
    bool m_failed = false;
};
