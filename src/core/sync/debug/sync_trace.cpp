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
#include <limits>
#include <type_traits>

using json = nlohmann::ordered_json;

namespace {

// The civil date of a day counted from 1970-01-01 (proleptic Gregorian).
void civilFromDays(qint64 days, int &year, unsigned &month, unsigned &day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = int(qint64(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

void appendDigits(std::string &out, qint64 value, int width)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < width);
    std::reverse(digits, digits + n);
    out.append(digits, size_t(n));
}

// UTC, milliseconds always, microseconds only when there are any: 2026-05-01T10:20:30.123Z or
// 2026-05-01T10:20:30.123456Z. Written by hand: it is on every line.
void appendTimestamp(std::string &out, const DateTime &now)
{
    constexpr qint64 perDay = 86400LL * 1000000;
    const qint64 micros = now.micros();
    qint64 days = micros / perDay;
    qint64 inDay = micros % perDay;
    if (inDay < 0) {
        inDay += perDay;
        --days;
    }
    int year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    appendDigits(out, year, 4);
    out += '-';
    appendDigits(out, month, 2);
    out += '-';
    appendDigits(out, day, 2);
    out += 'T';
    const qint64 seconds = inDay / 1000000;
    appendDigits(out, seconds / 3600, 2);
    out += ':';
    appendDigits(out, seconds / 60 % 60, 2);
    out += ':';
    appendDigits(out, seconds % 60, 2);
    out += '.';
    const qint64 fraction = inDay % 1000000;
    appendDigits(out, fraction / 1000, 3);
    if (fraction % 1000 != 0)
        appendDigits(out, fraction % 1000, 3);
    out += 'Z';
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

const char hexDigits[] = "0123456789abcdef";

// Writes the escape of an ASCII character when JSON needs one; false for a plain character.
inline bool putEscape(char *&p, char32_t c)
{
    switch (c) {
    case '"': *p++ = '\\'; *p++ = '"'; return true;
    case '\\': *p++ = '\\'; *p++ = '\\'; return true;
    case '\b': *p++ = '\\'; *p++ = 'b'; return true;
    case '\f': *p++ = '\\'; *p++ = 'f'; return true;
    case '\n': *p++ = '\\'; *p++ = 'n'; return true;
    case '\r': *p++ = '\\'; *p++ = 'r'; return true;
    case '\t': *p++ = '\\'; *p++ = 't'; return true;
    default:
        if (c >= 0x20)
            return false;
        *p++ = '\\';
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = hexDigits[c >> 4];
        *p++ = hexDigits[c & 0xF];
        return true;
    }
}

inline void putUtf8(char *&p, char32_t c)
{
    if (c < 0x800) {
        *p++ = char(0xC0 | (c >> 6));
        *p++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = char(0xE0 | (c >> 12));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    } else {
        *p++ = char(0xF0 | (c >> 18));
        *p++ = char(0x80 | ((c >> 12) & 0x3F));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    }
}

// A JSON string of the text, as the JSON library writes one: UTF-8, the quote, the backslash
// and control characters escaped, and a lone surrogate replaced, so the line stays valid. The
// room is made once (six bytes a unit at most) and cut back after.
template <class Unit> inline bool needsNoEscape(Unit c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// Whether every unit is printable ASCII that JSON takes as it is: the usual case, copied whole.
template <class Unit> bool allPlain(const Unit *units, size_t n)
{
    bool plain = true;
    for (size_t i = 0; i < n; ++i)
        plain &= needsNoEscape(static_cast<std::make_unsigned_t<Unit>>(units[i]));
    return plain;
}

void appendString(std::string &out, QStringView text)
{
    const size_t start = out.size();
    const qsizetype n = text.size();
    if (allPlain(text.utf16(), size_t(n))) {
        out.resize(start + size_t(n) + 2);
        char *p = out.data() + start;
        *p++ = '"';
        const char16_t *units = text.utf16();
        for (qsizetype i = 0; i < n; ++i)
            p[i] = char(units[i]);
        p[n] = '"';
        return;
    }
    out.resize(start + size_t(n) * 6 + 2);
    char *p = out.data() + start;
    *p++ = '"';
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = units[i];
        if (c < 0x80) {
            if (!putEscape(p, c))
                *p++ = char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            c = QChar::surrogateToUcs4(char16_t(c), units[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        putUtf8(p, c);
    }
    *p++ = '"';
    out.resize(size_t(p - out.data()));
}

// The caller's "extra" object. Strings of ASCII, whole numbers, booleans and null, which is
// nearly all of it, are written here; anything else is written by the JSON library, which
// also replaces text that is not valid UTF-8.
// Writes the text as a JSON string when it is all ASCII; false, writing nothing, otherwise.
bool appendAscii(std::string &out, const std::string &text)
{
    const char *data = text.data();
    const size_t n = text.size();
    if (!std::all_of(data, data + n, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    out += '"';
    // Runs that need no escape are copied whole.
    size_t run = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (needsNoEscape(c))
            continue;
        out.append(data + run, i - run);
        char escape[6];
        char *p = escape;
        putEscape(p, c);
        out.append(escape, size_t(p - escape));
        run = i + 1;
    }
    out.append(data + run, n - run);
    out += '"';
    return true;
}

void appendWhole(std::string &out, qint64 value)
{
    if (value < 0) {
        out += '-';
        // The magnitude of the smallest value does not fit: its digits are written as text.
        if (value == std::numeric_limits<qint64>::min()) {
            out += "9223372036854775808";
            return;
        }
        value = -value;
    }
    appendDigits(out, value, 1);
}

// The caller's "extra" object. ASCII strings, whole numbers, booleans and null, which is
// nearly all of it, are written here; anything else is written by the JSON library, which
// also replaces text that is not valid UTF-8.
void appendValue(std::string &out, const json &value)
{
    switch (value.type()) {
    case json::value_t::string:
        if (appendAscii(out, value.get_ref<const std::string &>()))
            return;
        break;
    case json::value_t::number_integer:
        appendWhole(out, value.get<qint64>());
        return;
    case json::value_t::number_unsigned:
        if (value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max())) {
            appendWhole(out, qint64(value.get<quint64>()));
            return;
        }
        break;
    case json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case json::value_t::null:
        out += "null";
        return;
    case json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            if (!appendAscii(out, it.key()))
                out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace);
            out += ':';
            appendValue(out, it.value());
        }
        out += '}';
        return;
    }
    default:
        break;
    }
    out += value.dump(-1, ' ', false, json::error_handler_t::replace);
}

void appendMember(std::string &out, const char *key)
{
    out += ",\"";
    out += key;
    out += "\":";
}

void appendText(std::string &out, const char *key, const std::optional<QString> &value)
{
    appendMember(out, key);
    if (value)
        appendString(out, *value);
    else
        out += "null";
}

void appendText(std::string &out, const char *key, QStringView value)
{
    appendMember(out, key);
    appendString(out, value);
}

void appendNumber(std::string &out, const char *key, qint64 value)
{
    appendMember(out, key);
    appendWhole(out, value);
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

SyncTrace::~SyncTrace()
{
    try {
        writePending();
    } catch (...) {
    }
}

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

void SyncTrace::log(const SyncTraceEvent &event)
{
    std::string &bytes = m_pending;
    size_t start = bytes.size();
    try {
        if (!isEnabled())
            return;
        const DateTime now = m_clock();
        if (!chooseFile(now))
            return;

        // Written by hand in the key order of the line, straight after the lines still waiting
        // for the file; only unusual members of "extra" go through the JSON library.
        start = bytes.size();
        bytes += "{\"ts\":\"";
        appendTimestamp(bytes, now);
        bytes += '"';
        appendText(bytes, "device_id", m_deviceId);
        appendText(bytes, "tenant", m_tenant);
        appendText(bytes, "cycle_id", event.cycleId);
        appendText(bytes, "event", QStringView(event.event));
        if (event.entity)
            appendText(bytes, "entity", QStringView(*event.entity));
        if (event.localId)
            appendText(bytes, "local_id", QStringView(*event.localId));
        if (event.idempotencyKey)
            appendText(bytes, "idempotency_key", QStringView(*event.idempotencyKey));
        if (event.httpStatus)
            appendNumber(bytes, "http_status", *event.httpStatus);
        if (event.durationMs)
            appendNumber(bytes, "duration_ms", *event.durationMs);
        if (event.itemCount)
            appendNumber(bytes, "item_count", *event.itemCount);
        if (event.error)
            appendText(bytes, "error", QStringView(cutError(*event.error)));
        if (event.extra.is_object() && !event.extra.empty()) {
            appendMember(bytes, "extra");
            appendValue(bytes, event.extra);
        }
        bytes += "}\n";
        const qint64 length = qint64(bytes.size() - start);
        if (m_totalSize + length > maxTotalBytes) {
            keepUnderTotalCap(length);
            // Files that cannot be deleted make room for nothing: the line is dropped instead.
            if (m_totalSize + length > maxTotalBytes) {
                bytes.resize(start);
                return;
            }
        }
        m_fileSize += length;
        m_totalSize += length;
        if (bytes.size() >= pendingBytes)
            writePending();
    } catch (...) {
        // The line is lost; tracing never disturbs its writers.
        if (bytes.size() > start)
            bytes.resize(start);
    }
}

void SyncTrace::writePending()
{
    if (m_file && !m_pending.empty())
        m_file->write(m_pending.data(), qint64(m_pending.size()));
    m_pending.clear();
}

bool SyncTrace::chooseFile(const DateTime &now)
{
    const bool sizeExceeded = m_file && m_fileSize >= maxFileBytes;
    if (m_file && !sizeExceeded && now.toMSecs() < m_nextDayMs)
        return true;
    const QDate today = localDay(now);
    const bool dayChanged = !m_currentDay || *m_currentDay < today;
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
    // The lines wait in the trace's own buffer: the file writes them through in large pieces.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    m_fileSize = file->size();
    m_file = std::move(file);
    m_currentDay = today;
    m_nextDayMs = QDateTime(today.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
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
        writePending();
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
    if (m_file) {
        writePending();
        m_file->flush();
    }
}

void SyncTrace::purge()
{
    closeCurrent();
    DebugFiles::purge(m_folder);
}
