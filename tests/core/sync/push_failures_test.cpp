/*
 * Checks what happens to queued changes once pushing them has failed, and how a server answer is
 * sorted into a verdict. The database tests fill a fresh database by plain SQL, run one step of
 * PushFailures to its end with await, then read back the tables, the log lines and, in two tests,
 * the announced table names. Order matters within them: Announcements and LogCapture are set up
 * just before the step under test, and deletions are rolled back before exhausted rows are
 * archived. Failures are staged with triggers that abort writes to chosen rows, or by dropping the
 * queue table. The last two tests need no database and compare return values only.
 */
#include "core/sync/push_failures.h"

#include "core/api/http_error.h"
#include "core/api/http_response.h"
#include "core/auth/log_capture.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_queue_dao.h"
#include "db_probe.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

const QString productId = u"a0000000-0000-4000-8000-000000000002"_qs;
const QString otherProductId = u"a0000000-0000-4000-8000-000000000003"_qs;
const QString contactId = u"c0000000-0000-4000-8000-000000000001"_qs;
// This contact is inserted with a NULL server_id, so an order pointing at it has nothing to
// resolve to.
const QString unsyncedContactId = u"c0000000-0000-4000-8000-000000000002"_qs;
// Stock takes stand for the types outside the safe-delete set: both the rollback and the final
// deletion must pass them by.
const QString stockTakeId = u"70000000-0000-4000-8000-000000000009"_qs;
const QString brandId = u"e0000000-0000-4000-8000-000000000005"_qs;
const QString orderId = u"60000000-0000-4000-8000-000000000010"_qs;

// A row at this count has used up its retries; one at exhausted - 1 still has a try left. The
// literal counts 10 and 20 in the revival cases must not fall below this limit, or those rows
// would no longer count as exhausted.
constexpr qint64 exhausted = SyncQueueDao::maxRetries;

// One sync_queue row as a test describes it. The tests fill it by position, so reordering the
// fields would silently move values between the QString members. Left at its defaults, a row is
// exhausted, has an empty JSON object as payload and no error text.
struct QueueRow
{
    QString entityType;
    QString entityId;
    QString operation;
    QString payload = u"{}"_qs;
    qint64 retryCount = exhausted;
    std::optional<QString> error = std::nullopt;
};

// Writes the row by plain SQL with status 'failed', so a test can set any retry count or broken
// payload directly. An absent error becomes SQL NULL rather than empty text. The id is read in the
// same callback as the insert, on the same connection, so it belongs to this row.
qint64 enqueue(AppDatabase &db, const QueueRow &r)
{
    const SqlValue error = r.error ? SqlValue(*r.error) : SqlValue();
    return await(db.run([r, error](SqlConnection &c) {
        c.execute(u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, status, "
                  "retry_count, error_message) VALUES (?, ?, ?, ?, '/x', 'POST', 'failed', ?, ?)"_qs,
                  {r.entityType, r.entityId, r.operation, r.payload, r.retryCount, error});
        return c.lastInsertRowId();
    }));
}

// Uses EXPECT because googletest allows ASSERT only in functions returning void. The empty row
// returned on a miss keeps front() from being called on an empty result.
SqlRow queueRow(AppDatabase &db, qint64 id)
{
    const SqlRows rows = await(db.rawSelect(u"SELECT * FROM sync_queue WHERE id = ?"_qs, {id}));
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? SqlRow() : rows.front();
}

// The bound values follow the SQL column order, active before pending_deletion, which is the
// reverse of the parameter order here.
void addProduct(AppDatabase &db, const QString &id, qint64 pendingDeletion, qint64 active)
{
    execute(db,
            u"INSERT INTO products (id, name, selling_price, active, pending_deletion, deletion_enqueued_at) "
            "VALUES (?, 'Tea', 1.5, ?, ?, 1700000000)"_qs,
            {id, active, pendingDeletion});
}

// The row starts out already marked for deletion. Its id is an integer, while the queue names the
// same record by text, as in 17 and "17", so the code under test has to match the two.
void addConversion(AppDatabase &db, qint64 id)
{
    execute(db,
            u"INSERT INTO unit_conversions (id, from_unit_id, to_unit_id, conversion_factor, pending_deletion, "
            "deletion_enqueued_at) VALUES (?, 'u1', 'u2', 12, 1, 1700000000000)"_qs,
            {id});
}

// The table name is joined into the SQL because a placeholder can bind only values, not
// identifiers. The id is a SqlValue so that integer and text keys both fit.
SqlRow row(AppDatabase &db, const QString &table, const SqlValue &id)
{
    const SqlRows rows = await(db.rawSelect(u"SELECT * FROM "_qs + table + u" WHERE id = ?"_qs, {id}));
    EXPECT_EQ(rows.size(), 1u) << table.toStdString();
    return rows.empty() ? SqlRow() : rows.front();
}

qint64 pendingDeletion(AppDatabase &db, const QString &table, const SqlValue &id)
{
    return row(db, table, id).integer(u"pending_deletion");
}

// Makes every UPDATE or DELETE of one row fail while other rows of the table stay writable. The
// event must be one of those two, since SQLite has no OLD row in an INSERT trigger. The trigger is
// named after the table alone and made without IF NOT EXISTS, so call this once per table in a
// test.
void blockWrites(AppDatabase &db, const char *when, const QString &table, const SqlValue &id)
{
    // The statement on that row fails the way a locked or corrupt row would.
    execute(db, u"CREATE TABLE IF NOT EXISTS blocked_ids (id)"_qs);
    // The column has no declared type, so SQLite keeps an integer id as an integer and a text id
    // as text.
    execute(db, u"INSERT INTO blocked_ids (id) VALUES (?)"_qs, {id});
    execute(db,
            u"CREATE TRIGGER block_"_qs + table + u" BEFORE "_qs + QString::fromLatin1(when) + u" ON "_qs + table +
                u" WHEN OLD.id IN (SELECT id FROM blocked_ids) BEGIN SELECT RAISE(ABORT, 'blocked by test'); END"_qs);
}

} // namespace

// A mark is cleared only if the queued row is exhausted, is a deletion and belongs to a
// safe-delete type. Conversion 17 and the first product meet all three; each other row misses
// exactly one of them.
TEST(PushFailures, rollsBackExhaustedDeletionsOfSafeDeleteRecordsOnly)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    SyncQueueDao queue(db);
    addConversion(db, 17);
    addConversion(db, 18);
    addProduct(db, productId, 1, 0);
    addProduct(db, otherProductId, 1, 1);
    execute(db, u"INSERT INTO stock_takes (id, reference, date) VALUES (?, 'ST-1', 0)"_qs, {stockTakeId});
    enqueue(db, {u"unit_conversion"_qs, u"17"_qs, u"delete"_qs});
    enqueue(db, {u"unit_conversion"_qs, u"18"_qs, u"delete"_qs, u"{}"_qs, exhausted - 1}); // retries left
    enqueue(db, {u"product"_qs, productId, u"delete"_qs});
    enqueue(db, {u"product"_qs, otherProductId, u"update"_qs});
    enqueue(db, {u"stock_take"_qs, stockTakeId, u"delete"_qs});
    // Listening starts after the setup, so the single announcement expected below can only come
    // from the rollback.
    Announcements announced(db);
    LogCapture log;

    // This has to come before archiveExhausted, which takes away the queue rows that say which
    // marks to clear.
    await(PushFailures::rollbackDeletionsBeforeArchive(db, queue));

    const SqlRow conversion = row(db, u"unit_conversions"_qs, qint64(17));
    EXPECT_EQ(conversion.integer(u"pending_deletion"), 0);
    EXPECT_TRUE(isNull(conversion.value(u"deletion_enqueued_at")));
    EXPECT_EQ(pendingDeletion(db, u"unit_conversions"_qs, qint64(18)), 1) << "its deletion may still go through";
    const SqlRow product = row(db, u"products"_qs, productId);
    EXPECT_EQ(product.integer(u"pending_deletion"), 0);
    // The product was inserted with active 0 and keeps it: the rollback clears the deletion mark
    // and its time but does not switch the product on again.
    EXPECT_EQ(product.integer(u"active"), 0) << "other marks of the deletion stay";
    EXPECT_EQ(pendingDeletion(db, u"products"_qs, otherProductId), 1) << "not a deletion";
    EXPECT_EQ(count(db, u"stock_takes"_qs), 1);
    ASSERT_EQ(announced.seen.size(), 1u) << "one notification for every table rolled back";
    EXPECT_EQ(announced.seen[0], (QSet<QString>{u"unit_conversions"_qs, u"products"_qs}));
    EXPECT_TRUE(log.contains(
        u"SyncEngine: ROLLBACK pending_deletion on unit_conversions/17 (push exhausted — server wins)"_qs));

    // Five rows were queued. Conversion 17, both products and the stock take are at the limit,
    // which makes four; conversion 18 is one try short and is the one row left in the queue.
    EXPECT_EQ(await(queue.archiveExhausted()), 4) << "the rolled-back deletions go to the archive";
    EXPECT_EQ(count(db, u"sync_queue"_qs), 1);
}

// The conversion that cannot be updated is queued ahead of the product, so a pass that gave up at
// the first error would leave the product still marked.
TEST(PushFailures, aDeletionThatCannotBeRolledBackIsLoggedAndTheNextIsTried)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    SyncQueueDao queue(db);
    addConversion(db, 17);
    addProduct(db, productId, 1, 0);
    enqueue(db, {u"unit_conversion"_qs, u"17"_qs, u"delete"_qs});
    enqueue(db, {u"product"_qs, productId, u"delete"_qs});
    blockWrites(db, "UPDATE", u"unit_conversions"_qs, qint64(17));
    LogCapture log;

    await(PushFailures::rollbackDeletionsBeforeArchive(db, queue));

    // Only the prefix with table and id is matched; the database's own error text follows it and
    // may vary.
    EXPECT_TRUE(log.contains(u"SyncEngine._rollbackDeletions[unit_conversions/17]: "_qs))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(pendingDeletion(db, u"unit_conversions"_qs, qint64(17)), 1);
    EXPECT_EQ(pendingDeletion(db, u"products"_qs, productId), 0);
}

// With the table gone the very first read fails. Both steps must log that and return normally, and
// the revival reports 0 rows, so one broken read does not end the pass that called them.
TEST(PushFailures, anUnreadableQueueIsLoggedAndNothingIsRevived)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    SyncQueueDao queue(db);
    execute(db, u"DROP TABLE sync_queue"_qs);
    LogCapture log;

    await(PushFailures::rollbackDeletionsBeforeArchive(db, queue));
    EXPECT_EQ(await(PushFailures::reviveResolvableFailedItems(db, queue)), 0);

    EXPECT_TRUE(log.contains(u"SyncEngine._rollbackDeletionsBeforeArchive: "_qs));
    EXPECT_TRUE(log.contains(u"SyncEngine._reviveResolvableFailedItems: "_qs));
}

// Reviving means replacing local ids in the payload by server ids and giving the row a fresh set
// of tries. It is worth doing only if the payload really changes and the earlier failure could
// have come from a reference.
TEST(PushFailures, revivesExhaustedRowsWhoseReferencesNowResolve)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    SyncQueueDao queue(db);
    // The server id is stored as the text '12', but the rewritten payload must carry it as the
    // number 12.
    execute(db, u"INSERT INTO contacts (id, server_id, name) VALUES (?, '12', 'Customer'), (?, NULL, 'New')"_qs,
            {contactId, unsyncedContactId});
    const std::string local = contactId.toStdString();
    // For the known contact this goes from
    // {"customer_id":"c0000000-…-000000000001","order_amount":5.5} to
    // {"customer_id":12,"order_amount":5.5}. ordered_json keeps the keys in the order written and
    // dump() adds no spaces, so the results can be compared as plain text.
    const QString waiting = QString::fromStdString(json{{"customer_id", local}, {"order_amount", 5.5}}.dump());
    const QString resolved = QString::fromStdString(json{{"customer_id", 12}, {"order_amount", 5.5}}.dump());
    const QString timeout = u"FK resolution timeout: dependency not synced within 24h"_qs;

    struct Case
    {
        const char *what;
        QueueRow queued;
        bool revived;
    };
    // Each refused case fails for one reason. A 422 with an empty body says nothing of a
    // reference, so it stays failed, while a 422 whose body holds "exists:contacts" is revived.
    // The Arabic message carries no status code, yet still counts as a validation failure. The two
    // payloads already holding 12 show that the comparison is by value and not by text: other
    // spacing is no change, and sending the same content again would only fail again.
    const Case cases[] = {
        {"reference timeout, customer synced since", {u"order"_qs, orderId, u"create"_qs, waiting, 10, timeout}, true},
        {"no error text", {u"order"_qs, orderId, u"create"_qs, waiting, 10, std::nullopt}, true},
        {"validation failure", {u"order"_qs, orderId, u"create"_qs, waiting, 20, u"Server error (422): {}"_qs}, false},
        {"validation failure naming a reference",
         {u"order"_qs, orderId, u"create"_qs, waiting, 20,
          u"Server error (422): {\"customer_id\":[\"exists:contacts\"]}"_qs},
         true},
        {"Arabic required-field message", {u"order"_qs, orderId, u"create"_qs, waiting, 10, u"الاسم مطلوب"_qs}, false},
        {"same JSON once re-resolved", {u"order"_qs, orderId, u"create"_qs, resolved, 10, timeout}, false},
        {"same values, other spacing",
         {u"order"_qs, orderId, u"create"_qs, u"{\"customer_id\": 12, \"order_amount\": 5.5}"_qs, 10, timeout},
         false},
        {"reference still missing",
         {u"order"_qs, orderId, u"create"_qs,
          QString::fromStdString(json{{"customer_id", unsyncedContactId.toStdString()}}.dump()), 10, timeout},
         false},
        {"deletion", {u"order"_qs, orderId, u"delete"_qs, waiting, 10, timeout}, false},
        {"payload that is no object", {u"order"_qs, orderId, u"create"_qs, u"[1]"_qs, 10, timeout}, false},
        {"payload that is no JSON", {u"order"_qs, orderId, u"create"_qs, u"{oops"_qs, 10, timeout}, false},
    };
    std::vector<qint64> ids;
    for (const Case &c : cases)
        ids.push_back(enqueue(db, c.queued));
    // Its reference would resolve just as well, but it has a try left, so the revival must leave
    // its payload alone.
    const qint64 notExhausted =
        enqueue(db, {u"order"_qs, orderId, u"create"_qs, waiting, exhausted - 1, timeout}); // sent again anyway
    LogCapture log;

    const int revived = await(PushFailures::reviveResolvableFailedItems(db, queue));

    int expected = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const SqlRow r = queueRow(db, ids[i]);
        // A revived row looks newly queued: pending, no tries used, no old error and the resolved
        // payload. The expected total is counted from the table and comes to 3 with these cases,
        // so a new case needs no second edit.
        if (c.revived) {
            ++expected;
            EXPECT_EQ(r.text(u"status"), u"pending"_qs) << c.what;
            EXPECT_EQ(r.integer(u"retry_count"), 0) << c.what;
            EXPECT_TRUE(isNull(r.value(u"error_message"))) << c.what;
            EXPECT_EQ(r.text(u"payload"), resolved) << c.what;
        } else {
            // Rows not revived must keep their payload character for character, even the one with
            // extra spaces, so a mere reformatting would be caught here too.
            EXPECT_EQ(r.text(u"status"), u"failed"_qs) << c.what;
            EXPECT_EQ(r.integer(u"retry_count"), c.queued.retryCount) << c.what;
            EXPECT_EQ(r.text(u"payload"), c.queued.payload) << c.what;
        }
    }
    EXPECT_EQ(revived, expected);
    EXPECT_EQ(queueRow(db, notExhausted).text(u"payload"), waiting) << "only exhausted rows are rewritten";
    EXPECT_TRUE(log.contains(u"SyncEngine: revived order/"_qs + orderId + u" — FKs now resolvable"_qs));
}

// Both rows hold the same order and payload and differ only in the trigger on the first. The
// result must therefore be 1: the failed write is not counted and does not stop the second row.
TEST(PushFailures, aRowThatCannotBeRevivedStaysExhaustedAndTheNextIsTried)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    SyncQueueDao queue(db);
    execute(db, u"INSERT INTO contacts (id, server_id, name) VALUES (?, '12', 'Customer')"_qs, {contactId});
    const QString payload = QString::fromStdString(json{{"customer_id", contactId.toStdString()}}.dump());
    const qint64 blocked = enqueue(db, {u"order"_qs, orderId, u"create"_qs, payload});
    const qint64 other = enqueue(db, {u"order"_qs, orderId, u"create"_qs, payload});
    blockWrites(db, "UPDATE", u"sync_queue"_qs, blocked);
    LogCapture log;

    EXPECT_EQ(await(PushFailures::reviveResolvableFailedItems(db, queue)), 1);

    EXPECT_TRUE(log.contains(u"SyncEngine._reviveResolvable["_qs + QString::number(blocked) + u"]: "_qs))
        << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(u" — will be archived"_qs));
    // The count still stands at the limit, which leaves the row for the archive as the log line
    // says.
    EXPECT_EQ(queueRow(db, blocked).integer(u"retry_count"), exhausted);
    EXPECT_EQ(queueRow(db, other).text(u"status"), u"pending"_qs);
}

// Called directly, without any queue row, because the final deletion works from the type and id
// alone. The id always comes as text, so "17" has to find the conversion stored under the integer
// 17.
TEST(PushFailures, finalizingAConfirmedDeletionRemovesOnlySafeDeleteRows)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    addProduct(db, productId, 1, 0);
    addConversion(db, 17);
    execute(db, u"INSERT INTO stock_takes (id, reference, date) VALUES (?, 'ST-1', 0)"_qs, {stockTakeId});
    Announcements announced(db);

    await(PushFailures::finalizeSafeDelete(db, u"product"_qs, productId));
    await(PushFailures::finalizeSafeDelete(db, u"unit_conversion"_qs, u"17"_qs));
    await(PushFailures::finalizeSafeDelete(db, u"stock_take"_qs, stockTakeId));

    EXPECT_EQ(count(db, u"products"_qs), 0);
    EXPECT_EQ(count(db, u"unit_conversions"_qs), 0);
    EXPECT_EQ(count(db, u"stock_takes"_qs), 1);
    // The sets are merged because the test does not care whether the two deletions are announced
    // together or one by one; only the table names count, and stock_takes must not be among them.
    QSet<QString> tables;
    for (const QSet<QString> &t : announced.seen)
        tables |= t;
    EXPECT_EQ(tables, (QSet<QString>{u"products"_qs, u"unit_conversions"_qs}));
}

// The trigger aborts the DELETE, so the brand stays in the table. The caller sees a normal return
// and the log is the only sign of the failure.
TEST(PushFailures, aFailingFinalDeletionIsLoggedNotThrown)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    execute(db, u"INSERT INTO brands (id, name) VALUES (?, 'House')"_qs, {brandId});
    blockWrites(db, "DELETE", u"brands"_qs, brandId);
    LogCapture log;

    await(PushFailures::finalizeSafeDelete(db, u"brand"_qs, brandId));

    EXPECT_TRUE(log.contains(u"SyncEngine._finalizeSafeDelete: brand/"_qs + brandId + u": "_qs));
    EXPECT_EQ(count(db, u"brands"_qs), 1);
}

// A refused order is user data, so it is marked and not removed: the time and reason are filled in
// and the amount stays at 9.5.
TEST(PushFailures, aRefusedDocumentIsMarkedRejectedAndKept)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    DataSyncService dataSync(db);
    execute(db, u"INSERT INTO orders (id, order_amount) VALUES (?, 9.5)"_qs, {orderId});
    SyncQueueData queued;
    queued.entityType = u"order"_qs;
    queued.entityId = orderId;
    queued.operation = u"create"_qs;

    await(PushFailures::rejectEntityWithRollback(db, dataSync, queued, 422, u"HTTP 422 (permanent): bad total"_qs));

    const SqlRows rows = await(
        db.rawSelect(u"SELECT order_amount, rejected_at, rejection_reason FROM orders WHERE id = ?"_qs, {orderId}));
    ASSERT_EQ(rows.size(), 1u) << "nothing is rolled back";
    EXPECT_FALSE(isNull(rows[0].value(u"rejected_at")));
    EXPECT_TRUE(rows[0].text(u"rejection_reason").contains(u"bad total"_qs));
    EXPECT_EQ(rows[0].real(u"order_amount"), 9.5);
}

TEST(PushFailures, oneVerdictForEachAnswerWhateverRoadItCameBy)
{
    using enum PushVerdict;
    using Kind = HttpError::Kind;
    // Status and error are set independently. A status with an error is a failed request that had
    // a reply, a status alone is a reply handed back, an error alone means no reply came, and
    // neither stands for a failure of the program itself.
    struct Case
    {
        const char *operation;
        int status; // 0: no reply
        const char *body;
        std::optional<Kind> error;
        PushVerdict verdict;
    };
    // The same status can mean different things. 404 and 410 settle a deletion, since the record
    // is gone, but are retried for other operations. A 403 is a refusal unless its message shows
    // the step was already taken. The two 500 rows with different errors must agree, as must every
    // other pair of ways to the same answer.
    const Case cases[] = {
        {"create", 201, "{}", std::nullopt, done},
        {"delete", 404, "{}", Kind::badResponse, deletionGone},
        {"delete", 410, "{}", Kind::badResponse, deletionGone},
        {"update", 404, "{}", Kind::badResponse, retry},
        {"create", 410, "{}", Kind::badResponse, retry},
        {"approve", 403, R"({"message":"Only draft purchase returns can be approved"})", Kind::badResponse,
         alreadyProcessed},
        {"create", 403, R"({"message":"No"})", Kind::badResponse, refused},
        {"create", 400, "{}", Kind::badResponse, refused},
        {"create", 422, "{}", Kind::badResponse, refused},
        {"create", 401, "{}", Kind::badResponse, signedOut},
        {"update", 409, "{}", Kind::badResponse, conflict},
        {"create", 429, "{}", Kind::badResponse, rateLimited},
        {"create", 408, "{}", Kind::badResponse, retry},
        {"create", 500, "{}", Kind::badResponse, retry},
        {"create", 502, "{}", Kind::badResponse, retry},
        {"create", 500, "{}", std::nullopt, retry}, // handed back as a reply
        {"create", 0, "", Kind::connectionError, connectionLost},
        {"create", 0, "", Kind::connectionTimeout, connectionLost},
        {"create", 0, "", Kind::receiveTimeout, connectionLost},
        {"delete", 0, "", Kind::cancelled, connectionLost},
        {"create", 0, "", Kind::unknown, retry}, // a reply cut short or unreadable
        {"create", 0, "", std::nullopt, retry},  // an error of our own
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.status));
        std::optional<HttpResponse> reply;
        // Status 0 leaves the reply empty, so classify gets a null pointer for it; the error, if
        // there is one, then carries no reply either.
        if (c.status > 0) {
            reply = HttpResponse{};
            reply->status = c.status;
            reply->body = c.body;
        }
        std::optional<HttpError> error;
        if (c.error)
            error.emplace(*c.error, HttpRequest{}, reply, u"failed"_qs);
        EXPECT_EQ(PushFailures::classify(QString::fromLatin1(c.operation), reply ? &*reply : nullptr,
                                         error ? &*error : nullptr),
                  c.verdict);
    }
}

TEST(PushFailures, aConflictIsFreeOnlyWhileItBringsANewerVersion)
{
    // The first argument is the version known so far, the second the one in the new answer. Only a
    // strictly higher second value counts as new, so a server repeating itself cannot earn free
    // retries for ever; a missing value on either side counts as not new.
    EXPECT_TRUE(PushFailures::conflictIsNew(3, 4));
    EXPECT_FALSE(PushFailures::conflictIsNew(4, 4)) << "the same answer again";
    EXPECT_FALSE(PushFailures::conflictIsNew(5, 4));
    EXPECT_FALSE(PushFailures::conflictIsNew(std::nullopt, 4)) << "nothing known to compare with";
    EXPECT_FALSE(PushFailures::conflictIsNew(3, std::nullopt));

    HttpResponse reply;
    reply.body = R"({"version": 9, "server_version": 8})";
    // server_version wins over version when both are there, so this gives 8 and not 9. A version
    // written as text, or a body that is no object, gives no version at all, and conflictIsNew
    // then answers false.
    EXPECT_EQ(PushFailures::conflictVersion(&reply), 8);
    reply.body = R"({"version": "9"})";
    EXPECT_EQ(PushFailures::conflictVersion(&reply), std::nullopt);
    reply.body = "[8]";
    EXPECT_EQ(PushFailures::conflictVersion(&reply), std::nullopt);
}
