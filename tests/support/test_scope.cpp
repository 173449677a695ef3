#include "test_scope.h"

#include "core/utils/data_paths.h"

#include <QDir>

TestScope::TestScope()
{
    m_previousDataDir = qgetenv("VELTANO_DATA_DIR");
    qputenv("VELTANO_DATA_DIR", m_dir.path().toUtf8());
    auto secure = std::make_unique<MemorySecureStore>();
    m_secure = secure.get();
    m_scope = std::make_unique<AppScope>(
        m_dir.path(), std::make_unique<SettingsPreferences>(QDir(m_dir.path()).filePath(QStringLiteral("preferences.ini"))),
        std::move(secure));
}

TestScope::~TestScope()
{
    m_scope.reset();
    if (m_previousDataDir.isEmpty())
        qunsetenv("VELTANO_DATA_DIR");
    else
        qputenv("VELTANO_DATA_DIR", m_previousDataDir);
}

QString TestScope::databasePath() const { return DataPaths::databasePath(); }
