/*
 * Checks how PayloadResolver turns local ids into server ids in a change before it is sent, both
 * in the endpoint path and in the JSON body. A test stores rows in the database of a TestScope,
 * calls the resolver through await, and compares the answer with a table of expected values. For a
 * path the answer is the path to send, or nullopt when the change has to wait. For a body it is a
 * flag that says whether the change may go out, while the body itself is rewritten in place, so
 * the tests check both. The later tests cover what the two rest on: the lookup of a server id by
 * table name, and the rules that decide whether a text is an id, an integer or plain text.
 */
#include "core/sync/payload_resolver.h"

#include "core/auth/log_capture.h"
#include "core/db/app_database.h"
#include "core/sync/push_request.h"
#include "minimal_rows.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <map>

using json = nlohmann::ordered_json;

// Readable failure messages for texts.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Local ids of the records the payloads refer to.
const QString contactId = u"c0000000-0000-4000-8000-000000000001"_qs;
// The reference tables store no row under this id, so a lookup finds nothing. The test of all
// references stores it on purpose, in each table it uses, with no server id.
const QString missingContactId = u"c0000000-0000-4000-8000-0000000000ff"_qs;
const QString productId = u"a0000000-0000-4000-8000-000000000002"_qs;
const QString accountId = u"b0000000-0000-4000-8000-000000000003"_qs;
const QString parentId = u"d0000000-0000-4000-8000-000000000004"_qs;
const QString brandId = u"e0000000-0000-4000-8000-000000000005"_qs;
const QString unitId = u"f0000000-0000-4000-8000-000000000006"_qs;
const QString variantId = u"90000000-0000-4000-8000-000000000007"_qs;
// Contains the letters a, b and e, so toUpper() gives a different text. The tests on the case of a
// placeholder depend on that.
const QString returnId = u"8a000000-0000-4000-8000-0000000000be"_qs;
const QString stockTakeId = u"70000000-0000-4000-8000-000000000009"_qs;

// A row of table with the given server id (NULL when none).
void seed(AppDatabase &db, const QString &table, const QString &id, std::optional<QString> serverId)
{
    // A missing server id is stored as SQL NULL and an empty one as an empty text. The two must
    // stay apart, because the resolver treats them differently in a body: NULL makes a required
    // reference wait, while an empty text is written out.
    MinimalRows::insert(db, table, id, {{u"server_id"_qs, serverId ? SqlValue(*serverId) : SqlValue()}});
}

// The JSON text with the $NAME tokens replaced by the local ids.
json payload(std::string text)
{
    // No token is the beginning of another, so the order of replacement does not matter. A new
    // token such as $UNIT2 would break this, since $UNIT would be replaced inside it first.
    const std::pair<const char *, const QString *> tokens[] = {
        {"$CONTACT", &contactId}, {"$MISSING", &missingContactId}, {"$PRODUCT", &productId},
        {"$ACCOUNT", &accountId}, {"$PARENT", &parentId},          {"$BRAND", &brandId},
        {"$UNIT", &unitId},       {"$VARIANT", &variantId},        {"$STOCKTAKE", &stockTakeId},
    };
    // The search starts again from the front after each replacement. It ends because the ids
    // contain no dollar sign, so a replacement can never create a new token.
    for (const auto &[token, id] : tokens)
        for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token))
            text.replace(at, std::strlen(token), id->toStdString());
    // The ordered JSON type compares members in sequence, so comparing a body with an expected
    // payload also catches members that changed places. Malformed text throws and fails the test.
    return json::parse(text);
}

// A row to store before the resolver runs. Without a server id it stands for a record that exists
// locally but is not on the server yet.
struct Seed
{
    QString table;
    QString id;
    std::optional<QString> serverId;
};

} // namespace

// Three outcomes are told apart: the path with the server id filled in, nullopt when a placeholder
// is there but cannot be resolved, and the path unchanged when it holds no placeholder.
TEST(PayloadResolver, putsTheDocumentsServerIdInPlaceOfThePathPlaceholder)
{
    // The placeholder is the local id between "%LOCAL_" and "%". With server id 57 this path
    // becomes /purchase-returns/57/approve.
    const QString approve = u"/purchase-returns/%LOCAL_"_qs + returnId + u"%/approve"_qs;
    struct Case
    {
        const char *what;
        QString entityType;
        bool rowExists;
        std::optional<QString> serverId;
        QString endpoint;
        // nullopt means that the change cannot be sent yet. It is not the same as an unchanged
        // path, which is ready to go.
        std::optional<QString> expected;
    };
    // An empty server id counts as none here, since it would leave a hole in the path. The
    // upper-case id gives nullopt and not the unchanged path, which shows that it was recognised
    // as a placeholder and then not found. The cut id is not recognised at all, so its path comes
    // back as it was. The entity type "product" finds nothing although both tables hold the id
    // with server id 57, because it has no table for path placeholders.
    const Case cases[] = {
        {"server id known", u"purchase_return"_qs, true, u"57"_qs, approve, u"/purchase-returns/57/approve"_qs},
        {"server id NULL", u"purchase_return"_qs, true, std::nullopt, approve, std::nullopt},
        {"server id empty", u"purchase_return"_qs, true, u""_qs, approve, std::nullopt},
        {"document not stored", u"purchase_return"_qs, false, std::nullopt, approve, std::nullopt},
        {"no table for the entity type", u"product"_qs, true, u"57"_qs, approve, std::nullopt},
        {"placeholder twice", u"purchase_return"_qs, true, u"57"_qs,
         u"/x/%LOCAL_"_qs + returnId + u"%/y/%LOCAL_"_qs + returnId + u"%"_qs, u"/x/57/y/57"_qs},
        // Looked up as written: this row is stored in lower case.
        {"upper-case id is a placeholder too", u"purchase_return"_qs, true, u"57"_qs,
         u"/purchase-returns/%LOCAL_"_qs + returnId.toUpper() + u"%/approve"_qs, std::nullopt},
        {"cut id is no placeholder", u"purchase_return"_qs, true, u"57"_qs, u"/purchase-returns/%LOCAL_80000000-00%"_qs,
         u"/purchase-returns/%LOCAL_80000000-00%"_qs},
        {"no placeholder", u"product"_qs, false, std::nullopt, u"/product/update"_qs, u"/product/update"_qs},
    };
    for (const Case &c : cases) {
        // The cases store the same id with different server ids, so they cannot share a database.
        TestScope scope;
        if (c.rowExists) {
            seed(scope.database(), u"purchase_returns"_qs, returnId, c.serverId);
            // The same id in a table the entity type does not name must not be found.
            seed(scope.database(), u"products"_qs, returnId, c.serverId);
        }
        EXPECT_EQ(await(PayloadResolver::resolveLocalPlaceholder(scope.database(), c.endpoint, c.entityType)),
                  c.expected)
            << c.what;
    }
}

// Every kind whose actions are queued before the server knows the record, in the path it uses.
TEST(PayloadResolver, everyKindWithAPathPlaceholderIsSentUnderItsServerId)
{
    struct Case
    {
        const char *entityType;
        const char *table;
        const char *path; // "$ID" where the id goes
    };
    // The id may end the path or be followed by an action such as approve or cancel, and both
    // forms have to resolve. The entity type alone selects the table, so a kind missing from the
    // resolver's mapping would give nullopt here.
    const Case cases[] = {
        {"contact", "contacts", "/contacts/$ID"},
        {"account", "accounts", "/accounts/$ID"},
        {"order", "orders", "/order/details/$ID"},
        {"voucher", "vouchers", "/vouchers/$ID/approve"},
        {"purchase_invoice", "purchase_invoices", "/purchase-invoices/$ID/approve"},
        {"supplier_payment", "supplier_payments", "/supplier-payments/$ID/cancel"},
        {"sales_return", "sales_returns", "/sales-returns/$ID/approve"},
        {"purchase_return", "purchase_returns", "/purchase-returns/$ID/approve"},
    };
    for (const Case &c : cases) {
        // The row is stored in the same spelling as the placeholder, so the upper-case id is found
        // too. In the test above it fails only because the row is in lower case.
        for (const QString &id : {returnId, returnId.toUpper()}) {
            TestScope scope;
            seed(scope.database(), QString::fromLatin1(c.table), id, u"57"_qs);
            // For a voucher this gives /vouchers/%LOCAL_<id>%/approve as the queued path and
            // /vouchers/57/approve as the one to send.
            const QString queued = QString::fromLatin1(c.path).replace(u"$ID"_qs, u"%LOCAL_"_qs + id + u'%');
            const QString sent = QString::fromLatin1(c.path).replace(u"$ID"_qs, u"57"_qs);
            const std::optional<QString> resolved = await(
                PayloadResolver::resolveLocalPlaceholder(scope.database(), queued, QString::fromLatin1(c.entityType)));
            EXPECT_EQ(resolved, sent) << c.entityType << " " << queued.toStdString();
            // The path check gets the queued and the resolved path and must let the resolved one
            // through unchanged. Falling back to the queued path keeps the test from reading an
            // empty optional when the lookup has failed, so the failure is reported and the loop
            // goes on.
            EXPECT_EQ(PushRequest::checkedPath(queued, resolved.value_or(queued)), sent)
                << c.entityType << " " << queued.toStdString();
        }
    }
}

// Dropping the table makes the query itself fail. The resolver must turn that into nullopt, the
// same answer as for an unknown server id, and must not let the error reach the caller.
TEST(PayloadResolver, aFailingPlaceholderLookupIsLoggedAndTheChangeWaits)
{
    TestScope scope;
    await(scope.database().rawExecute(u"DROP TABLE purchase_returns"_qs));
    // Created after the table is dropped, so the captured lines come from the lookup.
    LogCapture log;
    EXPECT_EQ(
        await(PayloadResolver::resolveLocalPlaceholder(
            scope.database(), u"/purchase-returns/%LOCAL_"_qs + returnId + u"%/approve"_qs, u"purchase_return"_qs)),
        std::nullopt);
    EXPECT_TRUE(log.contains(u"_resolveLocalPlaceholder lookup failed: "_qs));
}

// The body is changed member by member and is not rolled back when a later reference is missing. A
// change that has to wait can therefore already hold some server ids, and these pass through
// untouched on the next attempt because they no longer look like local ids.
TEST(PayloadResolver, replacesReferencesThatHoldLocalIdsByServerIds)
{
    struct Case
    {
        const char *what;
        std::vector<Seed> seeds;
        const char *entityType;
        const char *operation;
        const char *in;
        bool sendable;
        // Compared even when the change has to wait, to pin down how far the rewriting got.
        const char *out;
    };
    // A server id made of digits is written as a number, so the stored text "12" becomes 12, while
    // "srv-12a" stays a text. A member that already holds "12" is not touched, since it does not
    // look like a local id, and so keeps its quotes. The parent and the category of a category or
    // product may go out with their local ids; the other references here hold the change back. In
    // the last case the bare product id among the lines stays local, because references are read
    // only from lines that are objects.
    const Case cases[] = {
        {"customer and line product",
         {{u"contacts"_qs, contactId, u"12"_qs}, {u"products"_qs, productId, u"7"_qs}},
         "order",
         "create",
         R"({"customer_id":"$CONTACT","items":[{"product_id":"$PRODUCT","quantity":2}]})",
         true,
         R"({"customer_id":12,"items":[{"product_id":7,"quantity":2}]})"},
        {"server ids already in place",
         {},
         "order",
         "create",
         R"({"customer_id":12,"supplier_id":"12","items":[{"product_id":7}]})",
         true,
         R"({"customer_id":12,"supplier_id":"12","items":[{"product_id":7}]})"},
        {"several members share a table",
         {{u"contacts"_qs, contactId, u"12"_qs}, {u"units"_qs, unitId, u"3"_qs}},
         "unit_conversion",
         "create",
         R"({"supplier_id":"$CONTACT","admin_id":"$CONTACT","from_unit_id":"$UNIT","to_unit_id":"$UNIT"})",
         true,
         R"({"supplier_id":12,"admin_id":12,"from_unit_id":3,"to_unit_id":3})"},
        {"parent not on the server yet keeps its local id",
         {{u"categories"_qs, parentId, std::nullopt}},
         "category",
         "create",
         R"({"name":"Tea","parent_id":"$PARENT"})",
         true,
         R"({"name":"Tea","parent_id":"$PARENT"})"},
        {"category unknown locally keeps its local id, the brand after it still resolves",
         {{u"brands"_qs, brandId, u"4"_qs}},
         "product",
         "create",
         R"({"category_id":"$PARENT","brand_id":"$BRAND"})",
         true,
         R"({"category_id":"$PARENT","brand_id":4})"},
        {"server id with letters stays a text",
         {{u"contacts"_qs, contactId, u"srv-12a"_qs}},
         "order",
         "create",
         R"({"customer_id":"$CONTACT"})",
         true,
         R"({"customer_id":"srv-12a"})"},
        {"empty server id is written as it is stored",
         {{u"contacts"_qs, contactId, u""_qs}},
         "order",
         "create",
         R"({"customer_id":"$CONTACT"})",
         true,
         R"({"customer_id":""})"},
        {"missing customer: members before it keep their server ids",
         {{u"accounts"_qs, accountId, u"5"_qs}},
         "voucher",
         "create",
         R"({"account_id":"$ACCOUNT","contra_account_id":"$MISSING"})",
         false,
         R"({"account_id":5,"contra_account_id":"$MISSING"})"},
        {"missing brand waits", {}, "product", "create", R"({"brand_id":"$BRAND"})", false, R"({"brand_id":"$BRAND"})"},
        {"line account resolves before the missing line product",
         {{u"accounts"_qs, accountId, u"5"_qs}},
         "voucher",
         "create",
         R"({"items":[{"account_id":"$ACCOUNT","product_id":"$PRODUCT"}]})",
         false,
         R"({"items":[{"account_id":5,"product_id":"$PRODUCT"}]})"},
        {"lines that are no objects are skipped, other lengths left alone",
         {{u"products"_qs, productId, u"7"_qs}},
         "order",
         "create",
         R"({"customer_id":"walk-in","items":["$PRODUCT",3,{"product_id":"$PRODUCT"}]})",
         true,
         R"({"customer_id":"walk-in","items":["$PRODUCT",3,{"product_id":7}]})"},
    };
    for (const Case &c : cases) {
        TestScope scope;
        for (const Seed &s : c.seeds)
            seed(scope.database(), s.table, s.id, s.serverId);
        json body = payload(c.in);
        // These bodies have no id member, so the entity id "x" matches nothing in them and only
        // the references are at work.
        const bool sendable = await(PayloadResolver::reResolvePayload(
            scope.database(), QString::fromLatin1(c.entityType), QString::fromLatin1(c.operation), u"x"_qs, body));
        EXPECT_EQ(sendable, c.sendable) << c.what;
        EXPECT_EQ(body, payload(c.out)) << c.what << ": " << body.dump();
    }
}

// Each reference, in the payload and in a line, takes the server id of the record it names; a
// required one not on the server yet holds the change.
TEST(PayloadResolver, everyReferenceResolvesInThePayloadAndInEachLine)
{
    struct Case
    {
        const char *member;
        const char *table;
        const char *entityType;
        bool waits; // when the record has no server id yet
    };
    // The table can depend on the entity type as well as on the member: parent_id means accounts
    // for an account and categories for a category. The two also differ in the missing case, where
    // an account waits for its parent and a category does not.
    const Case cases[] = {
        {"contact_id", "contacts", "voucher", true},
        {"supplier_id", "contacts", "voucher", true},
        {"admin_id", "contacts", "voucher", true},
        {"user_id", "contacts", "voucher", true},
        {"customer_id", "contacts", "voucher", true},
        {"account_id", "accounts", "voucher", true},
        {"contra_account_id", "accounts", "voucher", true},
        {"payment_account_id", "accounts", "supplier_payment", true},
        {"parent_id", "accounts", "account", true},
        {"product_id", "products", "stock_take", true},
        {"variant_id", "product_variants", "stock_take", true},
        {"unit_id", "units", "stock_take", true},
        {"from_unit_id", "units", "unit_conversion", true},
        {"to_unit_id", "units", "unit_conversion", true},
        {"primary_unit_id", "units", "product", true},
        {"category_id", "categories", "product", false},
        {"parent_id", "categories", "category", false},
        {"brand_id", "brands", "product", true},
        {"purchase_invoice_id", "purchase_invoices", "supplier_payment", true},
        {"purchase_order_id", "purchase_orders", "grn", true},
        {"order_id", "orders", "refund", true},
        {"voucher_id", "vouchers", "voucher", true},
        {"sales_return_id", "sales_returns", "refund", true},
        {"purchase_return_id", "purchase_returns", "refund", true},
        {"goods_received_note_id", "goods_received_notes", "purchase_invoice", true},
        {"stock_take_id", "stock_takes", "stock_take_count", true},
        {"payroll_id", "payrolls", "payroll_item", true},
    };
    // One database: each table's record has a server id of its own, so a member looked up in
    // the wrong table shows; unsentId is in every table without one.
    TestScope scope;
    AppDatabase &db = scope.database();
    // The same id as the missing contact, but stored here, so the lookup finds a row whose server
    // id is NULL instead of no row.
    const QString unsentId = missingContactId;
    std::map<std::string, qint64> serverIds;
    // Several members share a table, and emplace reports true only for the first of them, so no
    // table gets the same row twice. The number comes from the map's size before the insertion:
    // contacts gets 40, accounts 41, products 42.
    for (const Case &c : cases)
        if (serverIds.emplace(c.table, qint64(serverIds.size() + 40)).second) {
            // The local id is the same in all the tables, so the server id alone shows which table
            // was read.
            seed(db, QString::fromLatin1(c.table), contactId, QString::number(serverIds[c.table]));
            seed(db, QString::fromLatin1(c.table), unsentId, std::nullopt);
        }
    for (const Case &c : cases) {
        const std::string label = std::string(c.entityType) + " " + c.member;
        for (const bool inLine : {false, true}) {
            // Builds the reference either as {"account_id": value} or as {"items": [{"account_id":
            // value}]}, so the same check covers the payload and its lines.
            const auto body = [&](const json &value) {
                json reference = json::object();
                reference[c.member] = value;
                return inLine ? json{{"items", json::array({reference})}} : reference;
            };
            json sent = body(contactId.toStdString());
            EXPECT_TRUE(await(
                PayloadResolver::reResolvePayload(db, QString::fromLatin1(c.entityType), u"create"_qs, u"x"_qs, sent)))
                << label;
            // The server id was stored as text, and the expected value is an integer, so this also
            // checks the conversion.
            EXPECT_EQ(sent, body(serverIds[c.table])) << label << " in a line: " << inLine;

            json waiting = body(unsentId.toStdString());
            EXPECT_EQ(await(PayloadResolver::reResolvePayload(db, QString::fromLatin1(c.entityType), u"create"_qs,
                                                              u"x"_qs, waiting)),
                      !c.waits)
                << label << " before the server has it, in a line: " << inLine;
            // The unresolved member keeps its local id whether the change waits or goes out.
            EXPECT_EQ(waiting, body(unsentId.toStdString())) << label;
        }
    }
}

// A stock take of chosen products names them as the server knows them, as its lines do.
TEST(PayloadResolver, aStockTakesChosenProductsGoOutAsServerIds)
{
    const QString other = u"a0000000-0000-4000-8000-0000000000aa"_qs;
    struct Case
    {
        const char *what;
        std::optional<QString> otherServerId;
        std::string scopeType;
        // A product scope lists its ids separated by commas in one text, so they cannot be
        // resolved like a member that holds a single id.
        std::string scopeValue;
        bool sendable;
        std::string sent;
    };
    const std::string both = productId.toStdString() + "," + other.toStdString();
    // The list is replaced as a whole or not at all: with the second product unsent it keeps both
    // local ids and does not become a mix of 7 and a local id. In the category scope the value is
    // left alone although it equals a product id with a known server id, since the scope type
    // decides how it is read.
    const Case cases[] = {
        {"both on the server", u"42"_qs, "product", both, true, "7,42"},
        {"one not sent yet", std::nullopt, "product", both, false, both},
        {"server ids already", u"42"_qs, "product", "7,42", true, "7,42"},
        {"a category scope names no product", u"42"_qs, "category", productId.toStdString(), true,
         productId.toStdString()},
    };
    for (const Case &c : cases) {
        TestScope scope;
        seed(scope.database(), u"products"_qs, productId, u"7"_qs);
        seed(scope.database(), u"products"_qs, other, c.otherServerId);
        // The line names the product whose server id is 7 in every case, so a false result can
        // only come from the scope value.
        json body{{"local_id", stockTakeId.toStdString()},
                  {"scope_type", c.scopeType},
                  {"scope_value", c.scopeValue},
                  {"items", json::array({json{{"product_id", productId.toStdString()}}})}};
        EXPECT_EQ(await(PayloadResolver::reResolvePayload(scope.database(), u"stock_take"_qs, u"create"_qs, stockTakeId,
                                                          body)),
                  c.sendable)
            << c.what;
        EXPECT_EQ(body["scope_value"], c.sent) << c.what;
    }
}

// The member id is handled apart from the references and before them. It is looked up when it
// equals the queued record's own id, with exceptions that depend on the entity type and the
// operation.
TEST(PayloadResolver, theRecordsOwnLocalIdBecomesItsServerIdOrTheChangeWaits)
{
    struct Case
    {
        const char *what;
        std::vector<Seed> seeds;
        const char *entityType;
        const char *operation;
        // Compared with the id in the body. A different id there, even one that looks local and is
        // not stored, neither changes nor holds the change back.
        QString entityId;
        const char *in;
        bool sendable;
        const char *out;
    };
    // A product creation keeps its local id, because the server has none to give yet, while an
    // update or a deletion needs the server id. A variant that carries local_id is not looked up,
    // and so goes out although its server id is NULL. A stock take is looked up even on creation.
    // An asset gets its server id as the text "57", where a product gets the number 31, and its
    // local_id stays local. In the last case supplier_id keeps its local id although the contact
    // has server id 12, because the missing own id ends the work first.
    const Case cases[] = {
        {"product update with a server id",
         {{u"products"_qs, productId, u"31"_qs}},
         "product",
         "update",
         productId,
         R"({"id":"$PRODUCT","name":"Tea"})",
         true,
         R"({"id":31,"name":"Tea"})"},
        {"product update before the product reached the server",
         {{u"products"_qs, productId, std::nullopt}},
         "product",
         "update",
         productId,
         R"({"id":"$PRODUCT","name":"Tea"})",
         false,
         R"({"id":"$PRODUCT","name":"Tea"})"},
        {"category deletion",
         {{u"categories"_qs, parentId, u"8"_qs}},
         "category",
         "delete",
         parentId,
         R"({"id":"$PARENT"})",
         true,
         R"({"id":8})"},
        {"product creation carries its own local id untouched",
         {{u"products"_qs, productId, std::nullopt}},
         "product",
         "create",
         productId,
         R"({"id":"$PRODUCT","name":"Tea"})",
         true,
         R"({"id":"$PRODUCT","name":"Tea"})"},
        {"an id that is not the queued record's is a reference, left alone",
         {},
         "product",
         "update",
         productId,
         R"({"id":"$PARENT"})",
         true,
         R"({"id":"$PARENT"})"},
        {"service item update already carrying the server id",
         {{u"products"_qs, productId, u"31"_qs}},
         "product",
         "update",
         productId,
         R"({"id":"31","name":"Wash"})",
         true,
         R"({"id":"31","name":"Wash"})"},
        {"variant with local_id does not look its own id up",
         {{u"product_variants"_qs, variantId, std::nullopt}},
         "product_variant",
         "create",
         variantId,
         R"({"id":"$VARIANT","local_id":"$VARIANT"})",
         true,
         R"({"id":"$VARIANT","local_id":"$VARIANT"})"},
        {"variant update without local_id",
         {{u"product_variants"_qs, variantId, u"9"_qs}},
         "product_variant",
         "update",
         variantId,
         R"({"id":"$VARIANT"})",
         true,
         R"({"id":9})"},
        {"stock take looked up whatever the operation",
         {},
         "stock_take",
         "create",
         stockTakeId,
         R"({"id":"$STOCKTAKE"})",
         false,
         R"({"id":"$STOCKTAKE"})"},
        {"entity type without a local table goes out as it is",
         {},
         "report_line",
         "update",
         productId,
         R"({"id":"$PRODUCT"})",
         true,
         R"({"id":"$PRODUCT"})"},
        {"asset update sends its server id as text",
         {{u"fixed_assets"_qs, productId, u"57"_qs}},
         "fixed_asset",
         "update",
         productId,
         R"({"id":"$PRODUCT","local_id":"$PRODUCT","name":"Van"})",
         true,
         R"({"id":"57","local_id":"$PRODUCT","name":"Van"})"},
        {"asset disposal waits for the asset's creation",
         {{u"fixed_assets"_qs, productId, std::nullopt}},
         "fixed_asset",
         "dispose",
         productId,
         R"({"id":"$PRODUCT","local_id":"$PRODUCT"})",
         false,
         R"({"id":"$PRODUCT","local_id":"$PRODUCT"})"},
        {"own id missing stops before the references",
         {{u"contacts"_qs, contactId, u"12"_qs}},
         "product",
         "update",
         productId,
         R"({"id":"$PRODUCT","supplier_id":"$CONTACT"})",
         false,
         R"({"id":"$PRODUCT","supplier_id":"$CONTACT"})"},
    };
    for (const Case &c : cases) {
        TestScope scope;
        for (const Seed &s : c.seeds)
            seed(scope.database(), s.table, s.id, s.serverId);
        json body = payload(c.in);
        const bool sendable = await(PayloadResolver::reResolvePayload(
            scope.database(), QString::fromLatin1(c.entityType), QString::fromLatin1(c.operation), c.entityId, body));
        EXPECT_EQ(sendable, c.sendable) << c.what;
        EXPECT_EQ(body, payload(c.out)) << c.what << ": " << body.dump();
    }
}

// The lookup separates a stored empty text, which it returns, from a missing row, an unknown table
// name and a failed query, which all give nullopt.
TEST(PayloadResolver, looksUpOnlyTheNamedTablesAndLogsAFailingQuery)
{
    TestScope scope;
    seed(scope.database(), u"stock_takes"_qs, stockTakeId, u"44"_qs);
    seed(scope.database(), u"contacts"_qs, contactId, u""_qs);
    AppDatabase &db = scope.database();

    // Callers pass the name stockTakes, which is mapped to the table stock_takes.
    EXPECT_EQ(await(PayloadResolver::lookupServerId(db, u"stockTakes"_qs, stockTakeId)), u"44"_qs);
    EXPECT_EQ(await(PayloadResolver::lookupServerId(db, u"contacts"_qs, contactId)), u""_qs);
    EXPECT_EQ(await(PayloadResolver::lookupServerId(db, u"contacts"_qs, missingContactId)), std::nullopt);
    // Only the callers' names are known: a table's own name or anything else finds nothing.
    EXPECT_EQ(await(PayloadResolver::lookupServerId(db, u"stock_takes"_qs, stockTakeId)), std::nullopt);
    EXPECT_EQ(await(PayloadResolver::lookupServerId(db, u"contacts; DROP TABLE contacts"_qs, contactId)), std::nullopt);

    // The row was found under this name above, so the nullopt that follows comes from the failing
    // query and not from the name.
    await(db.rawExecute(u"DROP TABLE stock_takes"_qs));
    LogCapture log;
    EXPECT_EQ(await(PayloadResolver::lookupServerId(db, u"stockTakes"_qs, stockTakeId)), std::nullopt);
    EXPECT_TRUE(log.contains(u"SyncEngine._lookupServerId [stockTakes/"_qs + stockTakeId + u"]: "_qs))
        << log.lines().join(u'\n').toStdString();
    json body = payload(R"({"stock_take_id":"$STOCKTAKE"})");
    EXPECT_FALSE(await(PayloadResolver::reResolvePayload(db, u"stock_take_item"_qs, u"create"_qs, u"x"_qs, body)))
        << "a failed lookup makes the change wait";
}

// Covers the three rules the resolver builds on: which texts count as local ids, how a local id is
// bound in a query, and how a server id is written to JSON. The last two must agree on what an
// integer is.
TEST(PayloadResolver, textsAndTheirIntegerForms)
{
    struct Case
    {
        QString text;
        // True needs both the length of 36 and hyphens: the second case has the length without
        // hyphens, the third is one character too long.
        bool uuidLike;
        // Empty when the text has to stay a text in both forms.
        std::optional<qint64> integer;
    };
    // Only plain digits that fit in 64 bits become an integer, so a leading blank, a minus sign or
    // a decimal point keeps the text as it is. Leading zeros are lost: "007" becomes 7.
    const Case cases[] = {
        {contactId, true, std::nullopt},
        {u"c0000000000040008000000000000000000x"_qs, false, std::nullopt}, // 36, no hyphen
        {contactId + u"0"_qs, false, std::nullopt},
        {u"17"_qs, false, 17},
        {u"007"_qs, false, 7},
        {u""_qs, false, std::nullopt},
        {u"12a"_qs, false, std::nullopt},
        {u" 12"_qs, false, std::nullopt},
        {u"-3"_qs, false, std::nullopt},
        {u"1.5"_qs, false, std::nullopt},
        {u"99999999999999999999"_qs, false, std::nullopt}, // beyond 64 bits
    };
    for (const Case &c : cases) {
        const std::string label = c.text.toStdString();
        EXPECT_EQ(PayloadResolver::looksLikeUuid(c.text), c.uuidLike) << label;
        const SqlValue bound = PayloadResolver::coerceLocalId(c.text);
        const json written = PayloadResolver::serverIdJson(c.text);
        if (c.integer) {
            // The type counts as well as the value: "17" has to be bound as the integer 17 and
            // written as 17 without quotes.
            EXPECT_EQ(bound, SqlValue(*c.integer)) << label;
            EXPECT_EQ(written, json(*c.integer)) << label;
        } else {
            // The text comes back exactly as given, so " 12" keeps its blank and the number beyond
            // 64 bits loses no digits.
            EXPECT_EQ(bound, SqlValue(c.text)) << label;
            EXPECT_EQ(written, json(c.text.toStdString())) << label;
        }
    }
}
