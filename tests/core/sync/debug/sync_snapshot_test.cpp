/*
 * Fingerprints the synchronised rows of the device and of the server, and compares them by server
 * id. The SnapshotRowHash tests call the SnapshotRows functions directly, because two sides can
 * only agree if their values are first reduced to the same texts. The SnapshotTest tests fill the
 * local database and the loopback server, call generate(), then read back the local, server and
 * diff JSON files it wrote. Both sides must be filled before generate(), and the recorded pull
 * requests show how the server was paged.
 */
#include "core/sync/debug/sync_snapshot.h"

#include "core/sync/debug/sync_snapshot_rows.h"
#include "core/utils/bounded_json.h"
#include "loopback_server.h"
#include "minimal_rows.h"
#include "table_rows.h"
#include "test_scope.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

const QString pullPath = u"/api/v1/sync/unified-pull"_qs;

// The members are built in the order they are declared, and that order matters: server and service
// both take scope, and the service's clock reads now. Moving scope or now further down would hand
// out something not yet built.
struct SnapshotTest : ::testing::Test
{
    TestScope scope;
    LoopbackServer server{scope};
    // 19 April 2026, 10:30:05 UTC.
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1776594605000, Qt::UTC).toLocalTime();
    // The clock is a callback that reads now on each call, so a test that moves now gives its next
    // snapshot another time.
    SyncSnapshotService service{scope.appScope(), {}, [this] { return now; }};

    // Signs in before any test body runs, so a generate() with the server has a session to fetch
    // with.
    SnapshotTest() { server.signInDemo(scope); }

    PushStore &store() { return server.demoTenant().push; }
    AppDatabase &db() { return scope.database(); }

    // The tenant text is a fixed label that the file repeats as given; the rows come from the
    // signed-in demo tenant. Without withServer only the local file is written.
    SyncSnapshotResult generate(bool withServer, QString device = u"dev-1"_qs)
    {
        return await(service.generate(std::move(device), withServer, u"demo.example"_qs));
    }
    // A helper that returns a value cannot use ASSERT, so a file that fails to open or parse is
    // reported with its path and a null value is handed back.
    static json read(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        std::optional<json> parsed = parseBoundedJson({bytes.constData(), std::size_t(bytes.size())});
        EXPECT_TRUE(parsed.has_value()) << path.toStdString();
        return parsed.value_or(json());
    }
    // ordered_json keeps members as they were parsed, so comparing this list checks the order in
    // the file as well as the names.
    static std::vector<std::string> keysOf(const json &object)
    {
        std::vector<std::string> keys;
        for (const auto &[key, _] : object.items())
            keys.push_back(key);
        return keys;
    }
    // The server id is what pairs this row with one from serverProduct. An empty updatedAt leaves
    // the column out of the insert.
    void localProduct(const QString &id, qint64 serverId, double price, const QString &updatedAt = {})
    {
        std::vector<std::pair<QString, SqlValue>> values{
            {u"name"_qs, u"Tea"_qs}, {u"selling_price"_qs, price}, {u"server_id"_qs, serverId}};
        if (!updatedAt.isEmpty())
            values.emplace_back(u"updated_at"_qs, updatedAt);
        MinimalRows::insert(db(), u"products"_qs, id, values);
    }
    // Uses the same name as localProduct, so a pair made by the two differs in price or time but
    // not in name.
    void serverProduct(qint64 id, double price, const QString &updatedAt)
    {
        store().insertAt(
            u"product"_qs, id,
            {{"id", id}, {"name", "Tea"}, {"selling_price", price}, {"updated_at", updatedAt.toStdString()}});
    }
    // One body for each recorded request in the order they came, so the size of the list is the
    // number of requests made.
    QList<json> pullBodies()
    {
        QList<json> bodies;
        for (const RecordedRequest &r : server.server().requestsTo(pullPath))
            bodies.append(r.json());
        return bodies;
    }
};

// Gives distinct, evenly spaced change times: at(500) is 500 seconds after at(0). The text has a
// fixed width and is in UTC, so sorting it as text also sorts it by time.
QString at(int second)
{
    return QDateTime::fromMSecsSinceEpoch(1776000000000 + qint64(second) * 1000, Qt::UTC)
        .toString(u"yyyy-MM-ddTHH:mm:ss.zzzZ"_qs);
}

} // namespace

TEST(SnapshotRowHash, theSameBusinessDataHashesTheSameWhateverItsStorageForm)
{
    struct Case
    {
        const char *name;
        const char *column;
        SqlValue local;
        json server;
        bool same;
    };
    // The column decides how a value is read: 1714550400 equals "2024-05-01 08:00:00" under
    // updated_at, but stays plain digits under quantity. An object with ar and en is reduced to
    // its ar text, while one with five languages is kept whole as JSON with sorted keys, so it
    // matches the same object written in another order.
    const Case cases[] = {
        {"boolean 1 and true", "active", qint64(1), true, true},
        {"boolean 0 and true", "active", qint64(0), true, false},
        {"5.0 and 5", "selling_price", 5.0, 5, true},
        {"JSON text and the object reordered", "scope_value", u"{\"b\": [1, {\"d\": 2, \"c\": 3}], \"a\": \"x\"}"_qs,
         json{{"a", "x"}, {"b", json::array({1, json{{"c", 3}, {"d", 2}}})}}, true},
        {"seconds and a zone-less spaced text", "updated_at", qint64(1714550400), "2024-05-01 08:00:00", true},
        {"seconds in a plain column stay digits", "quantity", qint64(1714550400), "2024-05-01 08:00:00", false},
        {"seconds in a plain column and their digits", "quantity", qint64(1714550400), "1714550400", true},
        {"a name bundle is its Arabic text", "name", u"شاي"_qs, json{{"ar", "شاي"}, {"en", "Tea"}}, true},
        {"five language keys are not a bundle", "name", u"شاي"_qs,
         json{{"ar", "شاي"}, {"en", "Tea"}, {"fr", "Thé"}, {"tr", "Çay"}, {"de", "Tee"}}, false},
        {"five language keys as sorted JSON", "name",
         u"{\"tr\":\"Çay\",\"de\":\"Tee\",\"ar\":\"شاي\",\"fr\":\"Thé\",\"en\":\"Tea\"}"_qs,
         json{{"ar", "شاي"}, {"en", "Tea"}, {"fr", "Thé"}, {"tr", "Çay"}, {"de", "Tee"}}, true},
        {"null and a missing member", "email", SqlValue{}, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList columns{QString::fromLatin1(c.column)};
        const QString local = SnapshotRows::localRowHash(std::vector<SqlValue>{c.local}, columns);
        EXPECT_EQ(local.size(), 16);
        // Compares the outcome with the expected flag, so the cases that must differ are tested
        // too; a hash that ignored its input would fail them.
        EXPECT_EQ(local == SnapshotRows::serverItemHash(json{{c.column, c.server}}, columns), c.same);
    }
    // The hash is over the texts joined with "|": the first 16 hex digits of SHA-256("1|5").
    EXPECT_EQ(SnapshotRows::localRowHash(std::vector<SqlValue>{qint64(1), 5.0}, {u"active"_qs, u"tax"_qs}),
              u"53c5785493bc683c"_qs);
    EXPECT_EQ(SnapshotRows::serverItemHash(json::object(), {}), SnapshotRows::hashOf({}));
}

// A usable id wins over server_id, so 7 and 9 give "7". A null id counts as absent, a number and
// its text give the same key, and an item with neither gives an empty key.
TEST(SnapshotRowHash, aServerItemIsKnownByItsIdOrElseItsServerId)
{
    EXPECT_EQ(SnapshotRows::serverItemKey(json{{"id", 7}, {"server_id", 9}}), u"7"_qs);
    EXPECT_EQ(SnapshotRows::serverItemKey(json{{"id", nullptr}, {"server_id", 9}}), u"9"_qs);
    EXPECT_EQ(SnapshotRows::serverItemKey(json{{"server_id", "9"}}), u"9"_qs);
    EXPECT_EQ(SnapshotRows::serverItemKey(json{{"name", "x"}}), QString());
}

TEST(SnapshotRowHash, aSampleShowsEveryMemberButTheIdsAndComparesAllButForeignKeys)
{
    const json local{{"server_id", "9"}, {"name", "Box"}, {"unit_id", "u-1"}, {"active", 1}};
    // Known by its server id alone, or by its id standing in for one.
    const json byServerId{
        {"server_id", 9}, {"name", {{"ar", "Box"}, {"en", "Box"}}}, {"unit_id", 4}, {"active", false}};
    const json byId{{"id", 9}, {"name", "Box"}, {"active", true}, {"extra", 2.50}};

    // The sample shows the same reduced texts that are compared: false becomes "0", the name
    // bundle becomes "Box" and the number 9 becomes "9". Members come out sorted by name.
    EXPECT_EQ(SnapshotRows::summaryOf(&byServerId, true),
              (json{{"active", "0"}, {"name", "Box"}, {"server_id", "9"}, {"unit_id", "4"}}));
    // With no server_id present, the id 9 is shown under server_id, so both sides of a sample name
    // their key alike.
    EXPECT_EQ(SnapshotRows::summaryOf(&byId, true),
              (json{{"active", "1"}, {"extra", "2.5"}, {"name", "Box"}, {"server_id", "9"}}));
    // A missing item gives null here, while a difference with a missing side gives an empty
    // object.
    EXPECT_EQ(SnapshotRows::summaryOf(nullptr, true), json());

    // unit_id is "u-1" on the device and 4 on the server, yet it is not listed: the two sides
    // number their rows differently, so foreign keys would differ even for equal data. The rest
    // agrees once reduced, apart from active.
    EXPECT_EQ(SnapshotRows::fieldDiffOf(&local, &byServerId), (json{{"active", {{"local", "1"}, {"server", "0"}}}}));
    // A member found on one side only is compared with an empty text. The absent unit_id is again
    // passed over.
    EXPECT_EQ(SnapshotRows::fieldDiffOf(&local, &byId), (json{{"extra", {{"local", ""}, {"server", "2.5"}}}}));
    EXPECT_EQ(SnapshotRows::fieldDiffOf(&local, nullptr), json::object());
}

TEST_F(SnapshotTest, theLocalFileFingerprintsEverySynchronisedRowAndSaysWhatItCouldNotRead)
{
    // 12 and 3 are chosen because as texts "12" sorts before "3", the reverse of their order as
    // numbers.
    localProduct(u"p1"_qs, 12, 5.0);
    localProduct(u"p2"_qs, 3, 2.5);
    // Never synchronised: not in the snapshot.
    MinimalRows::insert(db(), u"products"_qs, u"p3"_qs, {{u"name"_qs, u"New"_qs}});
    // Sets up two different failures: a table that is gone, and one that exists but has no
    // server_id to key its rows by. Neither may stop the other tables from being written.
    await(db().rawExecute(u"DROP TABLE payrolls"_qs));
    await(db().rawExecute(u"DROP TABLE brands"_qs));
    await(db().rawExecute(u"CREATE TABLE brands (id TEXT PRIMARY KEY, name TEXT)"_qs));

    const SyncSnapshotResult result = generate(false, u"win/dev 1"_qs);
    EXPECT_EQ(result.generatedAt, now);
    // The slash and the space of the device name become underscores, as a slash would otherwise
    // name a folder; device_id inside the file keeps the original. The clock hands over local
    // time, while the expected stamp shows the UTC figures.
    const QString expected =
        QDir(scope.dataDir()).filePath(u"sync_snapshots/local_snapshot_win_dev_1_20260419_103005.json"_qs);
    EXPECT_EQ(result.allFiles(), QStringList{expected});
    // A local snapshot must not contact the server.
    EXPECT_TRUE(server.server().requestsTo(pullPath).isEmpty());

    const json file = read(expected);
    EXPECT_EQ(keysOf(file), (std::vector<std::string>{"tool_version", "generated_at", "device_id", "tenant", "source",
                                                      "schema_discovery", "entities"}));
    EXPECT_EQ(file["tool_version"], "v4-2026-04-19");
    EXPECT_EQ(file["generated_at"], "2026-04-19T10:30:05.000Z");
    EXPECT_EQ(file["device_id"], "win/dev 1");
    EXPECT_EQ(file["tenant"], "demo.example");
    // The file lists each known entity in the order of entities(), including those whose table
    // could not be read.
    std::vector<std::string> keys;
    for (const SnapshotRows::Entity &e : SnapshotRows::entities())
        keys.push_back(e.key);
    EXPECT_EQ(keysOf(file["entities"]), keys);
    EXPECT_EQ(keysOf(file["schema_discovery"]), keys);

    const json &variants = file["schema_discovery"]["product_variants"];
    EXPECT_EQ(keysOf(variants),
              (std::vector<std::string>{"all_columns", "hashed_columns", "excluded_fk_columns", "exists"}));
    EXPECT_EQ(variants["excluded_fk_columns"], json::array({"product_id"}));
    EXPECT_EQ(variants["exists"], true);
    // The order is part of the fingerprint, since the texts are joined in this order. Neither id
    // nor server_id is in the list: the first belongs to the device alone and the second is
    // already the key.
    EXPECT_EQ(
        file["schema_discovery"]["products"]["hashed_columns"],
        json::array({"name", "code", "selling_price", "purchase_price", "quantity", "tax", "active", "updated_at"}));

    const json &products = file["entities"]["products"];
    EXPECT_EQ(keysOf(products), (std::vector<std::string>{"count", "row_hashes"}));
    EXPECT_EQ(products["count"], 2);
    // By server id as the table sorts its texts.
    EXPECT_EQ(keysOf(products["row_hashes"]), (std::vector<std::string>{"12", "3"}));
    EXPECT_EQ(products["row_hashes"]["12"].get<std::string>().size(), 16u);

    // An unreadable table keeps its count and an empty row_hashes beside the error, so a reader
    // finds the same members either way.
    EXPECT_EQ(file["entities"]["payroll"],
              (json{{"count", 0}, {"error", "table missing"}, {"row_hashes", json::object()}}));
    EXPECT_EQ(file["schema_discovery"]["payroll"]["exists"], false);
    EXPECT_EQ(file["entities"]["brands"],
              (json{{"count", 0}, {"error", "no server_id column"}, {"row_hashes", json::object()}}));
    EXPECT_EQ(file["schema_discovery"]["brands"]["all_columns"], json::array({"id", "name"}));
    EXPECT_EQ(file["schema_discovery"]["brands"]["hashed_columns"], json::array());
}

// A table of thousands of rows is hashed in parts: the file still lists every key once, in
// the table's order, a key met again further on keeping its first place and taking the later
// row's hash, and a sample shows the very row of its key.
TEST_F(SnapshotTest, aLargeTableIsFingerprintedWholeInItsOrder)
{
    // constexpr lets the lambda below, which captures nothing, use the number.
    constexpr int rows = 2600;
    // One transaction covers all the inserts, which spares SQLite a commit for each of the 2601
    // rows.
    await(db().run([](SqlConnection &c) {
        c.transaction([&] {
            for (int n = 1; n <= rows; ++n)
                TableRows::insertRow(c, u"products"_qs,
                                     {{u"id"_qs, u"p"_qs + QString::number(n)},
                                      {u"name"_qs, u"Tea"_qs},
                                      {u"selling_price"_qs, n + 0.25},
                                      {u"server_id"_qs, QString::number(n)}});
            // Sorts first, as the text " 7"; its key is that of the row "7", which sorts past the
            // first two thousand.
            TableRows::insertRow(c, u"products"_qs,
                                 {{u"id"_qs, u"dup"_qs},
                                  {u"name"_qs, u"Tea"_qs},
                                  {u"selling_price"_qs, 0.5},
                                  {u"server_id"_qs, u" 7"_qs}});
        });
    }));
    // The only product on the server, under the id of a local row priced 2500.25, so exactly one
    // mismatch is expected.
    serverProduct(2500, 1.0, at(1));

    const SyncSnapshotResult result = generate(true);
    const json local = read(result.localFile);
    const json &products = local["entities"]["products"];
    const std::vector<std::string> keys = keysOf(products["row_hashes"]);
    // 2601 rows were inserted, but " 7" and "7" share one key, so 2600 are counted.
    EXPECT_EQ(products["count"], rows);
    ASSERT_EQ(keys.size(), std::size_t(rows));
    EXPECT_EQ(keys.front(), "7");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "7"), 1);
    EXPECT_EQ(keys[1], "1");
    // In text order "999" comes after "2600", so it closes the list.
    EXPECT_EQ(keys.back(), "999");

    // Taken from the file itself, so the hashes below are computed over the same columns in the
    // same order.
    QStringList columns;
    for (const json &column : local["schema_discovery"]["products"]["hashed_columns"])
        columns.append(QString::fromStdString(column.get<std::string>()));
    // Hashes one row alone, found by its exact stored text, so " 7" and "7" can be asked for
    // separately and compared with the file.
    const auto hashOfRow = [&](const QString &serverId) {
        const SqlRow row =
            await(db().rawSelect(u"SELECT "_qs + columns.join(u", "_qs) + u" FROM products WHERE server_id = ?"_qs,
                                 {serverId}))
                .front();
        return SnapshotRows::localRowHash(row.values(), columns).toStdString();
    };
    // Row 7 costs 7.25 and the row " 7" costs 0.5. The key took its place from the second but must
    // carry the hash of the first, which was read later.
    EXPECT_EQ(products["row_hashes"]["7"], hashOfRow(u"7"_qs));
    EXPECT_NE(products["row_hashes"]["7"], hashOfRow(u" 7"_qs));
    for (const char *key : {"1", "2047", "2500", "999"})
        EXPECT_EQ(products["row_hashes"][key], hashOfRow(QString::fromLatin1(key))) << key;

    const json diff = read(*result.diffFile);
    EXPECT_EQ(diff["entities"]["products"]["hash_mismatch"], json::array({"2500"}));
    // The price is n + 0.25, so 2500.25 can only come from the row with n = 2500.
    EXPECT_EQ(diff["entities"]["products"]["sample_mismatches"][0]["local"]["selling_price"], "2500.25");
}

TEST_F(SnapshotTest, theFetchPagesByTheNewestTimeOfEachPageAndCountsTheRepeatsOnce)
{
    for (int n = 1; n <= 1200; ++n)
        serverProduct(n, 1.0, at(n));

    const SyncSnapshotResult result = generate(true);
    ASSERT_EQ(result.allFiles().size(), 3);
    const QList<json> bodies = pullBodies();
    // The start time is inclusive, so the pages overlap by one row: 1 to 500, 500 to 999, 999 to
    // 1200, then 1200 alone. Those are 1203 rows received for 1200 different ones. The fourth page
    // brings nothing new, and products is not asked for again.
    ASSERT_EQ(bodies.size(), 4);
    EXPECT_EQ(bodies[0]["page_size"], 500);
    // The first request names all the entities at once, and a null time asks for products from the
    // beginning.
    EXPECT_EQ(bodies[0]["timestamps"].size(), 19u);
    EXPECT_TRUE(bodies[0]["timestamps"]["products"].is_null());
    // Only the unfinished entity is asked again, from the newest time of its last page.
    EXPECT_EQ(bodies[1]["timestamps"], (json{{"products", at(500).toStdString()}}));
    EXPECT_EQ(bodies[2]["timestamps"], (json{{"products", at(999).toStdString()}}));
    EXPECT_EQ(bodies[3]["timestamps"], (json{{"products", at(1200).toStdString()}}));

    const json stats = read(*result.diffFile)["server_fetch_stats"];
    // One more than the four requests: the closing pass, which finds nothing left to ask, is
    // counted too.
    EXPECT_EQ(stats["passes_used"], 5);
    EXPECT_EQ(stats["per_entity"]["products"], (json{{"passes", 4}, {"total", 1200}}));
    // An entity that brought no rows counts no passes, although the first request asked for it.
    EXPECT_EQ(stats["per_entity"]["brands"], (json{{"passes", 0}, {"total", 0}}));
    EXPECT_EQ(stats["incomplete"], json::array());
    EXPECT_EQ(read(*result.serverFile)["entities"]["products"]["count"], 1200);
}

TEST_F(SnapshotTest, anEmptyServerIsAskedOnceAndTheFetchCountsTheFinalPass)
{
    const SyncSnapshotResult result = generate(true);
    ASSERT_EQ(result.allFiles().size(), 3);
    EXPECT_EQ(pullBodies().size(), 1);
    const json diff = read(*result.diffFile);
    // One request and the closing pass that sends none.
    EXPECT_EQ(diff["server_fetch_stats"]["passes_used"], 2);
    EXPECT_EQ(diff["summary"], (json{{"total_local_rows", 0}, {"total_server_rows", 0}, {"entities_with_drift", 0}}));
    EXPECT_EQ(read(*result.serverFile)["source"], "unified_pull_full");
}

TEST_F(SnapshotTest, rowsPastAFullPageOfOneChangeTimeAreReportedIncomplete)
{
    for (int n = 1; n <= 600; ++n)
        serverProduct(n, 1.0, at(0));
    // Gives the device the same 600 products, so a row reported on one side only is one the fetch
    // did not reach.
    await(db().run([](SqlConnection &c) {
        c.transaction([&] {
            for (int n = 1; n <= 600; ++n)
                TableRows::insertRow(c, u"products"_qs,
                                     {{u"id"_qs, u"p"_qs + QString::number(n)},
                                      {u"name"_qs, u"Tea"_qs},
                                      {u"selling_price"_qs, 1.0},
                                      {u"server_id"_qs, qint64(n)}});
        });
    }));
    const SyncSnapshotResult result = generate(true);
    ASSERT_TRUE(result.diffFile.has_value());
    const json diff = read(*result.diffFile);
    // The first page brings 500 rows. Asking again from the same time returns the same 500, and
    // since nothing is new the fetch gives up after two passes instead of repeating that page.
    EXPECT_EQ(diff["server_fetch_stats"]["per_entity"]["products"], (json{{"passes", 2}, {"total", 500}}));
    EXPECT_EQ(diff["server_fetch_stats"]["incomplete"], json::array({"products"}));
    // The server does hold these 100 rows (600 less the 500 fetched). They look local only, so the
    // lists of an entity named in incomplete must not be read as real differences.
    EXPECT_EQ(diff["entities"]["products"]["only_local"].size(), 100u);
}

TEST_F(SnapshotTest, theFetchStopsAfterThirtyPassesWithTheUnfinishedListed)
{
    // One reply more than the limit, so the fetch stops because of its limit and not for want of
    // replies. Each reply has a new id and a later time, so no pass ends early for lack of
    // progress.
    for (int n = 1; n <= 31; ++n) {
        const json item{{"id", n}, {"updated_at", at(n).toStdString()}};
        server.server().script(ScriptedReply::json(
            pullPath, 200, json{{"data", {{"products", {{"items", json::array({item})}, {"has_more", true}}}}}}));
    }
    const SyncSnapshotResult result = generate(true);
    ASSERT_TRUE(result.diffFile.has_value());
    EXPECT_EQ(pullBodies().size(), 30);
    const json stats = read(*result.diffFile)["server_fetch_stats"];
    // Here the count equals the requests, as the limit was reached before any closing pass.
    EXPECT_EQ(stats["passes_used"], 30);
    EXPECT_EQ(stats["per_entity"]["products"], (json{{"passes", 30}, {"total", 30}}));
    EXPECT_EQ(stats["incomplete"], json::array({"products"}));
}

TEST_F(SnapshotTest, aServerThatFailsLeavesTheLocalFileAlone)
{
    struct Case
    {
        const char *name;
        ScriptedReply reply;
    };
    ScriptedReply dropped = ScriptedReply::raw(pullPath, 200, {});
    dropped.kind = ScriptedReply::Kind::closeConnection;
    // A connection that drops is tried again: every try drops.
    dropped.times = -1;
    const Case cases[] = {
        {"a 500 to the first request", ScriptedReply::json(pullPath, 500, json{{"message", "down"}})},
        {"a body that is not an object", ScriptedReply::raw(pullPath, 200, "[1, 2]")},
        {"a body that is not JSON", ScriptedReply::raw(pullPath, 200, "<html>")},
        {"data that is not an object", ScriptedReply::json(pullPath, 200, json{{"data", "none"}})},
        {"a dropped connection", dropped},
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder, so the list checked below holds only this run's file.
        service.purge();
        // Drops what an earlier case may have left queued, which would otherwise answer this one.
        server.server().clearScripts();
        server.server().script(c.reply);
        now = now.addSecs(1);
        const SyncSnapshotResult result = generate(true, u"d"_qs + QString::number(++run));
        // The failure shows as absent server and diff files in the result, while the local file is
        // still written.
        EXPECT_EQ(result.allFiles().size(), 1);
        EXPECT_FALSE(result.serverFile.has_value());
        EXPECT_FALSE(result.diffFile.has_value());
        const QFileInfoList files = service.listFiles();
        ASSERT_EQ(files.size(), 1);
        // Both sides are turned into absolute paths, so a different spelling of the same path does
        // not fail the test.
        EXPECT_EQ(files.front().absoluteFilePath(), QFileInfo(result.localFile).absoluteFilePath());
    }
}

TEST_F(SnapshotTest, theDifferenceNamesEachSideOnlyAndShowsTheFirstFiveMismatches)
{
    // Seven on both sides at another price, one only here, one only there.
    for (int n = 1; n <= 7; ++n) {
        localProduct(u"p"_qs + QString::number(n), n, 5.0, u"2026-04-01 08:00:00"_qs);
        serverProduct(n, 6.0, u"2026-04-01T08:00:00.000Z"_qs);
    }
    localProduct(u"p8"_qs, 8, 1.0);
    serverProduct(9, 1.0, at(9));
    // The same on both sides: no drift for it.
    MinimalRows::insert(db(), u"categories"_qs, u"c1"_qs,
                        {{u"name"_qs, u"Drinks"_qs}, {u"server_id"_qs, qint64(4)}, {u"active"_qs, qint64(1)}});
    store().insertAt(
        u"category"_qs, 4,
        {{"id", 4}, {"name", "Drinks"}, {"active", true}, {"sort_order", 0}, {"updated_at", at(1).toStdString()}});

    const SyncSnapshotResult result = generate(true);
    ASSERT_TRUE(result.diffFile.has_value());
    const json diff = read(*result.diffFile);
    EXPECT_EQ(keysOf(diff), (std::vector<std::string>{"tool_version", "generated_at", "device_id", "tenant", "summary",
                                                      "server_fetch_stats", "entities"}));
    const json &products = diff["entities"]["products"];
    // Both counts are 8, seven shared rows and one of its own on each side, so equal counts alone
    // do not mean equal data.
    EXPECT_EQ(products["local_count"], 8);
    EXPECT_EQ(products["server_count"], 8);
    EXPECT_EQ(products["only_local"], json::array({"8"}));
    EXPECT_EQ(products["only_server"], json::array({"9"}));
    EXPECT_EQ(products["hash_mismatch"], json::array({"1", "2", "3", "4", "5", "6", "7"}));
    // The mismatch list names all seven, but only the first five carry a sample. The size is
    // asserted because the first sample is read next.
    ASSERT_EQ(products["sample_mismatches"].size(), 5u);
    const json &sample = products["sample_mismatches"][0];
    EXPECT_EQ(sample["id"], "1");
    // Whole prices lose their fraction when reduced, so 5.0 reads "5".
    EXPECT_EQ(sample["field_diff"]["selling_price"], (json{{"local", "5"}, {"server", "6"}}));
    // The seconds-less local time and the server's ISO text are the same moment.
    EXPECT_FALSE(sample["field_diff"].contains("updated_at"));
    EXPECT_EQ(sample["local"]["server_id"], "1");
    EXPECT_EQ(sample["server"]["server_id"], "1");
    // The server's id has moved to server_id, which lets the two halves of the sample line up.
    EXPECT_FALSE(sample["server"].contains("id"));
    EXPECT_EQ(sample["local"]["updated_at"], "2026-04-01T08:00:00.000Z");

    // With no mismatch there is no sample_mismatches member at all, so a reader must allow for its
    // absence.
    EXPECT_EQ(diff["entities"]["categories"], (json{{"local_count", 1},
                                                    {"server_count", 1},
                                                    {"only_local", json::array()},
                                                    {"only_server", json::array()},
                                                    {"hash_mismatch", json::array()}}));
    // Counts entities and not rows: products differs in nine places but adds one. The nine local
    // rows are eight products and one category.
    EXPECT_EQ(diff["summary"]["entities_with_drift"], 1);
    EXPECT_EQ(diff["summary"]["total_local_rows"], 9);
}

TEST_F(SnapshotTest, aTableWithoutServerIdsListsEveryServerRowAsOnlyThere)
{
    await(db().rawExecute(u"DROP TABLE brands"_qs));
    await(db().rawExecute(u"CREATE TABLE brands (id TEXT PRIMARY KEY, name TEXT)"_qs));
    store().insertAt(u"brand"_qs, 5, {{"id", 5}, {"name", "Acme"}, {"updated_at", at(1).toStdString()}});
    const json diff = read(*generate(true).diffFile);
    // The local error does not stop the comparison: the device's side counts as empty, so the
    // server's brand 5 is listed as only there.
    EXPECT_EQ(diff["entities"]["brands"]["local_error"], "no server_id column");
    EXPECT_EQ(diff["entities"]["brands"]["only_server"], json::array({"5"}));
}

TEST_F(SnapshotTest, filesAreListedByPathNewestFirstAndPurgedWithTheirFolder)
{
    // The folder does not exist yet, and listing must give an empty list.
    EXPECT_TRUE(service.listFiles().isEmpty());
    QDir().mkpath(service.folderPath());
    const QStringList names{u"diff_d_20260419_103005.json"_qs, u"local_snapshot_d_20260418_090000.json"_qs,
                            u"local_snapshot_d_20260419_103005.json"_qs, u"server_snapshot_d_20260419_103005.json"_qs,
                            u"notes.txt"_qs};
    for (const QString &name : names) {
        // The file is closed when it goes out of scope at the end of each round, so its two bytes
        // are on disk before the size is checked.
        QFile file(QDir(service.folderPath()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    QStringList listed;
    for (const QFileInfo &f : service.listFiles())
        listed.append(f.fileName());
    // The order is by name, descending, so newest first holds only within one kind of file: the
    // diff of 19 April comes after the local snapshot of 18 April. notes.txt is not a snapshot
    // file and is left out.
    EXPECT_EQ(listed,
              (QStringList{u"server_snapshot_d_20260419_103005.json"_qs, u"local_snapshot_d_20260419_103005.json"_qs,
                           u"local_snapshot_d_20260418_090000.json"_qs, u"diff_d_20260419_103005.json"_qs}));
    EXPECT_EQ(service.listFiles().front().size(), 2);

    // Removes the folder as well, and a listing afterwards must again cope with its absence.
    service.purge();
    EXPECT_FALSE(QDir(service.folderPath()).exists());
    EXPECT_TRUE(service.listFiles().isEmpty());
}

TEST(SyncSnapshotScope, theScopeKeepsOneServiceWritingIntoItsDataFolder)
{
    TestScope scope;
    SyncSnapshotService &service = scope.appScope().syncSnapshotService();
    // Compares addresses, so the scope must hand out one service and not build a new one for each
    // call.
    EXPECT_EQ(&service, &scope.appScope().syncSnapshotService());
    EXPECT_EQ(service.folderPath(), QDir(scope.dataDir()).filePath(u"sync_snapshots"_qs));
}
