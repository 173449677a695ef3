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
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// The line is written through a plain pointer: each step first makes room for the most it can
// take, then writes without a check per byte. Only used() bytes of the buffer count; the rest
// is room kept for the next lines.
class LineWriter
{
public:
    LineWriter(std::string &buffer, size_t used) : m_buffer(buffer), m_used(used) {}

    // At least n bytes to write into; what is written counts once done() is given its end.
    char *room(size_t n)
    {
        if (m_used + n > m_buffer.size())
            m_buffer.resize(std::max(m_buffer.size() * 2, m_used + n));
        return m_buffer.data() + m_used;
    }
    void done(char *end) { m_used = size_t(end - m_buffer.data()); }
    size_t used() const { return m_used; }

    void append(std::string_view text)
    {
        char *p = room(text.size());
        std::memcpy(p, text.data(), text.size());
        done(p + text.size());
    }

private:
    std::string &m_buffer;
    size_t m_used;
};

template <size_t N> inline char *putLiteral(char *p, const char (&text)[N])
{
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

// Exactly `width` digits of a value that has no more.
inline char *putFixed(char *p, unsigned value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

inline char *putUnsigned(char *p, quint64 value)
{
    char digits[20];
    int n = 20;
    do {
        digits[--n] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    std::memcpy(p, digits + n, size_t(20 - n));
    return p + (20 - n);
}

constexpr size_t wholeBytes = 21;

inline char *putWhole(char *p, qint64 value)
{
    if (value >= 0)
        return putUnsigned(p, quint64(value));
    *p++ = '-';
    // Negated as unsigned, so the smallest value keeps its magnitude.
    return putUnsigned(p, 0 - quint64(value));
}

// 2026-05-01T10:20:30.123456Z at most.
constexpr size_t timestampBytes = 32;

// UTC, milliseconds always, microseconds only when there are any: 2026-05-01T10:20:30.123Z or
// 2026-05-01T10:20:30.123456Z. Written by hand: it is on every line.
char *putTimestamp(char *p, const DateTime &now)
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
    p = year >= 0 && year <= 9999 ? putFixed(p, unsigned(year), 4) : putWhole(p, year);
    *p++ = '-';
    p = putFixed(p, month, 2);
    *p++ = '-';
    p = putFixed(p, day, 2);
    *p++ = 'T';
    const unsigned seconds = unsigned(inDay / 1000000);
    p = putFixed(p, seconds / 3600, 2);
    *p++ = ':';
    p = putFixed(p, seconds / 60 % 60, 2);
    *p++ = ':';
    p = putFixed(p, seconds % 60, 2);
    *p++ = '.';
    const unsigned fraction = unsigned(inDay % 1000000);
    p = putFixed(p, fraction / 1000, 3);
    if (fraction % 1000 != 0)
        p = putFixed(p, fraction % 1000, 3);
    *p++ = 'Z';
    return p;
}

const char hexDigits[] = "0123456789abcdef";

// For each ASCII character, what follows the backslash of its JSON escape ('u' for the \u00XX
// form), or 0 for a character written as it is. DEL stays as it is, as the JSON library
// writes it.
constexpr std::array<char, 128> jsonEscapes = [] {
    std::array<char, 128> table{};
    for (size_t c = 0; c < 0x20; ++c)
        table[c] = 'u';
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

// The most one character can take in a JSON string: a control character's \u00XX.
constexpr size_t maxEscapeBytes = 6;

// An ASCII character as JSON takes it. Quotes, backslashes and the named control characters are
// escaped without a branch, as a reply preview is full of quotes; only the rare \u00XX form
// takes one. Writes up to two bytes past the end it returns.
inline char *putEscaped(char *p, unsigned char c)
{
    const char escape = jsonEscapes[c];
    if (escape == 'u') [[unlikely]] {
        *p++ = '\\';
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = hexDigits[c >> 4];
        *p++ = hexDigits[c & 0xF];
        return p;
    }
    const bool escaped = escape != 0;
    p[0] = escaped ? '\\' : char(c);
    p[1] = escape;
    return p + 1 + int(escaped);
}

inline char *putUtf8(char *p, char32_t c)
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
    return p;
}

// Whether a unit is printable ASCII that JSON takes as it is, as a mask bit: written with
// arithmetic only, so loops over many units are checked many a step.
template <class Unit> inline Unit escapeBit(Unit c)
{
    return Unit(Unit(Unit(c - 0x20) > 0x5F) | Unit(c == '"') | Unit(c == '\\'));
}

inline size_t roomFor(QStringView text)
{
    return size_t(text.size()) * maxEscapeBytes + 2;
}

// The inside of a JSON string of the text, as the JSON library writes one: UTF-8, the quote,
// the backslash and control characters escaped, and a lone surrogate replaced, so the line
// stays valid.
char *putStringBody(char *p, QStringView text)
{
    const char16_t *units = text.utf16();
    const size_t n = size_t(text.size());
    // Printable ASCII, the usual case, is copied and checked in one pass; anything else is
    // written again unit by unit over what was copied.
    std::uint16_t escapes = 0;
    for (size_t i = 0; i < n; ++i) {
        escapes |= escapeBit(std::uint16_t(units[i]));
        p[i] = char(units[i]);
    }
    if (escapes == 0)
        return p + n;
    for (size_t i = 0; i < n; ++i) {
        char32_t c = units[i];
        if (c < 0x80) {
            p = putEscaped(p, static_cast<unsigned char>(c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            c = QChar::surrogateToUcs4(char16_t(c), units[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        p = putUtf8(p, c);
    }
    return p;
}

inline char *putString(char *p, QStringView text)
{
    *p++ = '"';
    p = putStringBody(p, text);
    *p++ = '"';
    return p;
}

inline char *putText(char *p, const std::optional<QString> &value)
{
    return value ? putString(p, *value) : putLiteral(p, "null");
}

// Long error texts keep their first characters and end in an ellipsis; a character made of two
// UTF-16 units is never split, so the line stays valid UTF-8.
char *putError(char *p, QStringView error)
{
    if (error.size() <= SyncTrace::maxErrorLength)
        return putString(p, error);
    qsizetype keep = SyncTrace::maxErrorLength;
    if (error.at(keep - 1).isHighSurrogate())
        --keep;
    *p++ = '"';
    p = putStringBody(p, error.left(keep));
    return putLiteral(p, "\xE2\x80\xA6\"");
}

// Writes the bytes as a JSON string when they are all ASCII; null, writing nothing, otherwise
// (the JSON library then writes them, replacing what is not valid UTF-8). Needs room for
// maxEscapeBytes a byte and the quotes.
char *putAscii(char *p, std::string_view text)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    std::uint8_t high = 0;
    std::uint8_t escapes = 0;
    for (size_t i = 0; i < n; ++i) {
        high |= bytes[i];
        escapes |= escapeBit(std::uint8_t(bytes[i]));
    }
    if (high & 0x80)
        return nullptr;
    *p++ = '"';
    if (escapes == 0) {
        std::memcpy(p, bytes, n);
        p += n;
    } else {
        for (size_t i = 0; i < n; ++i)
            p = putEscaped(p, bytes[i]);
    }
    *p++ = '"';
    return p;
}

void putLibrary(LineWriter &out, const json &value)
{
    out.append(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The caller's "extra" object. ASCII strings, whole numbers, booleans, null and objects of
// them, which is nearly all of it, are written here; anything else is written by the JSON
// library.
void putValue(LineWriter &out, const json &value)
{
    switch (value.type()) {
    case json::value_t::string: {
        const std::string &text = value.get_ref<const std::string &>();
        if (char *end = putAscii(out.room(text.size() * maxEscapeBytes + 2), text)) {
            out.done(end);
            return;
        }
        break;
    }
    case json::value_t::number_integer:
        out.done(putWhole(out.room(wholeBytes), *value.get_ptr<const json::number_integer_t *>()));
        return;
    case json::value_t::number_unsigned:
        out.done(putUnsigned(out.room(wholeBytes), *value.get_ptr<const json::number_unsigned_t *>()));
        return;
    case json::value_t::boolean:
        out.append(*value.get_ptr<const json::boolean_t *>() ? "true" : "false");
        return;
    case json::value_t::null:
        out.append("null");
        return;
    case json::value_t::object: {
        char separator = '{';
        for (const auto &[key, member] : value.get_ref<const json::object_t &>()) {
            char *p = out.room(key.size() * maxEscapeBytes + 4);
            *p++ = separator;
            separator = ',';
            char *end = putAscii(p, key);
            if (!end) {
                out.done(p);
                putLibrary(out, json(key));
                end = out.room(1);
            }
            *end++ = ':';
            out.done(end);
            putValue(out, member);
        }
        char *p = out.room(2);
        if (separator == '{')
            *p++ = '{';
        *p++ = '}';
        out.done(p);
        return;
    }
    default:
        break;
    }
    putLibrary(out, value);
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
    try {
        if (!isEnabled())
            return;
        const DateTime now = m_clock();
        if (!chooseFile(now))
            return;

        // Written by hand in the key order of the line, straight after the lines still waiting
        // for the file; only unusual members of "extra" go through the JSON library. The line
        // counts only once it is whole: a failure part way leaves the buffer as it was.
        const size_t start = m_pendingSize;
        LineWriter out(m_pending, start);
        const auto textRoom = [](const std::optional<QString> &text) { return text ? roomFor(*text) : 4; };
        const size_t room =
            256 + timestampBytes + textRoom(m_deviceId) + textRoom(m_tenant) + textRoom(event.cycleId) +
            roomFor(event.event) + textRoom(event.entity) + textRoom(event.localId) + textRoom(event.idempotencyKey) +
            (event.error ? size_t(std::min<qsizetype>(event.error->size(), maxErrorLength + 1)) * maxEscapeBytes + 2
                         : 0);
        char *p = out.room(room);
        p = putLiteral(p, "{\"ts\":\"");
        p = putTimestamp(p, now);
        p = putLiteral(p, "\",\"device_id\":");
        p = putText(p, m_deviceId);
        p = putLiteral(p, ",\"tenant\":");
        p = putText(p, m_tenant);
        p = putLiteral(p, ",\"cycle_id\":");
        p = putText(p, event.cycleId);
        p = putLiteral(p, ",\"event\":");
        p = putString(p, event.event);
        if (event.entity)
            p = putString(putLiteral(p, ",\"entity\":"), *event.entity);
        if (event.localId)
            p = putString(putLiteral(p, ",\"local_id\":"), *event.localId);
        if (event.idempotencyKey)
            p = putString(putLiteral(p, ",\"idempotency_key\":"), *event.idempotencyKey);
        if (event.httpStatus)
            p = putWhole(putLiteral(p, ",\"http_status\":"), *event.httpStatus);
        if (event.durationMs)
            p = putWhole(putLiteral(p, ",\"duration_ms\":"), *event.durationMs);
        if (event.itemCount)
            p = putWhole(putLiteral(p, ",\"item_count\":"), *event.itemCount);
        if (event.error)
            p = putError(putLiteral(p, ",\"error\":"), *event.error);
        out.done(p);
        if (event.extra.is_object() && !event.extra.empty()) {
            out.append(",\"extra\":");
            putValue(out, event.extra);
        }
        out.append("}\n");
        const qint64 length = qint64(out.used() - start);
        if (m_totalSize + length > maxTotalBytes) {
            keepUnderTotalCap(length);
            // Files that cannot be deleted make room for nothing: the line is dropped instead.
            if (m_totalSize + length > maxTotalBytes)
                return;
        }
        m_pendingSize = out.used();
        m_fileSize += length;
        m_totalSize += length;
        if (m_pendingSize >= pendingBytes)
            writePending();
    } catch (...) {
        // The line is lost; tracing never disturbs its writers.
    }
}

void SyncTrace::writePending()
{
    if (m_file && m_pendingSize > 0)
        m_file->write(m_pending.data(), qint64(m_pendingSize));
    m_pendingSize = 0;
    // A line far longer than usual made the room grow; it is not kept for the lines after.
    if (m_pending.size() > 4 * pendingBytes)
        std::string().swap(m_pending);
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
