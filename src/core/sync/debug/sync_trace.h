#pragma once

#include "core/db/date_time.h"

#include <QDate>
#include <QFileInfoList>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class Preferences;
class QFile;

// One line of the sync trace; absent members are left out of the line.
struct SyncTraceEvent
{
    QString event;
    std::optional<QString> cycleId;
    std::optional<QString> entity;
    std::optional<QString> localId;
    std::optional<QString> idempotencyKey;
    std::optional<int> httpStatus;
    std::optional<qint64> durationMs;
    std::optional<qint64> itemCount;
    std::optional<QString> error;
    // An object of further members; written only when it has at least one.
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
};

// The diagnostic journal of the synchronisation: one JSON object per line in daily files of
// the documents folder's "sync_trace", silent unless the debug preference switches it on.
// Writers never wait for it and it never fails them.
//
// Every call runs on the interface thread and finishes its file work before it returns, so
// lines reach the file in call order and two callers can never open two writers on one file.
// Lines wait in a buffer of the trace's own and are not flushed one by one.
class SyncTrace
{
public:
    using Clock = std::function<DateTime()>;

    static constexpr const char *enabledKey = "debug.sync_trace_enabled";
    static constexpr const char *folderName = "sync_trace";
    // A file of this length or more takes no further lines; the next go to a part file.
    static constexpr qint64 maxFileBytes = 5 * 1024 * 1024;
    // The folder's trace files together stay under this: a server answering fast enough fills
    // files quicker than the days pass, so once past it the oldest files go first.
    static constexpr qint64 maxTotalBytes = 50 * 1024 * 1024;
    // Files in the folder untouched for longer than this are deleted by init().
    static constexpr qint64 retentionSeconds = 3 * 24 * 60 * 60;
    static constexpr int maxErrorLength = 500;
    static constexpr size_t pendingBytes = 16 * 1024;

    // documentsDir holds the "sync_trace" folder; empty means DataPaths::dataDir(). The clock
    // gives the lines' time stamps, the day of the file and the retention limit.
    explicit SyncTrace(Preferences &preferences, QString documentsDir = {}, Clock clock = &DateTime::now);
    ~SyncTrace();
    SyncTrace(const SyncTrace &) = delete;
    SyncTrace &operator=(const SyncTrace &) = delete;

    // Keeps the device id and tenant for every later line, reads the setting again and, when
    // tracing is on, deletes old files. The current file stays open.
    void init(std::optional<QString> deviceId, std::optional<QString> tenant);
    // Appends one line when tracing is on; never throws.
    void log(const SyncTraceEvent &event);
    // Reads "debug.sync_trace_enabled" again (missing counts as off).
    void refreshEnabled();
    // Whether log() writes; the setting is read on first use, as log() reads it.
    bool isEnabled();

    QString folderPath() const { return m_folder; }
    // The ".jsonl" files of the folder, by full path in descending order (newest day first);
    // empty when the folder cannot be read.
    QFileInfoList listFiles() const;
    // Hands the buffered lines to the file.
    void flush();
    // Closes the current file and deletes the folder with everything in it; the next line
    // makes both again.
    void purge();

private:
    // Makes sure a file is open for the day of now (switching by day and size); false when
    // none could be opened.
    bool chooseFile(const DateTime &now);
    void closeCurrent();
    void writePending();
    QString baseName(const QDate &day) const;
    void deleteOldFiles();
    // Deletes the least recently written trace files, never the current one, until `room` more
    // bytes fit under maxTotalBytes; then counts the folder again.
    void keepUnderTotalCap(qint64 room);
    qint64 folderBytes() const;

    Preferences &m_preferences;
    QString m_folder;
    Clock m_clock;
    bool m_enabled = false;
    // Whether a read of the setting has succeeded at least once.
    bool m_enabledLoaded = false;
    std::optional<QString> m_deviceId;
    std::optional<QString> m_tenant;
    std::unique_ptr<QFile> m_file;
    // Bytes in the current file including the ones still buffered, so the size rule needs no
    // flush and no file system query per line.
    qint64 m_fileSize = 0;
    // Bytes of all trace files in the folder, kept up to date the same way.
    qint64 m_totalSize = 0;
    std::optional<QDate> m_currentDay;
    // The first moment of the local day after the current one, so the day needs no time zone
    // work per line.
    qint64 m_nextDayMs = 0;
    // Lines not yet handed to the file, which takes them in pieces of about pendingBytes: the
    // first m_pendingSize bytes; the rest is room kept for the next lines.
    std::string m_pending;
    size_t m_pendingSize = 0;
};
