/*
 * Feeds server replies, written as JSON literals, through ServerIdWriteBack against a database
 * that each test opens in its own TestScope. A test inserts a local row, awaits
 * updateLocalServerId with the entity type, the local id and the reply body, and then reads the
 * row back with SQL. The helpers reduce that read to one string, so a table of cases can hold its
 * expected result as plain text. Two failures are kept apart: a reply with no usable id raises
 * ServerIdExtractionException, while a reply whose id could not be stored raises
 * ServerIdWriteBackException. Tests that check logging create a LogCapture before the call and
 * read its lines afterwards.
 */
#include "core/sync/server_id_write_back.h"

#include "core/auth/log_capture.h"
#include "core/db/app_database.h"
#include "core/sync/server_id_extraction_exception.h"
#include "minimal_rows.h"
#include "test_scope.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

// Blocks on the query through await, so the statement has taken effect before the next line of the
// test runs.
void exec(AppDatabase &db, const QString &sql, SqlArgs args = {})
{
    await(db.rawExecute(sql, std::move(args)));
}

// Takes the first column of the first row. No row and a NULL column both come back as an empty
// value, so callers that must tell them apart have to count rows instead.
SqlValue value(AppDatabase &db, const QString &sql, SqlArgs args = {})
{
    const SqlRows rows = await(db.rawSelect(sql, std::move(args)));
    if (rows.empty())
        return {};
    return rows.front().at(0);
}

// Turns a NULL, or a missing row, into the visible marker <NULL>. A failed comparison then prints
// something readable and cannot be mistaken for an empty string.
QString text(AppDatabase &db, const QString &sql, SqlArgs args = {})
{
    const SqlValue v = value(db, sql, std::move(args));
    return isNull(v) ? u"<NULL>"_qs : sqlValueText(v);
}

// Leaves synced out of the insert, so the row keeps the column's default. Without serverId the
// column is bound as NULL, which stands for a product the server has not named yet.
void addProduct(AppDatabase &db, const QString &id, const std::optional<QString> &serverId = std::nullopt)
{
    exec(db, u"INSERT INTO products (id, server_id, name, selling_price) VALUES (?, ?, 'Tea', 5)"_qs,
         {id, serverId ? SqlValue(*serverId) : SqlValue()});
}

// Gives <NULL> when the product has no server id, the same marker text() uses.
QString productServerId(AppDatabase &db, const QString &id)
{
    return text(db, u"SELECT server_id FROM products WHERE id = ?"_qs, {id});
}

// A local id of the length the device makes.
QString localId(char fill)
{
    return QString(36, QLatin1Char(fill));
}

} // namespace

// Pins the search order with replies that hold several candidates. A top-level id wins over
// order_id whatever the key order, as {"order_id": 1, "id": 2} gives 2. A flat key such as
// stock_take_id wins over data.id, and a named object such as conversion wins over data. A null
// id, or an object without one, does not stop the search: {"payment": {"id": null}, "data": {"id":
// 6}} gives 6.
TEST(ServerIdWriteBack, findsTheIdInEachReplyShape)
{
    struct Case
    {
        const char *body;
        const char *stored;
    };
    // Ids are stored as text, whatever their JSON type. 42.0 must lose its fraction and become 42,
    // and 9007199254740993, which is 2^53 + 1, would come out changed if it passed through a
    // double.
    const Case cases[] = {
        {R"({"id": 7})", "7"},
        {R"({"id": "abc"})", "abc"},
        {R"({"id": "inv-7_B"})", "inv-7_B"},
        {R"({"id": 42.0})", "42"},
        {R"({"id": 9007199254740993})", "9007199254740993"},
        {R"({"id": null, "order_id": 12})", "12"},
        {R"({"order_id": 1, "id": 2})", "2"},
        {R"({"purchase_order_id": 3})", "3"},
        {R"({"purchase_invoice_id": "PI-4"})", "PI-4"},
        {R"({"voucher_id": 5})", "5"},
        {R"({"stock_take_id": 4, "data": {"id": 5}})", "4"},
        {R"({"stock_take": {"id": 11}})", "11"},
        {R"({"data": {"id": 15}})", "15"},
        {R"({"product": {"name": "x"}, "data": {"id": 9}})", "9"},
        {R"({"data": {"id": 1}, "conversion": {"id": 21}})", "21"},
        {R"({"payment": {"id": null}, "data": {"id": 6}})", "6"},
        {R"({"grn": {"id": 13}, "data": {"id": 1}})", "13"},
        {R"({"success": true, "sales_return": {"id": 31, "return_number": "SR-1"}})", "31"},
        {R"({"purchase_return": {"id": 32}, "data": {"id": 1}})", "32"},
    };
    // Each product gets an id of its own: server ids are unique within a table.
    TestScope scope;
    AppDatabase &db = scope.database();
    int n = 0;
    for (const Case &c : cases) {
        const QString id = u"p-"_qs + QString::number(++n);
        // Inserted just before its own write-back, not all up front: every product starts with the
        // server id "old", and two rows holding it at once would break the uniqueness within the
        // table.
        addProduct(db, id, u"old"_qs);
        await(ServerIdWriteBack::updateLocalServerId(db, u"product"_qs, id, json::parse(c.body)));
        EXPECT_EQ(productServerId(db, id), QString::fromLatin1(c.stored)) << c.body;
    }
    // Counts the rows whose name and synced flag are still as inserted. The total must equal n,
    // one for each case; a write-back that also marked products synced would lower it.
    EXPECT_EQ(text(db, u"SELECT COUNT(*) FROM products WHERE name = 'Tea' AND synced = 0"_qs), QString::number(n))
        << "a product's write-back touches only its server id";
}

// Each kind answers its creation in its own shape; the record's id, and a document's number,
// come from the object the reply holds the record in.
TEST(ServerIdWriteBack, eachKindsReplyShapeNamesItsRecord)
{
    struct Case
    {
        const char *type;
        const char *table;
        const char *body;
        const char *columns; // read back, joined by "|"
        const char *expected;
    };
    // Unlike the replies above, these are read in the light of the type. A sales_return reply
    // {"id": 1, "sales_return": {"id": 31}} gives 31, because the object named after the record
    // goes before the top-level id. Two type names, grn and goods_received_note, lead to the same
    // table. In supplier payments the key transection_id, spelled this way in the replies, fills
    // voucher_id.
    const Case cases[] = {
        {"purchase_order", "purchase_orders", R"({"success": true, "purchase_order": {"id": 5}})", "server_id", "5"},
        {"purchase_order", "purchase_orders", R"({"purchase_order_id": 6, "data": {"id": 1}})", "server_id", "6"},
        {"supplier_payment", "supplier_payments", R"({"data": {"id": 7, "transection_id": 88}})",
         "server_id || '|' || IFNULL(voucher_id, '-')", "7|88"},
        {"supplier_payment", "supplier_payments", R"({"payment": {"id": 4, "transection_id": 89}})",
         "server_id || '|' || IFNULL(voucher_id, '-')", "4|89"},
        {"purchase_invoice", "purchase_invoices", R"({"data": {"id": 9, "invoice_number": "PI-9"}})",
         "server_id || '|' || invoice_number", "9|PI-9"},
        {"grn", "goods_received_notes", R"({"data": {"id": 3, "grn_number": "GRN-3"}})",
         "server_id || '|' || grn_number", "3|GRN-3"},
        {"goods_received_note", "goods_received_notes", R"({"grn": {"id": 8, "number": "GRN-8"}})",
         "server_id || '|' || grn_number", "8|GRN-8"},
        {"stock_take", "stock_takes", R"({"stock_take": {"id": 11}})", "server_id", "11"},
        {"stock_take", "stock_takes", R"({"stock_take_id": 10})", "server_id", "10"},
        {"contact", "contacts", R"({"contact": {"id": 12}})", "server_id", "12"},
        {"account", "accounts", R"({"account": {"id": 13}})", "server_id", "13"},
        {"product", "products", R"({"product": {"id": 14}})", "server_id", "14"},
        {"order", "orders", R"({"order_id": 15})", "server_id", "15"},
        {"voucher", "vouchers", R"({"voucher_id": 16})", "server_id", "16"},
        {"category", "categories", R"({"data": {"id": 17}})", "server_id", "17"},
        {"sales_return", "sales_returns", R"({"id": 1, "sales_return": {"id": 31}})", "server_id", "31"},
        {"purchase_return", "purchase_returns", R"({"data": {"id": 32}})", "server_id", "32"},
    };
    for (const Case &c : cases) {
        // A fresh database for each case, since all of them insert a row called r1 and several
        // share a table.
        TestScope scope;
        AppDatabase &db = scope.database();
        const QString table = QString::fromLatin1(c.table);
        MinimalRows::insert(db, table, u"r1"_qs);
        await(ServerIdWriteBack::updateLocalServerId(db, QString::fromLatin1(c.type), u"r1"_qs, json::parse(c.body)));
        // In SQLite, joining anything to NULL with || gives NULL, so one unset column turns the
        // whole result into <NULL> and fails the comparison. IFNULL around voucher_id keeps the
        // server id visible in that case.
        EXPECT_EQ(
            text(db, u"SELECT "_qs + QString::fromLatin1(c.columns) + u" FROM "_qs + table + u" WHERE id = 'r1'"_qs),
            QString::fromLatin1(c.expected))
            << c.type << " " << c.body;
    }
}

// The exception must carry enough to find the change again: the type, the local id and a preview
// of the body. A list is refused even when its first element has an id, because the reply itself
// must be the object.
TEST(ServerIdWriteBack, aReplyWithoutAnIdRaisesBeforeAnythingIsWritten)
{
    struct Case
    {
        const char *name;
        json body;
        // Empty only for a missing body. The exception's text then shows <null> in its place,
        // while a JSON string is previewed without quotes, as in Created.
        std::optional<QString> preview;
    };
    const Case cases[] = {
        {"nested data not an object", json::parse(R"({"data": 5})"), u"{\"data\":5}"_qs},
        {"empty object", json::object(), u"{}"_qs},
        {"only null ids", json::parse(R"({"id": null, "data": {"id": null}})"),
         u"{\"id\":null,\"data\":{\"id\":null}}"_qs},
        {"list", json::parse(R"([{"id": 1}])"), u"[{\"id\":1}]"_qs},
        {"text body", json("Created"), u"Created"_qs},
        {"missing body", json(), std::nullopt},
    };
    TestScope scope;
    AppDatabase &db = scope.database();
    addProduct(db, u"p1"_qs, u"old"_qs);
    for (const Case &c : cases) {
        // A try block instead of EXPECT_THROW, because the fields of the caught exception are
        // checked too. ADD_FAILURE covers the case where the call returns normally.
        try {
            await(ServerIdWriteBack::updateLocalServerId(db, u"product"_qs, u"p1"_qs, c.body));
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const ServerIdExtractionException &e) {
            EXPECT_EQ(e.entityType(), u"product"_qs) << c.name;
            EXPECT_EQ(e.localId(), u"p1"_qs) << c.name;
            EXPECT_EQ(e.responsePreview(), c.preview) << c.name;
            EXPECT_EQ(e.text(), u"ServerIdExtractionException(product/p1): no id in response body \u2014 row kept "
                                u"pending. Preview: "_qs +
                                    c.preview.value_or(u"<null>"_qs))
                << c.name;
            EXPECT_EQ(QString::fromUtf8(e.what()), e.text()) << c.name;
        }
        // The old server id must survive the exception; a write made before the id was checked
        // would show here.
        EXPECT_EQ(productServerId(db, u"p1"_qs), u"old"_qs) << c.name;
    }
}

// The id must be a whole number above zero or a non-empty text without characters such as a slash,
// question mark, space or percent sign; the earlier cases show that letters, digits, hyphen and
// underscore pass. An unusable id is not skipped like a null one: {"id": -7, "order_id": 5} raises
// and does not fall back to 5.
TEST(ServerIdWriteBack, anIdThatNamesNoRecordIsAReplyWithoutAnId)
{
    // Each of these was once stored as the record's server id and the record marked synced.
    const char *const bodies[] = {
        R"({"id": 1.2e+29})",
        R"({"id": ""})",
        R"({"id": true})",
        R"({"id": {}})",
        R"({"id": -7})",
        R"({"id": 0})",
        R"({"id": 12.75})",
        R"({"id": "a/b"})",
        R"({"id": "5?x=1"})",
        R"({"id": "a b"})",
        R"({"id": [1]})",
        R"({"id": "%LOCAL_x%"})",
        R"({"id": -7, "order_id": 5})", // the first id present decides
    };
    TestScope scope;
    AppDatabase &db = scope.database();
    // One product serves every body, because none of them may change it. If one did, the checks
    // for the bodies after it would fail as well.
    addProduct(db, u"p1"_qs, u"old"_qs);
    for (const char *body : bodies) {
        EXPECT_THROW(await(ServerIdWriteBack::updateLocalServerId(db, u"product"_qs, u"p1"_qs, json::parse(body))),
                     ServerIdExtractionException)
            << body;
        EXPECT_EQ(productServerId(db, u"p1"_qs), u"old"_qs) << body;
    }
    // Both sides of the length limit: a text of exactly maxServerIdLength characters is an id, and
    // one character more gives no value.
    const std::string longest(ServerIdWriteBack::maxServerIdLength, 'a');
    EXPECT_EQ(ServerIdWriteBack::serverIdText(json(longest)), QString::fromStdString(longest));
    EXPECT_FALSE(ServerIdWriteBack::serverIdText(json(longest + "a")));
    // 9223372036854775807 is 2^63 - 1, the largest signed 64-bit number. The next unsigned value
    // no longer fits and must be refused, not wrapped to a negative id.
    EXPECT_EQ(ServerIdWriteBack::serverIdText(json(std::uint64_t(9223372036854775807u))), u"9223372036854775807"_qs);
    EXPECT_FALSE(ServerIdWriteBack::serverIdText(json(std::uint64_t(9223372036854775808u))));
}

// Documents differ from products in that the write-back also sets synced to 1 and may replace the
// number and the status. Each field is looked up separately: first in the object that holds the
// record, then at the top level. For pi2 the nested N1 and s1 win over TOP and top, while pi1
// finds its number inside and its status outside.
TEST(ServerIdWriteBack, documentsTakeTheirNumberAndStatusFromTheReply)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    exec(db, u"INSERT INTO purchase_invoices (id, invoice_number, status) VALUES ('pi1', 'LOCAL-1', 'draft'), "
             u"('pi2', 'LOCAL-2', 'draft'), ('pi3', 'PI-LOCAL-3', 'draft')"_qs);
    // Both voucher ids start as NULL, so whatever is read back came from the reply. The second
    // payment also has no number, which shows that a number from the reply fills an empty column
    // as well as replacing a local one.
    exec(db, u"INSERT INTO supplier_payments (id, payment_number, supplier_id, payment_account_id, amount, "
             u"voucher_id) VALUES ('sp1', 'SP-LOCAL', 's', 'a', 10, NULL), ('sp2', NULL, 's', 'a', 10, NULL)"_qs);
    // The status is left to the column's default, which the first case below expects to find
    // unchanged as draft.
    exec(db, u"INSERT INTO goods_received_notes (id, grn_number, purchase_order_id, supplier_id, received_date) "
             u"VALUES ('g1', 'GRN-LOCAL', 'po', 's', 0), ('g2', 'GRN-LOCAL', 'po', 's', 0)"_qs);

    struct Case
    {
        const char *type;
        const char *id;
        const char *body;
        const char *table;
        const char *columns; // read back, joined by "|"
        const char *expected;
    };
    // For sp2 the reply carries both voucher_id and transection_id, and voucher_id wins with v1.
    // Its payment_number is the JSON number 7 found at the top level, and it is stored as the text
    // 7.
    const Case cases[] = {
        // The number in the nested object, the status only at the top level.
        {"purchase_invoice", "pi1", R"({"invoice": {"id": 31, "invoice_number": "PI-0031"}, "status": "approved"})",
         "purchase_invoices", "server_id || '|' || invoice_number || '|' || status || '|' || synced",
         "31|PI-0031|approved|1"},
        {"purchase_invoice", "pi2",
         R"({"invoice": {"id": 1, "invoice_number": "N1", "status": "s1"}, "invoice_number": "TOP", "status": "top"})",
         "purchase_invoices", "server_id || '|' || invoice_number || '|' || status || '|' || synced", "1|N1|s1|1"},
        // The store's reply: the id at the top, the invoice's own object under "data".
        {"purchase_invoice", "pi3",
         R"({"success": true, "id": 12, "data": {"invoice": {"id": 12, "invoice_number": "PI-000012", "status": "approved"}}})",
         "purchase_invoices", "server_id || '|' || invoice_number || '|' || status || '|' || synced",
         "12|PI-000012|approved|1"},
        // No payment number in the reply: the local one stays.
        {"supplier_payment", "sp1", R"({"payment": {"id": 4, "transection_id": 88}})", "supplier_payments",
         "server_id || '|' || payment_number || '|' || voucher_id || '|' || synced", "4|SP-LOCAL|88|1"},
        {"supplier_payment", "sp2",
         R"({"payment": {"id": 5, "voucher_id": "v1", "transection_id": "t1"}, "payment_number": 7})",
         "supplier_payments", "server_id || '|' || payment_number || '|' || voucher_id || '|' || synced", "5|7|v1|1"},
        // "number" stands in for a missing "grn_number"; the status was not sent and stays.
        {"grn", "g1", R"({"grn": {"id": 3, "number": "GRN-9"}})", "goods_received_notes",
         "server_id || '|' || grn_number || '|' || status || '|' || synced", "3|GRN-9|draft|1"},
        {"goods_received_note", "g2", R"({"id": 6, "grn_number": "GRN-6", "status": "received"})",
         "goods_received_notes", "server_id || '|' || grn_number || '|' || status || '|' || synced",
         "6|GRN-6|received|1"},
    };
    // The cases can share one database because each names a row of its own.
    for (const Case &c : cases) {
        await(ServerIdWriteBack::updateLocalServerId(db, QString::fromLatin1(c.type), QString::fromLatin1(c.id),
                                                     json::parse(c.body)));
        EXPECT_EQ(text(db,
                       u"SELECT "_qs + QString::fromLatin1(c.columns) + u" FROM "_qs + QString::fromLatin1(c.table) +
                           u" WHERE id = ?"_qs,
                       {QString::fromLatin1(c.id)}),
                  QString::fromLatin1(c.expected))
            << c.type << " " << c.body;
    }
}

// A queued conversion is known by its pair of units, joined as from-to, and not by the row's own
// id. Several rows may hold the same pair, so a reply goes to the oldest row of that pair that
// still has no server id.
TEST(ServerIdWriteBack, eachConversionReplyStampsTheConversionItsChangeCreated)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    const QString a = localId('a'), b = localId('b'), c = localId('c'), d = localId('d');
    // Sets synced to match the server id, 0 without one and 1 with one, so a row begins either
    // waiting or settled. The new row has the highest id, which is how MAX(id) finds it.
    const auto addConversion = [&](const QString &from, const QString &to, const SqlValue &serverId) {
        exec(db,
             u"INSERT INTO unit_conversions (server_id, from_unit_id, to_unit_id, conversion_factor, synced) "
             u"VALUES (?, ?, ?, 12, ?)"_qs,
             {serverId, from, to, qint64(isNull(serverId) ? 0 : 1)});
        return std::get<qint64>(value(db, u"SELECT MAX(id) FROM unit_conversions"_qs));
    };
    // The insertion order matters. The settled row is the oldest of pair a-b and must be passed
    // over, first comes before second, and the row for c-d sits between them.
    const qint64 known = addConversion(a, b, u"10"_qs);
    const qint64 first = addConversion(a, b, {});
    const qint64 other = addConversion(c, d, {});
    const qint64 second = addConversion(a, b, {});
    // Shows a row as server id and synced flag, so a waiting row reads -/0 and a stamped one reads
    // 21/1.
    const auto state = [&](qint64 id) {
        return text(db, u"SELECT IFNULL(server_id, '-') || '/' || synced FROM unit_conversions WHERE id = ?"_qs, {id});
    };

    // Row first is older than row other and also waiting, so this reply would land on the wrong
    // row if age alone decided.
    await(ServerIdWriteBack::updateLocalServerId(db, u"unit_conversion"_qs, c + u"-"_qs + d,
                                                 json::parse(R"({"conversion": {"id": 21}})")));
    EXPECT_EQ(state(other), u"21/1"_qs);
    EXPECT_EQ(state(first), u"-/0"_qs) << "another change's conversion keeps waiting";
    EXPECT_EQ(state(second), u"-/0"_qs);

    // Both first and second match this pair; the older one takes id 20.
    await(ServerIdWriteBack::updateLocalServerId(db, u"unit_conversion"_qs, a + u"-"_qs + b,
                                                 json::parse(R"({"id": 20})")));
    EXPECT_EQ(state(first), u"20/1"_qs);
    EXPECT_EQ(state(second), u"-/0"_qs) << "one reply stamps one conversion";
    EXPECT_EQ(state(known), u"10/1"_qs) << "a conversion with a server id keeps it";

    // The pair read the other way round names no waiting conversion.
    await(ServerIdWriteBack::updateLocalServerId(db, u"unit_conversion"_qs, b + u"-"_qs + a,
                                                 json::parse(R"({"id": 30})")));
    EXPECT_EQ(text(db, u"SELECT COUNT(*) FROM unit_conversions WHERE server_id = '30'"_qs), u"0"_qs);
    EXPECT_EQ(state(second), u"-/0"_qs);

    // With first stamped, second is now the oldest waiting row of the pair and takes this reply.
    await(ServerIdWriteBack::updateLocalServerId(db, u"unit_conversion"_qs, a + u"-"_qs + b,
                                                 json::parse(R"({"id": 22})")));
    EXPECT_EQ(state(second), u"22/1"_qs);
}

// The replies here hold a good id; it is the local key that cannot be read. That counts as a
// failed write, with ServerIdWriteBackException, and not as a reply without an id.
TEST(ServerIdWriteBack, aConversionIdThatNamesNoTwoUnitsWritesNothingAndSaysSo)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    const QString a = localId('a'), b = localId('b');
    exec(db, u"INSERT INTO unit_conversions (from_unit_id, to_unit_id, conversion_factor) VALUES (?, ?, 12)"_qs,
         {a, b});
    // A valid key is 36 + 1 + 36 = 73 characters with a hyphen in the middle. These have no
    // separator (72), the wrong separator (73), one character too many (74), and only one unit
    // (36).
    for (const QString &entityId : {a + b, a + u"_"_qs + b, a + u"-"_qs + b + u"x"_qs, a}) {
        LogCapture log;
        EXPECT_THROW(await(ServerIdWriteBack::updateLocalServerId(db, u"unit_conversion"_qs, entityId,
                                                                  json::parse(R"({"id": 5})"))),
                     ServerIdWriteBackException);
        EXPECT_TRUE(log.contains(u"SyncEngine._updateLocalServerId [unit_conversion/"_qs + entityId + u"]: "_qs))
            << entityId.toStdString();
        // The success line must not appear beside the error, or the log would claim an id was
        // saved that no row holds.
        EXPECT_FALSE(log.contains(u"saved serverId"_qs));
    }
    // The single conversion must still be waiting after all four attempts.
    EXPECT_EQ(text(db, u"SELECT COUNT(*) FROM unit_conversions WHERE server_id IS NULL AND synced = 0"_qs), u"1"_qs);
}

// These types still go through the id search, so an empty reply raises for them as for any other
// type. With an id present the call succeeds and logs it, although there is no row to update.
TEST(ServerIdWriteBack, aTypeWithoutATableFindsItsIdAndWritesNothing)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // The product has the same local id as the changes below, so a write that fell through to the
    // products table would be seen at the end.
    addProduct(db, u"x1"_qs);
    for (const QString &type : {u"refund"_qs, u"stock_adjustment"_qs}) {
        // Made anew on each pass, so the exact comparison of lines sees only what this type
        // logged.
        LogCapture log;
        await(ServerIdWriteBack::updateLocalServerId(db, type, u"x1"_qs, json::parse(R"({"data": {"id": 5}})")));
        EXPECT_EQ(log.lines(), QStringList{u"SyncEngine: saved serverId=5 for "_qs + type + u"/x1"_qs});
        EXPECT_THROW(await(ServerIdWriteBack::updateLocalServerId(db, type, u"x1"_qs, json::object())),
                     ServerIdExtractionException);
    }
    EXPECT_EQ(productServerId(db, u"x1"_qs), u"<NULL>"_qs);
}

// Covers three outcomes in turn: a success with its one log line, a statement the database
// rejects, and a database that is closed. Both failures must reach the caller as an exception as
// well as the log, since the caller decides from it whether the change stays queued.
TEST(ServerIdWriteBack, aFailedWriteIsLoggedAndReportedSoTheChangeIsKept)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    addProduct(db, u"p1"_qs, u"old"_qs);
    {
        LogCapture log;
        await(ServerIdWriteBack::updateLocalServerId(db, u"product"_qs, u"p1"_qs, json::parse(R"({"id": 8})")));
        EXPECT_EQ(log.lines(), QStringList{u"SyncEngine: saved serverId=8 for product/p1"_qs});
    }
    // Without its table the update for the order fails inside the database, although the reply
    // itself is fine.
    exec(db, u"DROP TABLE orders"_qs);
    {
        LogCapture log;
        EXPECT_THROW(
            await(ServerIdWriteBack::updateLocalServerId(db, u"order"_qs, u"o1"_qs, json::parse(R"({"id": 9})"))),
            ServerIdWriteBackException);
        // ASSERT, because the lines below read front(), which needs a line to be there.
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().front().startsWith(u"SyncEngine._updateLocalServerId [order/o1]: "_qs))
            << log.lines().front().toStdString();
        // The prefix holds order/o1 but not the plural, so this match can come only from the
        // database error's own text.
        EXPECT_TRUE(log.lines().front().contains(u"orders"_qs)) << "the error names what failed";
    }
    // Closed last, since the earlier blocks need an open database.
    db.close();
    {
        LogCapture log;
        EXPECT_THROW(
            await(ServerIdWriteBack::updateLocalServerId(db, u"product"_qs, u"p1"_qs, json::parse(R"({"id": 10})"))),
            ServerIdWriteBackException);
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().front().startsWith(u"SyncEngine._updateLocalServerId [product/p1]: "_qs));
    }
}

// The limit applies to the text before the suffix: 801 characters become the first 800 plus a
// suffix of 12, which is 812 in all. Exactly 800 characters pass unchanged.
TEST(ServerIdWriteBack, previewsAreCutAfterEightHundredCharacters)
{
    const QString suffix = u"\u2026[truncated]"_qs;
    const QString exact(800, u'a');
    const QString longer = exact + u"b"_qs;
    // This letter takes two bytes in UTF-8, so 801 of them are 1602 bytes. A limit counted in
    // bytes would cut after 400 letters.
    const QString arabic(801, QChar(0x0628));
    struct Case
    {
        const char *name;
        std::optional<QString> preview;
        std::optional<QString> expected;
    };
    // An object is previewed as compact JSON and cut in that form. The opening of the long object
    // takes 12 of the 800 characters, leaving 788 for the message. A null QString gives no preview
    // while an empty one gives an empty preview, and text that is not valid UTF-8, which the JSON
    // library refuses to write out, gives none instead of raising.
    const Case cases[] = {
        {"800 characters", ServerIdWriteBack::previewResponse(exact), exact},
        {"801 characters", ServerIdWriteBack::previewResponse(longer), exact + suffix},
        {"801 characters as a JSON text", ServerIdWriteBack::previewResponse(json(longer.toStdString())),
         exact + suffix},
        {"counted in characters, not bytes", ServerIdWriteBack::previewResponse(json(arabic.toStdString())),
         arabic.left(800) + suffix},
        {"object", ServerIdWriteBack::previewResponse(json::parse(R"({"message": "ok", "n": [1, 2]})")),
         u"{\"message\":\"ok\",\"n\":[1,2]}"_qs},
        {"long object", ServerIdWriteBack::previewResponse(json{{"message", longer.toStdString()}}),
         (u"{\"message\":\""_qs + longer).left(800) + suffix},
        {"number", ServerIdWriteBack::previewResponse(json(42)), u"42"_qs},
        {"boolean", ServerIdWriteBack::previewResponse(json(false)), u"false"_qs},
        {"empty text", ServerIdWriteBack::previewResponse(QString(u""_qs)), u""_qs},
        {"null", ServerIdWriteBack::previewResponse(json()), std::nullopt},
        {"null text", ServerIdWriteBack::previewResponse(QString()), std::nullopt},
        {"text that cannot be encoded", ServerIdWriteBack::previewResponse(json{{"bad", std::string("\xff\xfe")}}),
         std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.preview, c.expected) << c.name;
}

// The name comes back only on an exact match, case included, so Products and a name with SQL after
// it are both refused. This set is narrower than the tables a reply can be written to:
// purchase_orders takes a server id above but is not a drift table.
TEST(ServerIdWriteBack, driftTablesAreTheTablesOfSafeDeletion)
{
    for (const char *name : {"unit_conversions", "contacts", "categories", "brands", "accounts", "products",
                             "product_variants", "vouchers", "orders", "units", "currencies"})
        EXPECT_EQ(ServerIdWriteBack::driftTableFor(QString::fromLatin1(name)), QString::fromLatin1(name)) << name;
    for (const char *name : {"sync_queue", "order_items", "purchase_orders", "Products", "products; --", ""})
        EXPECT_EQ(ServerIdWriteBack::driftTableFor(QString::fromLatin1(name)), std::nullopt) << name;
}

// The pull may bring the record a creation made before the creation's reply is read: the reply's
// id is then held by another row, the same record. The two become one: the row updated last
// stays (the one holding the id on a tie), and whatever named either names it.
TEST(ServerIdWriteBack, anIdAnotherRowHoldsMakesTheTwoRowsOne)
{
    struct Case
    {
        const char *name;
        qint64 localUpdated;
        qint64 pulledUpdated;
        bool localStays;
    };
    // With 100 against 200 the pulled row stays, and at 100 against 100 it stays too, because it
    // already holds the id. With 300 against 200 the local row stays and must take over id 77 from
    // the row that goes.
    const Case cases[] = {
        {"the pulled row is newer", 100, 200, false},
        {"both updated at the same second", 100, 100, false},
        {"the local row is newer", 300, 200, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestScope scope;
        AppDatabase &db = scope.database();
        const QString local = localId('a'), pulled = localId('b');
        exec(db, u"INSERT INTO products (id, name, selling_price, updated_at) VALUES (?, 'Tea', 5, ?)"_qs,
             {local, c.localUpdated});
        exec(db,
             u"INSERT INTO products (id, server_id, name, selling_price, updated_at) VALUES (?, '77', 'Tea', 5, ?)"_qs,
             {pulled, c.pulledUpdated});
        // One order line for each product, so whichever row is removed, some line pointed at it
        // and has to be moved to the other.
        for (const QString &product : {local, pulled})
            exec(db,
                 u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
                 u"VALUES (?, 'o', ?, 'Tea', 1, 5)"_qs,
                 {u"line-"_qs + product, product});

        await(ServerIdWriteBack::updateLocalServerId(db, u"product"_qs, local, json{{"id", 77}}));

        const QString kept = c.localStays ? local : pulled;
        // group_concat would list two ids separated by a comma if both rows were still there, so
        // equality also proves that one is left.
        EXPECT_EQ(text(db, u"SELECT group_concat(id) FROM products"_qs), kept);
        EXPECT_EQ(productServerId(db, kept), u"77"_qs);
        // DISTINCT folds the two lines into one value only when both name the kept product; a line
        // still naming the removed one would add a second id.
        EXPECT_EQ(text(db, u"SELECT group_concat(DISTINCT product_id) FROM order_items"_qs), kept);
    }
}
