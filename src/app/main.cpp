/*
 * Starts the application, shows its first widget and runs the event loop.
 */
#include "app/ui/app_startup.h"
#include "core/utils/data_paths.h"
#include "core/utils/log_escaping.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    LogEscaping::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltano"));
    // Declared after app, so it is destroyed first, while the QApplication still exists.
    AppStartup startup(DataPaths::dataDir());
    startup.start()->show();
    return app.exec();
}
