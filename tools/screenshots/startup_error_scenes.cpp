#include "scene_registry.h"

#include "app/ui/startup_error_window.h"
#include "app/ui/upgrade_progress_window.h"

// The window start-up shows in place of the application when the database file cannot be used,
// once for each thing that can be wrong with it.
void registerStartupErrorScenes(SceneRegistry &registry)
{
    struct Problem
    {
        const char *name;
        DatabaseFileProblem problem;
        QString detail;
    };
    const QString path = QStringLiteral("C:/Users/Shop/Documents/veltano_pos.db");
    const Problem problems[] = {
        {"startup-error-database-not-sqlite", DatabaseFileProblem::notADatabase,
         QStringLiteral("The database file %1 cannot be read (Query failed \"PRAGMA user_version\": file is not a "
                        "database). It has been left untouched.")
             .arg(path)},
        {"startup-error-database-newer", DatabaseFileProblem::newerVersion,
         QStringLiteral("The database file %1 was written by a newer version of Veltano (schema version 47; this "
                        "version reads up to 46). It has been left untouched: install the newer version to open it.")
             .arg(path)},
        {"startup-error-database-read-only", DatabaseFileProblem::readOnly,
         QStringLiteral("The database file %1 can be read but not written. It has been left untouched.").arg(path)},
    };
    // The window start-up shows while an older file is upgraded, part of the way through.
    registry.add({
        QStringLiteral("startup-upgrade-progress"),
        [](SceneContext &) {
            auto *window = new UpgradeProgressWindow();
            window->setProgress(4, 11);
            return window;
        },
    });
    // A second start on a data folder another program holds.
    registry.add({
        QStringLiteral("startup-error-folder-in-use"),
        [path](SceneContext &) {
            return new StartupErrorWindow(StartupErrorWindow::folderInUseMessage(),
                                          path.left(path.lastIndexOf(QLatin1Char('/'))));
        },
    });
    for (const Problem &p : problems) {
        registry.add({
            QString::fromLatin1(p.name),
            [problem = p.problem, detail = p.detail](SceneContext &) {
                return new StartupErrorWindow(StartupErrorWindow::databaseMessage(problem), detail);
            },
        });
    }
}
