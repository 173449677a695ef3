#include "core/sync/debug/sync_snapshot.h"

#include "core/api/http_client.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/db/sql_value_json.h"
#include "core/db/table_info.h"
#include "core/sync/debug/debug_files.h"
#include "core/sync/debug/sync_snapshot_rows.h"
#include "core/utils/canonical_text.h"
#include "core/utils/current_error.h"
#include "core/utils/json_text.h"

#include <QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <memory>

using json = nlohmann::ordered_json;
using SnapshotRows::Diff;
using SnapshotRows::Digest;

namespace {

constexpr const char *toolVersion = "v4-2026-04-19";
constexpr const char *localSource = "local_sqlite";
constexpr const char *serverSource = "unified_pull_full";
constexpr int samplesPerEntity = 5;

struct Schema
{
    bool exists = false;
    QStringList allColumns;
    QStringList hashedColumns;
    QStringList excludedColumns;
    bool hasServerId = false;
};

struct ServerEntity
{
    std::optional<QString> cursor;
    bool finished = false;
    // Finished on a page that still said there was more: what lies past it was never asked for.
    bool cutShort = false;
    QSet<QString> seen;
    std::vector<json> items;
    qint64 passes = 0;
    qint64 total = 0;
};

struct ServerSnapshot
{
    std::vector<Digest> digests;
    std::vector<ServerEntity> entities;
    qint64 passesUsed = 0;
};

// Everything one run knows; shared with the pool threads that hash and write.
struct Run
{
    QDateTime at;
    QString deviceId;
    std::optional<QString> tenant;
    std::vector<Schema> schemas;
    std::vector<Digest> local;
    // The row each local key came from, kept only when a difference will need its samples.
    std::vector<QHash<QString, qint64>> localRows;
    std::optional<ServerSnapshot> server;
    std::vector<Diff> diffs;
};

// Runs fn on a pool thread; what it throws reaches the awaiter.
QCoro::Task<void> onPool(std::function<void()> fn)
{
    auto promise = std::make_shared<QPromise<void>>();
    const QFuture<void> done = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, fn = std::move(fn)] {
        try {
            fn();
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_await done;
}

// A run holds every key and hash of the device: freeing them is work the interface thread is
// spared.
void dropOnPool(std::shared_ptr<Run> run)
{
    QThreadPool::globalInstance()->start([run = std::move(run)]() mutable { run.reset(); });
}

// The stamp of a file name: the moment in UTC as 20260419_103005.
QString stampOf(const QDateTime &at)
{
    return at.toUTC().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString devicePartOf(const QString &deviceId)
{
    QString part = deviceId;
    for (QChar &c : part) {
        const char16_t u = c.unicode();
        const bool plain =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!plain)
            c = u'_';
    }
    return part;
}

QString isoOf(const QDateTime &at)
{
    return CanonicalText::isoUtc(at.toMSecsSinceEpoch() * 1000);
}

// --- Writing indented JSON, the large maps and lists streamed rather than built as values.

void newline(std::string &out, std::size_t depth)
{
    out += '\n';
    out.append(depth * 2, ' ');
}

void appendString(std::string &out, const QString &text)
{
    bool plain = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x7f || u == '"' || u == '\\') {
            plain = false;
            break;
        }
    }
    if (plain) {
        out += '"';
        out += text.toStdString();
        out += '"';
    } else {
        out += json(text.toStdString()).dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

// A small value at this depth, as an indentation of two spaces a level writes it.
void appendValue(std::string &out, const json &value, std::size_t depth)
{
    const std::string text = value.dump(2, ' ', false, json::error_handler_t::replace);
    std::string pad(depth * 2 + 1, ' ');
    pad[0] = '\n';
    std::size_t from = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
        out.append(text, from, nl - from);
        out += pad;
        from = nl + 1;
    }
    out.append(text, from, std::string::npos);
}

// Indented JSON written as it goes, so the large maps and lists are never built as values.
class JsonStream
{
public:
    // A stream whose text is a value nested this deep in a file written by another.
    explicit JsonStream(std::size_t baseDepth = 0) : m_base(baseDepth) {}

    std::string text;

    // A value rendered apart, at this stream's depth.
    void raw(const std::string &rendered) { text += rendered; }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // Starts a member of the open object; its value follows.
    void key(const QString &name)
    {
        next();
        appendString(text, name);
        text += ": ";
    }
    void key(const char *name) { key(QString::fromLatin1(name)); }
    // A small value, after its key or as an element of the open array.
    void value(const json &v) { appendValue(text, v, depth()); }
    void string(const QString &s) { appendString(text, s); }
    void element() { next(); }

    void member(const char *name, const json &v)
    {
        key(name);
        value(v);
    }
    void keys(const char *name, const QStringList &list)
    {
        key(name);
        beginArray();
        for (const QString &item : list) {
            element();
            string(item);
        }
        endArray();
    }

private:
    void open(char c)
    {
        text += c;
        m_empty.push_back(true);
    }
    void close(char c)
    {
        const bool empty = m_empty.back();
        m_empty.pop_back();
        if (!empty)
            newline(text, depth());
        text += c;
    }
    void next()
    {
        if (!m_empty.back())
            text += ',';
        m_empty.back() = false;
        newline(text, depth());
    }
    std::size_t depth() const { return m_base + m_empty.size(); }

    std::size_t m_base;
    std::vector<bool> m_empty;
};

void writeDigest(JsonStream &out, const Digest &digest)
{
    out.beginObject();
    out.member("count", digest.count());
    if (digest.error)
        out.member("error", digest.error->toStdString());
    out.key("row_hashes");
    out.beginObject();
    for (const auto &[key, hash] : digest.rows) {
        out.key(key);
        out.string(hash);
    }
    out.endObject();
    out.endObject();
}

std::string digestText(const Digest &digest)
{
    JsonStream out(2);
    writeDigest(out, digest);
    return std::move(out.text);
}

void writeHeader(JsonStream &out, const Run &run)
{
    out.member("tool_version", toolVersion);
    out.member("generated_at", isoOf(run.at).toStdString());
    out.member("device_id", run.deviceId.toStdString());
    out.member("tenant", run.tenant ? json(run.tenant->toStdString()) : json());
}

json textList(const QStringList &texts)
{
    json list = json::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

void writeDigests(JsonStream &out, const std::vector<Digest> &digests)
{
    out.key("entities");
    out.beginObject();
    const auto &entities = SnapshotRows::entities();
    for (std::size_t n = 0; n < entities.size(); ++n) {
        out.key(entities[n].key);
        writeDigest(out, digests[n]);
    }
    out.endObject();
}

// The digests come rendered, each as a member of "entities".
std::string localFileText(const Run &run, const std::vector<std::string> &digestTexts)
{
    JsonStream out;
    out.beginObject();
    writeHeader(out, run);
    out.member("source", localSource);
    json discovery = json::object();
    const auto &entities = SnapshotRows::entities();
    for (std::size_t n = 0; n < entities.size(); ++n) {
        const Schema &s = run.schemas[n];
        discovery[entities[n].key] = {{"all_columns", textList(s.allColumns)},
                                      {"hashed_columns", textList(s.hashedColumns)},
                                      {"excluded_fk_columns", textList(s.excludedColumns)},
                                      {"exists", s.exists}};
    }
    out.member("schema_discovery", discovery);
    out.key("entities");
    out.beginObject();
    for (std::size_t n = 0; n < entities.size(); ++n) {
        out.key(entities[n].key);
        out.raw(digestTexts[n]);
    }
    out.endObject();
    out.endObject();
    return std::move(out.text);
}

std::string serverFileText(const Run &run)
{
    JsonStream out;
    out.beginObject();
    writeHeader(out, run);
    out.member("source", serverSource);
    writeDigests(out, run.server->digests);
    out.endObject();
    return std::move(out.text);
}

void writeDiff(JsonStream &out, const Diff &diff)
{
    out.beginObject();
    out.member("local_count", diff.localCount);
    out.member("server_count", diff.serverCount);
    out.keys("only_local", diff.onlyLocal);
    out.keys("only_server", diff.onlyServer);
    out.keys("hash_mismatch", diff.hashMismatch);
    if (diff.localError)
        out.member("local_error", diff.localError->toStdString());
    if (diff.serverError)
        out.member("server_error", diff.serverError->toStdString());
    if (!diff.samples.empty())
        out.member("sample_mismatches", diff.samples);
    out.endObject();
}

std::string diffFileText(const Run &run)
{
    const auto &entities = SnapshotRows::entities();
    qint64 localRows = 0, serverRows = 0, drifting = 0;
    for (const Diff &diff : run.diffs) {
        localRows += diff.localCount;
        serverRows += diff.serverCount;
        drifting += diff.hasDrift() ? 1 : 0;
    }
    json perEntity = json::object();
    json incomplete = json::array();
    for (std::size_t n = 0; n < entities.size(); ++n) {
        const ServerEntity &e = run.server->entities[n];
        perEntity[entities[n].key] = {{"passes", e.passes}, {"total", e.total}};
        if (!e.finished || e.cutShort)
            incomplete.push_back(entities[n].key);
    }
    JsonStream out;
    out.beginObject();
    writeHeader(out, run);
    out.member(
        "summary",
        json{{"total_local_rows", localRows}, {"total_server_rows", serverRows}, {"entities_with_drift", drifting}});
    out.member("server_fetch_stats", json{{"passes_used", run.server->passesUsed},
                                          {"per_entity", std::move(perEntity)},
                                          {"incomplete", std::move(incomplete)}});
    out.key("entities");
    out.beginObject();
    for (std::size_t n = 0; n < entities.size(); ++n) {
        out.key(entities[n].key);
        writeDiff(out, run.diffs[n]);
    }
    out.endObject();
    out.endObject();
    return std::move(out.text);
}

// Replaces any file of the name; throws when it cannot be written whole.
void writeFile(const QString &path, const std::string &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

// --- The local side, on the database worker.

Schema discoverSchema(SqlConnection &conn, const SnapshotRows::Entity &entity)
{
    Schema schema;
    try {
        const QString table = checkedIdentifier(QString::fromLatin1(entity.table));
        for (const SqlRow &row : conn.select(u"PRAGMA table_info("_qs + table + u')'))
            schema.allColumns.append(row.contains(u"name") ? row.text(u"name") : QString());
        schema.exists = !schema.allColumns.isEmpty();
        schema.hasServerId = schema.allColumns.contains(u"server_id"_qs);
        if (!schema.hasServerId)
            return schema;
        for (const char *candidate : entity.columns) {
            const QString column = QString::fromLatin1(candidate);
            if (!schema.allColumns.contains(column))
                continue;
            (SnapshotRows::isForeignKeyColumn(column) ? schema.excludedColumns : schema.hashedColumns).append(column);
        }
    } catch (...) {
        schema = Schema{};
    }
    return schema;
}

QString selectOf(const SnapshotRows::Entity &entity, const Schema &schema, const QString &where)
{
    QStringList columns{u"rowid"_qs, checkedIdentifier(u"server_id"_qs)};
    for (const QString &column : schema.hashedColumns)
        columns.append(checkedIdentifier(column));
    return u"SELECT "_qs + columns.join(u", "_qs) + u" FROM "_qs +
           checkedIdentifier(QString::fromLatin1(entity.table)) + u" WHERE "_qs + where;
}

// A run of one table's rows, read on the database worker and fingerprinted on the pool.
struct RowChunk
{
    // Each row's values one after another: its rowid, its server id, then its hashed columns.
    std::vector<SqlValue> values;
    // The rows with a server id, in read order.
    std::vector<std::pair<QString, QString>> hashes;
    std::vector<qint64> rowids;
    QFuture<void> hashed;
};

// What the database worker hands on: the rows' chunks, still being hashed, or what went wrong.
struct TableRead
{
    std::optional<QString> error;
    std::vector<std::shared_ptr<RowChunk>> chunks;
};

void hashChunk(RowChunk &chunk, const QStringList &columns, bool keepRows)
{
    const std::size_t width = std::size_t(columns.size()) + 2;
    const std::span<const SqlValue> all(chunk.values);
    chunk.hashes.reserve(all.size() / width);
    for (std::size_t at = 0; at + width <= all.size(); at += width) {
        const std::span<const SqlValue> row = all.subspan(at, width);
        QString key = CanonicalText::of(row[1], QString());
        if (key.isEmpty())
            continue;
        chunk.hashes.emplace_back(std::move(key), SnapshotRows::localRowHash(row.subspan(2), columns));
        if (keepRows)
            chunk.rowids.push_back(std::get_if<qint64>(&row[0]) ? std::get<qint64>(row[0]) : 0);
    }
    // Given back now, not with the table's digest: a cleared vector would keep its room.
    std::vector<SqlValue>().swap(chunk.values);
}

// Hands a table's rows to the pool a chunk at a time while the worker reads on. Canonical texts
// and SHA-256 cost several times the read itself; done on the one database worker they would
// hold it, and the snapshot, for that long. Only so many chunks are out at once: a table the
// pool cannot hash as fast as it is read never sits in memory whole, and the worker and the
// interface thread keep a core each, or the interface would wait for one behind the hashing.
class ChunkedHashing
{
public:
    static constexpr std::size_t rowsPerChunk = 2048;
    // Hashing a chunk costs about one and a half times reading it: a few threads keep up with the
    // worker, and more would only take cores from everything else.
    static constexpr int maxOut = 4;

    ChunkedHashing(QStringList columns, bool keepRows)
        : m_columns(std::move(columns)), m_keepRows(keepRows),
          m_slots(
              std::make_shared<QSemaphore>(std::clamp(QThreadPool::globalInstance()->maxThreadCount() - 2, 1, maxOut)))
    {
    }

    void add(const SqlRow &row)
    {
        if (!m_current) {
            m_current = std::make_shared<RowChunk>();
            m_current->values.reserve(rowsPerChunk * (std::size_t(m_columns.size()) + 2));
        }
        const std::vector<SqlValue> &values = row.values();
        m_current->values.insert(m_current->values.end(), values.begin(), values.end());
        if (++m_rows == rowsPerChunk)
            submit();
    }

    std::vector<std::shared_ptr<RowChunk>> finish()
    {
        submit();
        return std::move(m_chunks);
    }

private:
    void submit()
    {
        m_rows = 0;
        if (!m_current)
            return;
        std::shared_ptr<RowChunk> chunk = std::move(m_current);
        m_slots->acquire();
        auto promise = std::make_shared<QPromise<void>>();
        chunk->hashed = promise->future();
        promise->start();
        m_chunks.push_back(chunk);
        QThreadPool::globalInstance()->start(
            [chunk, promise, room = m_slots, columns = m_columns, keepRows = m_keepRows] {
                try {
                    hashChunk(*chunk, columns, keepRows);
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
                room->release();
            });
    }

    QStringList m_columns;
    bool m_keepRows;
    std::shared_ptr<QSemaphore> m_slots;
    std::shared_ptr<RowChunk> m_current;
    std::size_t m_rows = 0;
    std::vector<std::shared_ptr<RowChunk>> m_chunks;
};

TableRead readTable(SqlConnection &conn, const SnapshotRows::Entity &entity, const Schema &schema, bool keepRows)
{
    TableRead read;
    if (!schema.exists) {
        read.error = u"table missing"_qs;
        return read;
    }
    if (!schema.hasServerId) {
        read.error = u"no server_id column"_qs;
        return read;
    }
    try {
        ChunkedHashing hashing(schema.hashedColumns, keepRows);
        const QString sql = selectOf(entity, schema, u"\"server_id\" IS NOT NULL ORDER BY \"server_id\""_qs);
        conn.forEachRow(sql, {}, [&](const SqlRow &row) { hashing.add(row); });
        read.chunks = hashing.finish();
    } catch (...) {
        read = TableRead{};
        read.error = currentError();
    }
    return read;
}

// The table's digest, in row order, from its hashed chunks; a failed read gives its error alone.
void assembleDigest(TableRead &read, Digest &digest, QHash<QString, qint64> &rows, bool keepRows)
{
    digest = Digest{};
    rows.clear();
    if (read.error) {
        digest.error = read.error;
        return;
    }
    std::size_t total = 0;
    for (const auto &chunk : read.chunks)
        total += chunk->hashes.size();
    digest.rows.reserve(total);
    for (std::shared_ptr<RowChunk> &chunk : read.chunks) {
        for (std::size_t n = 0; n < chunk->hashes.size(); ++n) {
            auto &[key, hash] = chunk->hashes[n];
            if (keepRows)
                rows.insert(key, chunk->rowids[n]);
            digest.append(std::move(key), std::move(hash));
        }
        chunk.reset();
    }
    read.chunks.clear();
    digest.finish();
}

// Waits for a table's chunks, then makes its digest and its part of the local file on the pool.
QCoro::Task<void> digestTable(std::shared_ptr<Run> run, std::size_t n, std::shared_ptr<TableRead> table,
                              std::shared_ptr<std::vector<std::string>> texts, bool keepRows)
{
    try {
        for (const std::shared_ptr<RowChunk> &chunk : table->chunks) {
            const QFuture<void> hashed = chunk->hashed;
            co_await hashed;
        }
    } catch (...) {
        table->chunks.clear();
        table->error = currentError();
    }
    auto digested = onPool([run, n, table, texts, keepRows] {
        assembleDigest(*table, run->local[n], run->localRows[n], keepRows);
        (*texts)[n] = digestText(run->local[n]);
    });
    co_await digested;
}

// --- The server side.

// Fails the fetch: the reply cannot be read as the pull's answer.
struct BadReply : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

QString changeTimeOf(const json &item)
{
    auto member = item.find("updated_at");
    if (member == item.end() || member->is_null())
        member = item.find("created_at");
    if (member == item.end() || member->is_null())
        return {};
    return jsonText(*member);
}

// Takes one pass's reply: keeps each unfinished entity's new items and moves its cursor.
void takePage(ServerSnapshot &snapshot, const json &reply)
{
    if (!reply.is_object())
        throw BadReply("the reply is not an object");
    json data = json::object();
    if (const auto found = reply.find("data"); found != reply.end() && !found->is_null()) {
        if (!found->is_object())
            throw BadReply("\"data\" is not an object");
        data = *found;
    }
    const auto &entities = SnapshotRows::entities();
    for (std::size_t n = 0; n < entities.size(); ++n) {
        ServerEntity &e = snapshot.entities[n];
        if (e.finished)
            continue;
        const auto page = data.find(entities[n].key);
        if (page == data.end() || !page->is_object()) {
            e.finished = true;
            continue;
        }
        ++e.passes;
        const auto items = page->find("items");
        if (items != page->end() && !items->is_null() && !items->is_array())
            throw BadReply(std::string("\"items\" of ") + entities[n].key + " is not a list");
        const auto more = page->find("has_more");
        const bool hasMore = more != page->end() && more->is_boolean() && more->get<bool>();
        qint64 fresh = 0;
        QString newest;
        if (items != page->end() && items->is_array()) {
            // A page is at most what was asked for: a server sending more cannot fill the device.
            qint64 taken = 0;
            for (const json &item : *items) {
                if (++taken > SyncSnapshotService::pageSize)
                    break;
                if (!item.is_object())
                    continue;
                const QString id = SnapshotRows::serverItemKey(item);
                if (id.isEmpty() || e.seen.contains(id))
                    continue;
                e.seen.insert(id);
                e.items.push_back(item);
                ++fresh;
                const QString changed = changeTimeOf(item);
                if (!changed.isEmpty() && changed > newest)
                    newest = changed;
            }
        }
        e.total += fresh;
        if (fresh == 0 || newest.isEmpty() || (e.cursor && newest == *e.cursor)) {
            e.finished = true;
            e.cutShort = hasMore;
        } else {
            e.cursor = newest;
        }
    }
}

// Sends the pull until every entity is finished or the passes run out; nothing when a reply is
// refused or unreadable, or the request fails.
QCoro::Task<std::optional<ServerSnapshot>> fetchServer(AppScope &scope)
{
    const auto &entities = SnapshotRows::entities();
    ServerSnapshot snapshot;
    snapshot.entities.resize(entities.size());
    try {
        while (snapshot.passesUsed < SyncSnapshotService::maxPasses) {
            ++snapshot.passesUsed;
            json timestamps = json::object();
            for (std::size_t n = 0; n < entities.size(); ++n) {
                const ServerEntity &e = snapshot.entities[n];
                if (!e.finished)
                    timestamps[entities[n].key] = e.cursor ? json(e.cursor->toStdString()) : json();
            }
            if (timestamps.empty())
                break;
            std::shared_ptr<HttpClient> client = scope.tenantHttpClient();
            auto asked = client->post(u"/sync/unified-pull"_qs, json{{"timestamps", std::move(timestamps)},
                                                                     {"page_size", SyncSnapshotService::pageSize}});
            HttpResponse response = co_await asked;
            if (response.status < 200 || response.status >= 300)
                co_return std::nullopt;
            auto body = std::make_shared<std::optional<json>>();
            auto parsed = onPool([body, response = std::move(response)] { *body = response.json(); });
            co_await parsed;
            if (!*body)
                co_return std::nullopt;
            takePage(snapshot, **body);
        }
    } catch (...) {
        qDebug().noquote() << u"SyncSnapshot: server fetch failed: "_qs + currentError();
        co_return std::nullopt;
    }
    co_return snapshot;
}

// Each entity's digest of the fetched items, hashed over the local table's columns.
void digestServer(ServerSnapshot &snapshot, const std::vector<Schema> &schemas)
{
    snapshot.digests.resize(snapshot.entities.size());
    for (std::size_t n = 0; n < snapshot.entities.size(); ++n) {
        Digest &digest = snapshot.digests[n];
        for (const json &item : snapshot.entities[n].items) {
            const QString key = SnapshotRows::serverItemKey(item);
            if (!key.isEmpty())
                digest.put(key, SnapshotRows::serverItemHash(item, schemas[n].hashedColumns));
        }
    }
}

} // namespace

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
    auto run = std::make_shared<Run>();
    run->at = m_clock();
    run->deviceId = deviceId;
    run->tenant = tenant;
    const QString name = devicePartOf(deviceId) + u'_' + stampOf(run->at) + u".json"_qs;
    if (!QDir().mkpath(m_folder))
        throw std::runtime_error("cannot make the folder " + m_folder.toStdString());
    const QDir folder(m_folder);

    SyncSnapshotResult result;
    result.generatedAt = run->at;
    const auto &entities = SnapshotRows::entities();
    AppDatabase &database = m_scope.appDatabase();
    // One job a table, so other work on the database goes on between them. The worker only reads:
    // the rows are hashed, and each table's part of the local file written, on the pool while the
    // next table is read; each table has its own place in the run, so those threads write in place.
    run->schemas.reserve(entities.size());
    run->local.resize(entities.size());
    run->localRows.resize(entities.size());
    auto digestTexts = std::make_shared<std::vector<std::string>>(entities.size());
    std::vector<QCoro::Task<void>> rendering;
    rendering.reserve(entities.size());
    for (std::size_t n = 0; n < entities.size(); ++n) {
        const SnapshotRows::Entity &entity = entities[n];
        auto read = database.run([&entity, includeServer](SqlConnection &conn) {
            Schema schema = discoverSchema(conn, entity);
            auto table = std::make_shared<TableRead>(readTable(conn, entity, schema, includeServer));
            return std::make_pair(std::move(schema), std::move(table));
        });
        auto [schema, table] = co_await read;
        run->schemas.push_back(std::move(schema));
        rendering.push_back(digestTable(run, n, std::move(table), digestTexts, includeServer));
    }
    for (QCoro::Task<void> &rendered : rendering)
        co_await rendered;
    // Each finished table still holds the run: let go of them now, so the run's last holder is
    // the pool thread it is handed to at the end and never the interface thread.
    rendering.clear();
    result.localFile = folder.filePath(u"local_snapshot_"_qs + name);
    auto writtenLocal =
        onPool([run, digestTexts, path = result.localFile] { writeFile(path, localFileText(*run, *digestTexts)); });
    co_await writtenLocal;

    if (!includeServer) {
        dropOnPool(std::move(run));
        co_return result;
    }
    try {
        auto fetched = fetchServer(m_scope);
        run->server = co_await fetched;
        if (!run->server) {
            dropOnPool(std::move(run));
            co_return result;
        }
        auto digested = onPool([run] {
            digestServer(*run->server, run->schemas);
            for (std::size_t n = 0; n < run->local.size(); ++n)
                run->diffs.push_back(SnapshotRows::diffOf(run->local[n], run->server->digests[n]));
        });
        co_await digested;
        const QString serverPath = folder.filePath(u"server_snapshot_"_qs + name);
        try {
            auto writtenServer = onPool([run, serverPath] { writeFile(serverPath, serverFileText(*run)); });
            co_await writtenServer;
            result.serverFile = serverPath;
        } catch (...) {
            qDebug().noquote() << u"SyncSnapshot: server file not written: "_qs + currentError();
        }
    } catch (...) {
        qDebug().noquote() << u"SyncSnapshot: server step failed: "_qs + currentError();
        {
            dropOnPool(std::move(run));
            co_return result;
        }
    }

    // The samples: the first mismatches of each entity, its local row read again.
    for (std::size_t n = 0; n < entities.size(); ++n) {
        Diff &diff = run->diffs[n];
        const qsizetype count = std::min<qsizetype>(diff.hashMismatch.size(), samplesPerEntity);
        if (count == 0)
            continue;
        std::vector<qint64> rowids;
        for (qsizetype k = 0; k < count; ++k)
            rowids.push_back(run->localRows[n].value(diff.hashMismatch[k]));
        const SnapshotRows::Entity &entity = entities[n];
        const Schema schema = run->schemas[n];
        auto reread = database.run([&entity, schema, rowids](SqlConnection &conn) {
            std::vector<std::optional<json>> rows;
            for (const qint64 rowid : rowids) {
                std::optional<SqlRow> row = conn.selectFirst(selectOf(entity, schema, u"rowid = ?"_qs), {rowid});
                if (!row) {
                    rows.emplace_back();
                    continue;
                }
                json object = json::object();
                const QStringList &names = row->columns().names();
                for (int c = 1; c < names.size(); ++c)
                    object[names[c].toStdString()] = sqlValueJson(row->at(c));
                rows.emplace_back(std::move(object));
            }
            return rows;
        });
        std::vector<std::optional<json>> localRows;
        try {
            localRows = co_await reread;
        } catch (...) {
            localRows.assign(rowids.size(), std::nullopt);
        }
        QHash<QString, const json *> byId;
        for (const json &item : run->server->entities[n].items) {
            const QString key = SnapshotRows::serverItemKey(item);
            if (!key.isEmpty() && !byId.contains(key))
                byId.insert(key, &item);
        }
        for (qsizetype k = 0; k < count; ++k) {
            const json *local = localRows[std::size_t(k)] ? &*localRows[std::size_t(k)] : nullptr;
            const json *server = byId.value(diff.hashMismatch[k]);
            diff.samples.push_back({{"id", diff.hashMismatch[k].toStdString()},
                                    {"local", SnapshotRows::summaryOf(local, false)},
                                    {"server", SnapshotRows::summaryOf(server, true)},
                                    {"field_diff", SnapshotRows::fieldDiffOf(local, server)}});
        }
    }
    const QString diffPath = folder.filePath(u"diff_"_qs + name);
    try {
        auto writtenDiff = onPool([run, diffPath] { writeFile(diffPath, diffFileText(*run)); });
        co_await writtenDiff;
        result.diffFile = diffPath;
    } catch (...) {
        qDebug().noquote() << u"SyncSnapshot: diff file not written: "_qs + currentError();
    }
    {
        dropOnPool(std::move(run));
        co_return result;
    }
}

QFileInfoList SyncSnapshotService::listFiles() const
{
    return DebugFiles::listed(m_folder, QStringLiteral(".json"));
}

void SyncSnapshotService::purge()
{
    try {
        DebugFiles::purge(m_folder);
    } catch (...) {
    }
}
