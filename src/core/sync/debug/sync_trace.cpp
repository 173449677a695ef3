#include "core/sync/debug/sync_trace.h"

#include "core/sync/debug/debug_files.h"

#include "core/storage/preferences.h"
#include "core/utils/data_paths.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using json = nlohmann::ordered_json;

namespace {

// UTC, milliseconds always, microseconds only when there are any: 2026-05-01T10:20:30.123Z or
// 2026-05-01T10:20:30.123456Z.
QString timestamp(const DateTime &now)
{
    const qint64 msecs = now.toMSecs();
    const qint64 micros = now.micros() - msecs * 1000;
    QString text = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text + u'Z';
}

// Long error texts keep their first characters and end in an ellipsis; a character made of two
// UTF-16 units is never split, so the line stays valid UTF-8.
QString cutError(const QString &error)
{
    if (error.size() <= SyncTrace::maxErrorLength)
        return error;
    qsizetype keep = SyncTrace::maxErrorLength;
    if (error.at(keep - 1).isHighSurrogate())
        --keep;
    return error.left(keep) + QChar(0x2026);
}

json textOrNull(const std::optional<QString> &value)
{
    return value ? json(value->toStdString()) : json(nullptr);
}

QDate localDay(const DateTime &moment)
{
    return QDateTime::fromMSecsSinceEpoch(moment.toMSecs()).date();
}

QString devicePart(const std::optional<QString> &deviceId)
{
    if (!deviceId)
        return QStringLiteral("unknown");
    QString part = *deviceId;
    for (QChar &c : part) {
        const char16_t u = c.unicode();
        const bool kept =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!kept)
            c = u'_';
    }
    return part;
}

bool isFull(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.size() >= SyncTrace::maxFileBytes;
}

} // namespace

SyncTrace::SyncTrace(Preferences &preferences, QString documentsDir, Clock clock)
    : m_preferences(preferences),
      m_folder(
          QDir(documentsDir.isEmpty() ? DataPaths::dataDir() : documentsDir).filePath(QString::fromLatin1(folderName))),
      m_clock(std::move(clock))
{
}

// The file's destructor hands what is still buffered to the disk.
SyncTrace::~SyncTrace() = default;

void SyncTrace::init(std::optional<QString> deviceId, std::optional<QString> tenant)
{
    m_deviceId = std::move(deviceId);
    m_tenant = std::move(tenant);
    qInfo().noquote() << u"SyncTrace: init (device %1, tenant %2)"_qs.arg(m_deviceId.value_or(u"none"_qs),
                                                                          m_tenant.value_or(u"none"_qs));
    refreshEnabled();
    if (m_enabled)
        deleteOldFiles();
}

void SyncTrace::refreshEnabled()
{
    try {
        m_enabled = m_preferences.boolean(QString::fromLatin1(enabledKey)).value_or(false);
        m_enabledLoaded = true;
    } catch (...) {
        m_enabled = false;
    }
}

bool SyncTrace::isEnabled()
{
    if (!m_enabledLoaded)
        refreshEnabled();
    return m_enabled;
}

void SyncTrace::log(SyncTraceEvent event)
{
    try {
        if (!isEnabled())
            return;
        const DateTime now = m_clock();
        if (!chooseFile(now))
            return;

        json line = json::object();
        line["ts"] = timestamp(now).toStdString();
        line["device_id"] = textOrNull(m_deviceId);
        line["tenant"] = textOrNull(m_tenant);
        line["cycle_id"] = textOrNull(event.cycleId);
        line["event"] = event.event.toStdString();
        if (event.entity)
            line["entity"] = event.entity->toStdString();
        if (event.localId)
            line["local_id"] = event.localId->toStdString();
        if (event.idempotencyKey)
            line["idempotency_key"] = event.idempotencyKey->toStdString();
        if (event.httpStatus)
            line["http_status"] = *event.httpStatus;
        if (event.durationMs)
            line["duration_ms"] = *event.durationMs;
        if (event.itemCount)
            line["item_count"] = *event.itemCount;
        if (event.error)
            line["error"] = cutError(*event.error).toStdString();
        if (event.extra.is_object() && !event.extra.empty())
            line["extra"] = std::move(event.extra);

        // Text that is not valid UTF-8 is replaced rather than losing the whole line.
        std::string bytes = line.dump(-1, ' ', false, json::error_handler_t::replace);
        bytes += '\n';
        if (m_totalSize + qint64(bytes.size()) > maxTotalBytes) {
            keepUnderTotalCap(qint64(bytes.size()));
            // Files that cannot be deleted make room for nothing: the line is dropped instead.
            if (m_totalSize + qint64(bytes.size()) > maxTotalBytes)
                return;
        }
        const qint64 written = m_file->write(bytes.data(), qint64(bytes.size()));
        if (written > 0) {
            m_fileSize += written;
            m_totalSize += written;
        }
    } catch (...) {
        // The line is lost; tracing never disturbs its writers.
    }
}

bool SyncTrace::chooseFile(const DateTime &now)
{
    const QDate today = localDay(now);
    const bool dayChanged = !m_currentDay || *m_currentDay < today;
    const bool sizeExceeded = m_file && m_fileSize >= maxFileBytes;
    if (m_file && !dayChanged && !sizeExceeded)
        return true;

    closeCurrent();
    if (!QDir().mkpath(m_folder))
        return false;
    const QString base = baseName(today);
    QString path = QDir(m_folder).filePath(base + QStringLiteral(".jsonl"));
    // A file opened because none was open, or for a new day, is the base file whatever its
    // size; the size rule catches it from the next line on.
    if (sizeExceeded) {
        for (int part = 2; isFull(path); ++part)
            path = QDir(m_folder).filePath(base + QStringLiteral("_part%1.jsonl").arg(part));
    }

    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    m_fileSize = file->size();
    m_file = std::move(file);
    m_currentDay = today;
    m_totalSize = folderBytes();
    return true;
}

qint64 SyncTrace::folderBytes() const
{
    qint64 total = 0;
    for (const QFileInfo &entry : listFiles())
        total += entry.size();
    // The current file's buffered lines are not on the disk yet.
    if (m_file)
        total += std::max<qint64>(0, m_fileSize - QFileInfo(m_file->fileName()).size());
    return total;
}

void SyncTrace::keepUnderTotalCap(qint64 room)
{
    QFileInfoList files = listFiles();
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime am = a.lastModified();
        const QDateTime bm = b.lastModified();
        return am != bm ? am < bm : a.fileName() < b.fileName();
    });
    const QString current = m_file ? QFileInfo(m_file->fileName()).absoluteFilePath() : QString();
    qint64 total = folderBytes();
    for (const QFileInfo &entry : files) {
        if (total + room <= maxTotalBytes)
            break;
        if (entry.absoluteFilePath() == current)
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            total -= entry.size();
    }
    m_totalSize = folderBytes();
}

void SyncTrace::closeCurrent()
{
    if (m_file) {
        m_file->flush();
        m_file->close();
    }
    m_file.reset();
    m_fileSize = 0;
}

QString SyncTrace::baseName(const QDate &day) const
{
    return QStringLiteral("trace_%1_%2-%3-%4")
        .arg(devicePart(m_deviceId))
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

void SyncTrace::deleteOldFiles()
{
    try {
        const QDir dir(m_folder);
        if (!dir.exists())
            return;
        const qint64 limit = m_clock().addSecs(-retentionSeconds).toMSecs();
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &entry : entries) {
            if (entry.lastModified().toMSecsSinceEpoch() < limit)
                QFile::remove(entry.absoluteFilePath());
        }
    } catch (...) {
    }
}

QFileInfoList SyncTrace::listFiles() const
{
    return DebugFiles::listed(m_folder, QStringLiteral(".jsonl"));
}

void SyncTrace::flush()
{
    if (m_file)
        m_file->flush();
}

void SyncTrace::purge()
{
    closeCurrent();
    DebugFiles::purge(m_folder);
}
