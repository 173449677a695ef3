#pragma once

#include <QDateTime>
#include <QFileInfoList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

class AppScope;

// What one snapshot run wrote.
struct SyncSnapshotResult
{
    QString localFile;
    std::optional<QString> serverFile;
    std::optional<QString> diffFile;
    // Local time.
    QDateTime generatedAt;

    // The local file, then the server file and the diff file when they were written.
    QStringList allFiles() const;
};

// Fingerprints of every synchronised row on the device and, when asked, of the server's copy
// fetched in full, with their difference: JSON files in the data folder's "sync_snapshots" for
// a developer to share. It only reads: no local row changes and nothing but pull requests is sent.
class SyncSnapshotService
{
public:
    using Clock = std::function<QDateTime()>;

    static constexpr const char *folderName = "sync_snapshots";
    static constexpr int pageSize = 500;
    static constexpr int maxPasses = 30;

    // The database and the tenant client are read from the scope at the moment of each run;
    // the files go under documentsDir, or the scope's data folder when it is empty.
    explicit SyncSnapshotService(AppScope &scope, QString documentsDir = {}, Clock clock = &QDateTime::currentDateTime);
    SyncSnapshotService(const SyncSnapshotService &) = delete;
    SyncSnapshotService &operator=(const SyncSnapshotService &) = delete;

    // Writes the local snapshot and, with includeServer, the server snapshot and the difference.
    // A server step that fails leaves the local file alone in the result; failing to reach the
    // folder or to write the local file throws.
    QCoro::Task<SyncSnapshotResult> generate(QString deviceId, bool includeServer, std::optional<QString> tenant);

    QString folderPath() const { return m_folder; }
    // The folder's ".json" files by full path in descending order (server snapshots, then local
    // ones, then differences, newest first within each); empty when the folder cannot be read.
    QFileInfoList listFiles() const;
    // Deletes the folder with everything in it; failures are ignored.
    void purge();

private:
    AppScope &m_scope;
    QString m_folder;
    Clock m_clock;
};
