#include "core/sync/debug/sync_snapshot.h"

#include "core/app_scope.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QStringList SyncSnapshotResult::allFiles() const
{
    QStringList files{localFile};
    if (serverFile)
        files.append(*serverFile);
    if (diffFile)
        files.append(*diffFile);
    return files;
}

SyncSnapshotService::SyncSnapshotService(AppScope &scope, QString documentsDir, Clock clock)
    : m_scope(scope),
      m_folder(QDir(documentsDir.isEmpty() ? scope.dataDir() : documentsDir).filePath(QString::fromLatin1(folderName))),
      m_clock(std::move(clock))
{
}

QCoro::Task<SyncSnapshotResult> SyncSnapshotService::generate(QString deviceId, bool includeServer,
                                                              std::optional<QString> tenant)
{
    Q_UNUSED(deviceId);
    Q_UNUSED(includeServer);
    Q_UNUSED(tenant);
    co_return SyncSnapshotResult{.localFile = {}, .serverFile = {}, .diffFile = {}, .generatedAt = m_clock()};
}

QFileInfoList SyncSnapshotService::listFiles() const
{
    try {
        QFileInfoList files;
        const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &entry : entries) {
            if (entry.fileName().endsWith(QStringLiteral(".json")))
                files.append(entry);
        }
        std::sort(files.begin(), files.end(),
                  [](const QFileInfo &a, const QFileInfo &b) { return a.absoluteFilePath() > b.absoluteFilePath(); });
        return files;
    } catch (...) {
        return {};
    }
}

void SyncSnapshotService::purge()
{
    try {
        QDir folder(m_folder);
        if (folder.exists())
            folder.removeRecursively();
    } catch (...) {
    }
}
