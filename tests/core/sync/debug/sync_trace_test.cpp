/*
 * Checks SyncTrace, the writer of JSON-lines diagnostic files, by logging events under a
 * controlled clock and preference store and then reading the resulting files from disk. The
 * fixture owns a temporary folder, the preferences and the current moment; the trace reads the
 * last two when it needs them, so a test steers it by changing those members. Logged lines sit in
 * a buffer, so the reading helpers flush before they open a file. The tests cover the on/off
 * setting, exact line text, file naming, rollover by size and day, and clean-up by age and total
 * size. One last test checks the instance that the application scope hands out.
 */
#include "core/sync/debug/sync_trace.h"

#include "core/app_scope.h"
#include "core/storage/preferences.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

using json = nlohmann::ordered_json;

namespace {

const QString enabledKey = u"debug.sync_trace_enabled"_qs;

// Keeps preferences in a hash so that tests touch no real settings. Typed calls such as setBoolean
// come from the base class, and what they store is read back here as text.
class MemoryPreferences : public Preferences
{
public:
    // Makes string() throw while set, to imitate a store that cannot be read. The stored values
    // stay, so clearing it makes them readable again.
    bool failReads = false;

    std::optional<QString> string(const QString &key) const override
    {
        if (failReads)
            throw std::runtime_error("preferences unreadable");
        const auto it = m_values.find(key);
        return it == m_values.end() ? std::nullopt : std::optional<QString>(*it);
    }
    void setString(const QString &key, const QString &value) override { m_values[key] = value; }
    void remove(const QString &key) override { m_values.remove(key); }
    bool contains(const QString &key) const override { return m_values.contains(key); }

private:
    QHash<QString, QString> m_values;
};

// Builds a moment from wall-clock time in the machine's own time zone. Trace files are named by
// local date, so a test can expect a fixed name such as 2026-05-01 whatever zone it runs in.
DateTime local(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return DateTime::fromMSecs(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)).toMSecsSinceEpoch());
}

// A file of the given length made without writing its bytes.
void makeFile(const QString &path, qint64 size)
{
    // The trace makes its folder itself when it first writes, so a file prepared before that needs
    // its folders made here.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A fatal assertion leaves this helper only, not the calling test, which carries on with the
    // failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
}

void setModified(const QString &path, const DateTime &when)
{
    QFile f(path);
    // ReadWrite keeps the content. WriteOnly alone would truncate the file and lose the size that
    // makeFile gave it.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::fromMSecsSinceEpoch(when.toMSecs()), QFileDevice::FileModificationTime));
}

// Returns the lines without their newlines. A missing or empty file gives an empty list.
QList<QByteArray> rawLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    // Text that ends in a newline splits into one piece too many: "a\nb\n" gives "a", "b" and an
    // empty piece, which is dropped so that the count equals the number of lines written.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Shared setup for the tests. Member order matters: trace is built by makeTrace() from dir, prefs
// and now, so it is declared last, which also makes it the first to be destroyed.
class SyncTraceTest : public ::testing::Test
{
protected:
    std::unique_ptr<SyncTrace> makeTrace(const QString &documents)
    {
        // The clock captures the fixture and reads its moment at every call, so assigning to now
        // moves time for traces that already exist.
        return std::make_unique<SyncTrace>(prefs, documents, [this] { return now; });
    }

    void enable() { prefs.setBoolean(enabledKey, true); }
    // Stands for an application restart: the files on disk and the preferences remain, while what
    // the trace held in memory, such as its open file and the setting it had read, starts afresh.
    void restart() { trace = makeTrace(dir.path()); }

    QString folder() const { return QDir(dir.path()).filePath(u"sync_trace"_qs); }
    QString path(const QString &name) const { return QDir(folder()).filePath(name); }
    QStringList fileNames() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
    QList<QByteArray> lines(const QString &name)
    {
        // Without this flush the file could lack lines that are still in the buffer.
        trace->flush();
        return rawLines(path(name));
    }
    QList<json> objects(const QString &name)
    {
        QList<json> out;
        // A line that is not valid JSON makes parse throw, which fails the test. The ordered JSON
        // type keeps the members as they stand in the file.
        for (const QByteArray &line : lines(name))
            out.append(json::parse(line.toStdString()));
        return out;
    }

    // Logs an event with nothing but its name set, so that with a fixed context and moment its
    // line has a fixed length.
    void logEvent(const QString &event = u"push.enqueue"_qs)
    {
        SyncTraceEvent e;
        e.event = event;
        trace->log(std::move(e));
    }

    // The length of the line logEvent() writes at the fixture's moment, measured in a folder of
    // its own (tracing must be on).
    qint64 lineLength()
    {
        QTemporaryDir other;
        auto probe = makeTrace(other.path());
        // The device id and the null tenant are part of the line, so they must match the init()
        // call of the test that uses the length.
        probe->init(u"dev"_qs, std::nullopt);
        SyncTraceEvent e;
        e.event = u"push.enqueue"_qs;
        probe->log(std::move(e));
        probe->flush();
        const QFileInfoList files = probe->listFiles();
        // Returns -1 unless exactly one file was made, as happens with tracing off; the caller
        // checks for a positive length before calculating with it.
        return files.size() == 1 ? files.first().size() : -1;
    }

    QTemporaryDir dir;
    MemoryPreferences prefs;
    // A whole second, so the timestamp carries milliseconds but no microsecond digits.
    DateTime now = local(2026, 5, 1, 10, 20, 30);
    std::unique_ptr<SyncTrace> trace = makeTrace(dir.path());
};

TEST_F(SyncTraceTest, WritesNothingAndMakesNoFolderWhileOff)
{
    // The missing setting has to come first, because prefs lives through both passes and the
    // second one stores a value.
    for (const std::optional<QString> &setting : {std::optional<QString>(), std::optional<QString>(u"false"_qs)}) {
        SCOPED_TRACE(setting.value_or(u"missing"_qs).toStdString());
        if (setting)
            prefs.setString(enabledKey, *setting);
        restart();
        trace->init(u"dev"_qs, u"shop"_qs);
        logEvent();
        trace->flush();
        EXPECT_FALSE(QFileInfo::exists(folder()));
        EXPECT_TRUE(trace->listFiles().isEmpty());
    }
}

TEST_F(SyncTraceTest, SettingIsReadAgainOnlyWhenAsked)
{
    // This line makes the trace read the missing setting and remember it as off. Without it, the
    // line after enable() would be the first to read the setting and would be written.
    logEvent();
    enable();
    logEvent();
    EXPECT_FALSE(QFileInfo::exists(folder()));

    // Drops the remembered answer, so the next line sees the setting as on. The two earlier lines
    // are not kept for later: the file holds "second" alone.
    trace->refreshEnabled();
    logEvent(u"second"_qs);
    const QList<json> written = objects(u"trace_unknown_2026-05-01.jsonl"_qs);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0]["event"], "second");
}

// Unlike a setting that was read as off, a failed read is not remembered. The exception does not
// reach the caller of log() either; that line is simply lost.
TEST_F(SyncTraceTest, FailedSettingReadCountsAsOffAndIsRetriedAtTheNextLine)
{
    enable();
    prefs.failReads = true;
    logEvent(u"lost"_qs);
    EXPECT_FALSE(QFileInfo::exists(folder()));

    prefs.failReads = false;
    logEvent(u"kept"_qs);
    const QList<json> written = objects(u"trace_unknown_2026-05-01.jsonl"_qs);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0]["event"], "kept");
}

// Compares whole lines byte for byte, so key order, spacing and the treatment of missing values
// are all fixed here. A missing device, tenant or cycle is written as null, while other missing
// members have no key.
TEST_F(SyncTraceTest, LinesAreCompactWithKeysInOrderAndNullsForMissingContext)
{
    enable();
    // Adds 456 microseconds to 123 milliseconds, which must appear as .123456 in the first line.
    now = DateTime::fromMicros(
        QDateTime(QDate(2026, 5, 1), QTime(10, 20, 30, 123), QTimeZone::utc()).toMSecsSinceEpoch() * 1000 + 456);
    SyncTraceEvent bare;
    bare.event = u"cycle.start"_qs;
    trace->log(bare);

    // The first line has already opened a file under the name "unknown". init() changes the
    // context of later lines but not the open file, so both lines are read from there.
    trace->init(u"dev-1"_qs, u"shop"_qs);
    // Going through milliseconds drops the 456 microseconds, so the second line ends in .123Z.
    now = DateTime::fromMSecs(now.toMSecs());
    SyncTraceEvent full;
    full.event = u"push.fail"_qs;
    full.cycleId = u"c-1"_qs;
    full.entity = u"order"_qs;
    full.localId = u"L1"_qs;
    full.idempotencyKey = u"K1"_qs;
    full.httpStatus = 422;
    full.durationMs = 42;
    full.itemCount = 3;
    full.error = u"Ungültig"_qs;
    full.extra["operation"] = "create";
    full.extra["permanent"] = true;
    trace->log(full);

    // The empty extra object of the first line is left out, as is every member not given.
    const QList<QByteArray> written = lines(u"trace_unknown_2026-05-01.jsonl"_qs);
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].toStdString(), R"({"ts":"2026-05-01T10:20:30.123456Z","device_id":null,"tenant":null,)"
                                        R"("cycle_id":null,"event":"cycle.start"})");
    EXPECT_EQ(written[1].toStdString(),
              R"({"ts":"2026-05-01T10:20:30.123Z","device_id":"dev-1","tenant":"shop","cycle_id":"c-1",)"
              R"("event":"push.fail","entity":"order","local_id":"L1","idempotency_key":"K1","http_status":422,)"
              R"("duration_ms":42,"item_count":3,"error":"Ungültig","extra":{"operation":"create","permanent":true}})");
}

// Texts from the server and the database reach the line as they are: every one must come back
// unchanged from the JSON, written as the JSON library writes it.
TEST_F(SyncTraceTest, AnyTextIsWrittenAsValidJsonThatReadsBackTheSame)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case
    {
        const char *name;
        QString text;
        // Differs from text only where a surrogate has no partner: UTF-8 cannot encode it, so
        // U+FFFD takes its place. In the last case 0xD800 is replaced, while 0xD83D and 0xDE00
        // still join into one character.
        QString readBack;
    } cases[] = {
        {"quote and backslash", u"say \"hi\" \\ bye"_qs, u"say \"hi\" \\ bye"_qs},
        {"line breaks and tabs", u"a\nb\r\tc\bd\fe"_qs, u"a\nb\r\tc\bd\fe"_qs},
        {"other control characters", QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F),
         QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F)},
        {"Arabic", u"طلب رقم ٤٢"_qs, u"طلب رقم ٤٢"_qs},
        {"a pair of surrogates", u"ok "_qs + emoji, u"ok "_qs + emoji},
        {"a lone surrogate", u"x"_qs + QChar(0xD800) + u"y"_qs, u"x\uFFFDy"_qs},
        {"a low surrogate first", QString(QChar(0xDC00)) + u"y"_qs, u"\uFFFDy"_qs},
        {"a high surrogate last", u"x"_qs + QChar(0xDBFF), u"x\uFFFD"_qs},
        {"two high surrogates", u"x"_qs + QChar(0xD800) + QChar(0xD83D) + QChar(0xDE00), u"x\uFFFD"_qs + emoji},
    };
    enable();
    trace->init(u"dev"_qs, u"shop"_qs);
    for (const Case &c : cases) {
        SyncTraceEvent e;
        e.event = u"push.fail"_qs;
        e.entity = c.text;
        // The same text goes into two members, so both are checked for escaping. The texts are far
        // below the length at which errors are cut.
        e.error = c.text;
        trace->log(e);
    }
    const QList<QByteArray> written = lines(u"trace_dev_2026-05-01.jsonl"_qs);
    // Also guards the indexing below, and catches a line break written unescaped, which would
    // split one event into two lines.
    ASSERT_EQ(written.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < written.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        // With exceptions turned off, bad JSON gives a discarded value, so the failure can show
        // the offending line.
        const json line = json::parse(written[i].toStdString(), nullptr, false);
        ASSERT_FALSE(line.is_discarded()) << written[i].toStdString();
        EXPECT_EQ(QString::fromStdString(line["entity"].get<std::string>()), c.readBack);
        EXPECT_EQ(QString::fromStdString(line["error"].get<std::string>()), c.readBack);
        // Writing the parsed line again gives the same bytes only if spacing and escapes match the
        // library's. This relies on the ordered JSON type; the default one would sort the keys.
        EXPECT_EQ(written[i].toStdString(), line.dump()) << "compact, as the library writes it";
    }
}

// The caller's "extra" values come from replies and rows too: each member must reach the line
// exactly as the JSON library writes it, bad UTF-8 replaced, nested values and all.
TEST_F(SyncTraceTest, ExtraMembersAreWrittenAsTheJsonLibraryWritesThem)
{
    struct Case
    {
        const char *name;
        json extra;
    };
    // Strings with a NUL are given an explicit length, since a plain literal would end at the NUL.
    // In the longest case 70000 quotes double to 140000 characters once escaped.
    const Case cases[] = {
        {"plain text", {{"endpoint", "/order/store"}}},
        {"quotes and backslashes", {{"response_preview", R"({"a":"b\\c","d":[1,"e"]})"}}},
        {"control characters and DEL", {{"body", std::string("a\nb\r\tc\b\f\x01\x1f\x7f", 12)}}},
        {"a NUL inside", {{"body", std::string("a\0b", 3)}}},
        {"Arabic", {{"message", "تم الحفظ"}}},
        {"bytes that are not UTF-8", {{"body", "ok \xff\xfe end"}}},
        {"an encoded surrogate", {{"body", "x\xED\xA0\x80y"}}},
        {"a cut multibyte character", {{"body", "abc\xD8"}}},
        {"keys that need escapes", {{"k\"e\\y\n", 1}, {"مفتاح", 2}, {"\xff", 3}}},
        {"whole numbers",
         {{"zero", 0},
          {"minus", -42},
          {"least", std::numeric_limits<qint64>::min()},
          {"most", std::numeric_limits<qint64>::max()},
          {"unsigned most", std::numeric_limits<quint64>::max()}}},
        {"fractions", {{"half", 1.5}, {"seven", 7.0}, {"tiny", 1e-300}}},
        {"booleans and null", {{"yes", true}, {"no", false}, {"none", nullptr}}},
        {"nested",
         {{"outer", {{"inner", {{"deep", "\"x\""}}}, {"empty", json::object()}}},
          {"list", json::array({"a\"b", 1, json::object({{"k", "é"}}), json::array()})}}},
        {"an empty string", {{"body", ""}}},
        {"a text far longer than the buffer", {{"body", std::string(70000, '"') + "\x01"}}},
    };
    enable();
    for (const Case &c : cases) {
        SyncTraceEvent e;
        e.event = u"push.success"_qs;
        e.extra = c.extra;
        trace->log(e);
    }
    const QList<QByteArray> written = lines(u"trace_unknown_2026-05-01.jsonl"_qs);
    ASSERT_EQ(written.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < written.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string line = written[i].toStdString();
        const std::string key = R"(,"extra":)";
        const size_t at = line.find(key);
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_EQ(line.back(), '}');
        // "extra" is the last member, so its value runs from the end of the key to just before the
        // closing brace. For {"e":1,"extra":{"a":2}} that is 23 - 6 - 9 - 1 = 7 characters. The
        // expected text needs the replace handler, because the default one throws on bytes that
        // are not UTF-8.
        EXPECT_EQ(line.substr(at + key.size(), line.size() - at - key.size() - 1),
                  c.extra.dump(-1, ' ', false, json::error_handler_t::replace));
        EXPECT_FALSE(json::parse(line, nullptr, false).is_discarded()) << line;
    }
}

TEST_F(SyncTraceTest, TheTimeIsUtcToTheMillisecondWithMicrosecondsOnlyWhenThereAreAny)
{
    // Builds a UTC moment in microseconds: 40 ms and 1 µs add up to 40001 µs, written as .040001.
    const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms, int us) {
        return DateTime::fromMicros(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch() *
                                        1000 +
                                    us);
    };
    // Includes a leap day, a year's end and a moment half a second before the epoch, whose
    // negative count must still give 23:59:59.500 of the day before.
    const std::pair<DateTime, const char *> cases[] = {
        {utc(2026, 5, 1, 0, 0, 0, 0, 0), "2026-05-01T00:00:00.000Z"},
        {utc(2028, 2, 29, 23, 59, 59, 999, 999), "2028-02-29T23:59:59.999999Z"},
        {utc(2026, 12, 31, 9, 5, 7, 40, 1), "2026-12-31T09:05:07.040001Z"},
        {utc(2000, 3, 1, 12, 0, 0, 5, 0), "2000-03-01T12:00:00.005Z"},
        {utc(1969, 12, 31, 23, 59, 59, 500, 0), "1969-12-31T23:59:59.500Z"},
    };
    enable();
    for (const auto &[moment, text] : cases) {
        now = moment;
        logEvent();
    }
    // The moments fall on different days and so in different files, whose local dates depend on
    // the time zone. The listed files are therefore read instead of fixed names.
    QList<json> written;
    for (const QFileInfo &file : trace->listFiles()) {
        trace->flush();
        for (const QByteArray &line : rawLines(file.filePath()))
            written.append(json::parse(line.toStdString()));
    }
    std::vector<std::string> stamps;
    for (const json &line : written)
        stamps.push_back(line["ts"]);
    // Files are listed newest first, not in logging order, so both sides are sorted before they
    // are compared.
    std::sort(stamps.begin(), stamps.end());
    std::vector<std::string> expected;
    for (const auto &c : cases)
        expected.push_back(c.second);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stamps, expected);
}

// Length counts UTF-16 units. In the last case the emoji takes units 500 and 501, so a cut after
// 500 would leave half a pair; the cut moves back to 499 and the ellipsis follows.
TEST_F(SyncTraceTest, LongErrorsAreCutAfter500CharactersWithAnEllipsis)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case
    {
        const char *name;
        QString error;
        QString written;
    } cases[] = {
        {"exactly 500", QString(500, u'a'), QString(500, u'a')},
        {"501", QString(501, u'a'), QString(500, u'a') + u"\u2026"_qs},
        {"pair across the cut", QString(499, u'a') + emoji + u"b"_qs, QString(499, u'a') + u"\u2026"_qs},
    };
    enable();
    for (const Case &c : cases) {
        SyncTraceEvent e;
        e.event = QString::fromLatin1(c.name);
        e.error = c.error;
        trace->log(e);
    }
    const QList<json> written = objects(u"trace_unknown_2026-05-01.jsonl"_qs);
    ASSERT_EQ(written.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(QString::fromStdString(written[i]["error"].get<std::string>()), cases[i].written);
    }
}

// Characters other than ASCII letters, digits, "-" and "_" become one underscore apiece. "pc:é"
// turns into "pc__", and the separator before the date makes three underscores in a row.
TEST_F(SyncTraceTest, FileNameCarriesTheSanitisedDeviceAndTheLocalDate)
{
    struct Case
    {
        std::optional<QString> device;
        QString file;
    } cases[] = {
        {u"Dev 1/ab_c-D9"_qs, u"trace_Dev_1_ab_c-D9_2026-05-01.jsonl"_qs},
        {u"pc:é"_qs, u"trace_pc___2026-05-01.jsonl"_qs},
        {std::nullopt, u"trace_unknown_2026-05-01.jsonl"_qs},
    };
    enable();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // A new trace is needed for each device, because init() leaves an already open file in
        // use.
        restart();
        trace->init(c.device, std::nullopt);
        logEvent();
        EXPECT_EQ(lines(c.file).size(), 1);
    }
}

TEST_F(SyncTraceTest, InitKeepsTheOpenFileButLaterLinesCarryTheNewContext)
{
    enable();
    trace->init(u"dev"_qs, std::nullopt);
    logEvent(u"before"_qs);
    trace->init(u"other"_qs, u"shop2"_qs);
    logEvent(u"after"_qs);

    EXPECT_EQ(fileNames(), QStringList{u"trace_dev_2026-05-01.jsonl"_qs});
    const QList<json> written = objects(u"trace_dev_2026-05-01.jsonl"_qs);
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[1]["device_id"], "other");
    EXPECT_EQ(written[1]["tenant"], "shop2");
}

// The limit is tested against the size before a line is written, so a file can end up above it. At
// 5242879 bytes the second line still goes to the base file; at 5242880 it goes to the first part
// file below the limit.
TEST_F(SyncTraceTest, FileOfFiveMebibytesSendsTheNextLineToThePartFiles)
{
    const qint64 max = 5242880;
    enable();
    const qint64 lineSize = lineLength();
    ASSERT_GT(lineSize, 0);
    struct Case
    {
        const char *name;
        qint64 baseAfterFirstLine;
        std::optional<qint64> part2;
        QString secondLineIn;
    } cases[] = {
        {"exactly the limit", max, std::nullopt, u"trace_dev_2026-05-01_part2.jsonl"_qs},
        {"one byte less", max - 1, std::nullopt, u"trace_dev_2026-05-01.jsonl"_qs},
        {"part 2 full as well", max, max, u"trace_dev_2026-05-01_part3.jsonl"_qs},
        {"part 2 one byte short", max, max - 1, u"trace_dev_2026-05-01_part2.jsonl"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the files of the previous case, whose sizes would otherwise decide where this
        // case's lines go.
        trace->purge();
        // Leaves room for exactly one line, so the first logged line brings the base file to the
        // size the case asks for.
        makeFile(path(u"trace_dev_2026-05-01.jsonl"_qs), c.baseAfterFirstLine - lineSize);
        if (c.part2)
            makeFile(path(u"trace_dev_2026-05-01_part2.jsonl"_qs), *c.part2);
        restart();
        trace->init(u"dev"_qs, std::nullopt);
        logEvent();
        trace->flush();
        ASSERT_EQ(QFileInfo(path(u"trace_dev_2026-05-01.jsonl"_qs)).size(), c.baseAfterFirstLine);

        // Gives 0 for a part file that does not exist yet, so the same sum works for new and
        // prepared files.
        const qint64 before = QFileInfo(path(c.secondLineIn)).size();
        logEvent();
        trace->flush();
        EXPECT_EQ(QFileInfo(path(c.secondLineIn)).size(), before + lineSize);
    }
}

// The first line after opening goes to the day's base file whatever its size, here 5242890 bytes.
// The limit takes effect from the second line, which goes to part 2.
TEST_F(SyncTraceTest, AfterARestartOnAFullBaseFileTheFirstLineStillGoesThere)
{
    const qint64 max = 5242880;
    const QString base = u"trace_dev_2026-05-01.jsonl"_qs;
    enable();
    makeFile(path(base), max + 10);
    trace->init(u"dev"_qs, std::nullopt);
    logEvent(u"first"_qs);
    logEvent(u"second"_qs);
    trace->flush();

    EXPECT_GT(QFileInfo(path(base)).size(), max + 10);
    const QList<json> part = objects(u"trace_dev_2026-05-01_part2.jsonl"_qs);
    ASSERT_EQ(part.size(), 1);
    EXPECT_EQ(part[0]["event"], "second");
}

TEST_F(SyncTraceTest, FirstLineAfterMidnightGoesToTheNewDaysBaseFile)
{
    enable();
    trace->init(u"dev"_qs, std::nullopt);
    now = local(2026, 5, 1, 23, 59, 59, 900);
    logEvent(u"late"_qs);
    // Only 200 ms later, but on another local date. The third line shows that the trace then stays
    // with the new day's file.
    now = local(2026, 5, 2, 0, 0, 0, 100);
    logEvent(u"early"_qs);
    logEvent(u"later"_qs);

    EXPECT_EQ(objects(u"trace_dev_2026-05-01.jsonl"_qs).size(), 1);
    const QList<json> next = objects(u"trace_dev_2026-05-02.jsonl"_qs);
    ASSERT_EQ(next.size(), 2);
    EXPECT_EQ(next[0]["event"], "early");
}

TEST_F(SyncTraceTest, LinesStayInTheBufferUntilFlushed)
{
    enable();
    trace->init(u"dev"_qs, std::nullopt);
    logEvent(u"one"_qs);
    logEvent(u"two"_qs);
    // The size is 0 both for an empty file and for a missing one, so this shows only that no bytes
    // have been written yet.
    EXPECT_EQ(QFileInfo(path(u"trace_dev_2026-05-01.jsonl"_qs)).size(), 0);

    const QList<json> written = objects(u"trace_dev_2026-05-01.jsonl"_qs);
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0]["event"], "one");
    EXPECT_EQ(written[1]["event"], "two");
}

TEST_F(SyncTraceTest, PurgeDeletesTheFolderAndTheNextLineMakesItAgain)
{
    enable();
    trace->init(u"dev"_qs, std::nullopt);
    logEvent(u"old"_qs);
    // A file of another day, which the trace never opened, shows that purging reaches beyond the
    // current file.
    makeFile(path(u"trace_dev_2026-04-30.jsonl"_qs), 10);
    trace->purge();
    EXPECT_FALSE(QFileInfo::exists(folder()));

    logEvent(u"new"_qs);
    EXPECT_EQ(fileNames(), QStringList{u"trace_dev_2026-05-01.jsonl"_qs});
    const QList<json> written = objects(u"trace_dev_2026-05-01.jsonl"_qs);
    // One line means that "old", still in the buffer at the purge, was discarded and not carried
    // into the new file.
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0]["event"], "new");
}

// Age is judged by modification time, not by the date in the name. Any file directly in the folder
// counts, even notes.txt, but subfolders are left alone.
TEST_F(SyncTraceTest, InitDeletesFilesOlderThanThreeDaysOnlyWhileEnabled)
{
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        QDir(folder()).removeRecursively();
        // Three days are 259200 seconds: this moment lies one second beyond the limit and the next
        // one second within it.
        const DateTime old = now.addSecs(-259201);
        const DateTime recent = now.addSecs(-259199);
        for (const QString &name : {u"trace_a_2026-04-28.jsonl"_qs, u"notes.txt"_qs, u"sub/trace_b.jsonl"_qs}) {
            makeFile(path(name), 5);
            // Set after the file is made, since creating and resizing it stamp it with the real
            // time.
            setModified(path(name), old);
        }
        makeFile(path(u"trace_c_2026-04-28.jsonl"_qs), 5);
        setModified(path(u"trace_c_2026-04-28.jsonl"_qs), recent);

        prefs.setBoolean(enabledKey, enabled);
        // The same trace serves both passes, so init() has to read the setting again to notice
        // that it is now on.
        trace->init(u"dev"_qs, std::nullopt);

        const QStringList expected =
            enabled ? QStringList{u"trace_c_2026-04-28.jsonl"_qs}
                    : QStringList{u"notes.txt"_qs, u"trace_a_2026-04-28.jsonl"_qs, u"trace_c_2026-04-28.jsonl"_qs};
        EXPECT_EQ(fileNames(), expected);
        EXPECT_TRUE(QFileInfo::exists(path(u"sub/trace_b.jsonl"_qs)));
    }
}

TEST_F(SyncTraceTest, TheFolderStaysUnderItsTotalCapByDroppingTheOldestFiles)
{
    // 52428800 bytes, exactly ten files of 5242880, so any further line needs room to be made
    // first.
    const qint64 cap = 50 * 1024 * 1024;
    const qint64 fileSize = 5 * 1024 * 1024;
    enable();
    // Ten full files of recent hours: the folder is at its cap before the first line.
    QStringList older;
    for (int k = 0; k < 10; ++k) {
        const QString name = u"trace_other_2026-05-01_part%1.jsonl"_qs.arg(k + 2);
        makeFile(path(name), fileSize);
        // Runs from ten hours ago for the first file to one hour ago for the last. By name part10
        // sorts before part2, yet part2 is the oldest, so going by name would delete the wrong
        // file.
        setModified(path(name), now.addSecs(-3600 * (10 - k)));
        older << name;
    }
    trace->init(u"dev"_qs, std::nullopt);
    logEvent(u"first"_qs);
    logEvent(u"second"_qs);
    trace->flush();

    EXPECT_FALSE(QFileInfo::exists(path(older[0]))) << "the least recently written file goes";
    // Dropping one file frees 5242880 bytes, plenty for two short lines, so the other nine must
    // survive.
    for (qsizetype k = 1; k < older.size(); ++k)
        EXPECT_TRUE(QFileInfo::exists(path(older[k]))) << older[k].toStdString();
    const QList<json> written = objects(u"trace_dev_2026-05-01.jsonl"_qs);
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[1]["event"], "second");
    qint64 total = 0;
    for (const QFileInfo &file : trace->listFiles())
        total += file.size();
    EXPECT_LE(total, cap);
}

// The expected order is descending by name. "_" sorts after ".", which puts part 2 ahead of its
// base file. The files are created in a different order, so creation time would not give this
// result.
TEST_F(SyncTraceTest, ListFilesGivesTraceFilesNewestFirst)
{
    EXPECT_TRUE(trace->listFiles().isEmpty());
    for (const QString &name : {u"trace_d_2026-05-01.jsonl"_qs, u"trace_d_2026-05-02.jsonl"_qs,
                                u"trace_d_2026-05-01_part2.jsonl"_qs, u"notes.txt"_qs, u"trace_d.jsonl.bak"_qs})
        makeFile(path(name), 1);
    // A folder whose name ends in .jsonl must not be listed as a trace file.
    QDir().mkpath(path(u"folder.jsonl"_qs));

    QStringList names;
    for (const QFileInfo &f : trace->listFiles())
        names << f.fileName();
    EXPECT_EQ(names, (QStringList{u"trace_d_2026-05-02.jsonl"_qs, u"trace_d_2026-05-01_part2.jsonl"_qs,
                                  u"trace_d_2026-05-01.jsonl"_qs}));
}

TEST(SyncTraceScopeTest, ScopeKeepsOneTraceWritingIntoItsDataFolder)
{
    TestScope scope;
    SyncTrace &trace = scope.appScope().syncTrace();
    // Compares addresses: both calls must return the same object, since two traces would each have
    // their own buffer and open file.
    EXPECT_EQ(&trace, &scope.appScope().syncTrace());
    EXPECT_EQ(trace.folderPath(), QDir(scope.dataDir()).filePath(u"sync_trace"_qs));
}

} // namespace
