/*
 * Works out the data folder afresh on each call, making a relative override absolute against the
 * current directory; the database path and the folder's creation both build on that result.
 */
#include "core/utils/data_paths.h"

#include "core/db/app_database.h"

#include <QDir>
#include <QStandardPaths>

QString DataPaths::dataDir()
{
    const QString overridden = qEnvironmentVariable("VELTANO_DATA_DIR");
    if (!overridden.isEmpty())
        return QDir(overridden).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString DataPaths::databasePath()
{
    return QDir(dataDir()).filePath(QString::fromLatin1(AppDatabase::fileName));
}

bool DataPaths::ensureDataDir()
{
    return QDir().mkpath(dataDir());
}
