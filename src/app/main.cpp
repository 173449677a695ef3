#include "app/ui/startup_window.h"
#include "core/db/app_database.h"
#include "core/utils/data_paths.h"

#include <QApplication>
#include <QCoroTask>

namespace {
QCoro::Task<void> openDatabase(AppDatabase *db, StartupWindow *window)
{
    try {
        const int version = co_await db->run([](SqlConnection &c) { return c.userVersion(); });
        window->showDatabaseState(db->filePath(), QStringLiteral("Open, schema version %1.").arg(version));
    } catch (const std::exception &e) {
        window->showDatabaseState(db->filePath(), QStringLiteral("Could not be opened: %1").arg(QString::fromUtf8(e.what())));
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltano"));
    DataPaths::ensureDataDir();
    AppDatabase db(DataPaths::databasePath());
    StartupWindow window;
    window.showDatabaseState(db.filePath(), QStringLiteral("Opening…"));
    window.show();
    openDatabase(&db, &window);
    return app.exec();
}
