#include "test_scope.h"

#include "core/utils/data_paths.h"

#include <QDir>

TestScope::TestScope()
{
    m_previousDataDir = qgetenv("VELTANO_DATA_DIR");
    qputenv("VELTANO_DATA_DIR", m_dir.path().toUtf8());
    m_prefs = std::make_unique<QSettings>(QDir(m_dir.path()).filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
}

TestScope::~TestScope()
{
    m_db.reset();
    if (m_previousDataDir.isEmpty())
        qunsetenv("VELTANO_DATA_DIR");
    else
        qputenv("VELTANO_DATA_DIR", m_previousDataDir);
}

QString TestScope::databasePath() const { return DataPaths::databasePath(); }

AppDatabase &TestScope::database()
{
    if (!m_db)
        m_db = std::make_unique<AppDatabase>(databasePath());
    return *m_db;
}

void TestScope::reopenDatabase() { m_db.reset(); }
