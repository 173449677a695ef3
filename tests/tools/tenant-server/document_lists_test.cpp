/*
 * Checks the tenant server's document lists in two ways. The fixture's tests put records into the
 * server's push store, directly or by POST, and read them back over loopback through the app's own
 * HTTP client, so routing, paging, envelopes and stored shapes are tested together. Expected ids
 * rest on insertion order: a resource counts from 1 in the store a test starts with. The demo shop
 * tests need no server; they seed a tenant, then walk its push store to see that references
 * resolve and that sums agree between documents, vouchers, statements and payroll.
 */
#include "change_log.h"
#include "contact_statement_routes.h"
#include "core/api/http_client.h"
#include "demo_shop.h"
#include "loopback_server.h"
#include "push_store.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

// The lists of documents and the records around them: each under its key and in its envelope,
// paged by page number and since a time, and what a device posted coming back in the shape the
// pull reads.

namespace {

using json = nlohmann::ordered_json;

// GoogleTest builds a new fixture for each test, so records and id counters do not carry over from
// one test to the next. Within one test they do, which matters to the loops over route tables.
class DocumentListsTest : public ::testing::Test
{
protected:
    // The sign-in happens before a test body runs, because the requests go out through the scope's
    // tenant client.
    DocumentListsTest() { loopback.signInDemo(scope); }

    // Sends one request and waits for its answer. With an empty key no Idempotency-Key header is
    // added at all, which lets a test show that the server then takes the key from the body.
    Answer call(const QByteArray &method, const QString &path, const json &body = nullptr, const QByteArray &key = {})
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!key.isEmpty())
            headers.append({"Idempotency-Key", key});
        return answerOf(scope.appScope().tenantHttpClient(), jsonRequest(method, path, body, headers));
    }
    Answer get(const QString &path) { return call("GET", path); }
    // Reaches the server's records without HTTP. Tests use it to seed records a device would not
    // post, and to count what a refused or repeated request left behind.
    PushStore &store() { return loopback.server().pushStore(); }

    // Keeps the order of the list, so a comparison checks sorting as well as membership. A null
    // list, as the route table gives for an absent key, iterates as empty and yields no ids; a
    // record without an integer id throws instead.
    static std::vector<qint64> ids(const json &list)
    {
        std::vector<qint64> found;
        for (const json &r : list)
            found.push_back(r.at("id").get<qint64>());
        return found;
    }

    // Must stay above the server: members are built in order of declaration, and the server takes
    // the scope in its constructor. On destruction the server goes first, while the scope still
    // lives.
    TestScope scope;
    LoopbackServer loopback{scope};
};

// Where a route puts its page.
struct Route
{
    // Relative to the API root: the scripted replies further down spell the same routes with
    // /api/v1 in front.
    const char *path;
    // The name the push store files the records under, which need not follow the path:
    // "/purchase/grn/list" reads "purchase/grn".
    const char *resource;
    // The page's list, from the reply.
    json (*list)(const json &reply);
    // The count of every page, from the reply.
    json (*total)(const json &reply);
};

// Gives null when the reply has no total, so the comparison with a number fails with a readable
// message where a checked access would throw.
json plainTotal(const json &r)
{
    return r.value("total", json());
}

// Makes a lambda that captures nothing, as it must to convert to the plain function pointer in the
// table. The key therefore has to be a literal written at the place of use.
#define UNDER(key) [](const json &r) { return r.value(key, json()); }

// Each row needs a resource of its own. One test runs through the whole table against one store
// and expects ids 1 to 5 for each row, so a second row on the same resource would find its records
// starting at 6. Vouchers are the exception in shape: list and total sit inside "data", the total
// one level deeper under "pagination".
const Route pagedRoutes[] = {
    {"/order/list", "order", UNDER("orders"), plainTotal},
    {"/sales-return/list", "sales-return", UNDER("sales_returns"), plainTotal},
    {"/vouchers", "vouchers", [](const json &r) { return r.at("data").value("vouchers", json()); },
     [](const json &r) { return r.at("data").at("pagination").value("total", json()); }},
    {"/unit/list", "unit", UNDER("units"), plainTotal},
    {"/category/list", "category", UNDER("categories"), plainTotal},
    {"/brand/list", "brand", UNDER("brands"), plainTotal},
    {"/product-variant/list", "product-variant", UNDER("variants"), plainTotal},
    {"/stock-take/list", "stock-take", UNDER("stock_takes"), plainTotal},
    {"/purchase/order/list", "purchase/order", UNDER("purchase_orders"), plainTotal},
    {"/purchase/grn/list", "purchase/grn", UNDER("data"), plainTotal},
    {"/purchase/invoice/list", "purchase/invoice", UNDER("invoices"), plainTotal},
    {"/purchase/payment/list", "purchase/payment", UNDER("payments"), plainTotal},
    {"/purchase-return/list", "purchase-return", UNDER("purchase_returns"), plainTotal},
    {"/cost-centers/list", "cost-centers", UNDER("data"), plainTotal},
    {"/currency/list", "currency", UNDER("currencies"), plainTotal},
    {"/tax-configurations", "tax-configurations", UNDER("data"), plainTotal},
    {"/partner/list", "partner", UNDER("partners"), plainTotal},
    {"/asset/list", "asset", UNDER("assets"), plainTotal},
    {"/hr/salary/list", "hr/salary", UNDER("salaries"), plainTotal},
    {"/hr/payroll/list", "hr/payroll", UNDER("payrolls"), plainTotal},
    {"/hr/attendance/list", "hr/attendance", UNDER("attendance"), plainTotal},
};

// Lists that take no paging or time parameters. They are kept apart because the same query that
// narrows a paged list must leave these whole.
const Route wholeRoutes[] = {
    {"/unit/conversions", "unit/conversions", UNDER("conversions"), plainTotal},
    {"/subscriptions/types", "subscriptions/types", UNDER("data"), plainTotal},
    {"/subscriptions", "subscriptions", UNDER("data"), plainTotal},
    {"/subscriptions/invoices", "subscriptions/invoices", UNDER("data"), plainTotal},
};

#undef UNDER

} // namespace

// Every list pages by page number, also those whose client asks for page 1 only, and lists
// since a time: five records, two of them changed later, one with its lines nested.
TEST_F(DocumentListsTest, everyListPagesByPageNumberAndSinceATime)
{
    for (const Route &route : pagedRoutes) {
        SCOPED_TRACE(route.path);
        const QString resource = QString::fromLatin1(route.resource);
        // Records 1 to 3 are dated the first of November and records 4 and 5 the second, both at
        // 08:00, so the later time can serve as an exact boundary below.
        for (int i = 1; i <= 5; ++i)
            store().insert(resource,
                           {{"name", std::string("r").append(std::to_string(i))},
                            {"items", {{{"product_id", i}, {"quantity", 2}}}},
                            {"updated_at", i <= 3 ? "2026-11-01T08:00:00.000Z" : "2026-11-02T08:00:00.000Z"}});
        const QString path = QString::fromLatin1(route.path);

        // The offset is a page number counted from 1, not a number of rows to skip. With a limit
        // of 2, page 1 holds records 1 and 2; a row offset of 1 would have given 2 and 3.
        const Answer first = get(path + u"?limit=2&offset=1"_qs);
        ASSERT_EQ(first.status, 200) << first.raw.toStdString();
        EXPECT_EQ(ids(route.list(first.body)), (std::vector<qint64>{1, 2}));
        // The total counts the matching records over all pages, so it stays 5 although this page
        // holds two.
        EXPECT_EQ(route.total(first.body), 5);
        EXPECT_EQ(route.list(first.body)[0]["items"][0]["quantity"], 2) << "lines come nested";
        // Five records in pages of two leave one for page 3. Page 4 lies past the end and gives an
        // empty list, which is how a client that keeps turning pages can tell it is done.
        EXPECT_EQ(ids(route.list(get(path + u"?limit=2&offset=3"_qs).body)), (std::vector<qint64>{5}));
        EXPECT_TRUE(route.list(get(path + u"?limit=2&offset=4"_qs).body).empty());

        // The boundary is inclusive: records 4 and 5 carry exactly the time asked for and still
        // come. The total follows the filter and drops from 5 to 2.
        const Answer since = get(path + u"?limit=200&offset=1&updated_since=2026-11-02T08:00:00.000Z"_qs);
        EXPECT_EQ(ids(route.list(since.body)), (std::vector<qint64>{4, 5}));
        EXPECT_EQ(route.total(since.body), 2);
        // Pages start at 1, so page 0 is refused. A time that cannot be parsed is refused too;
        // ignoring it would send the full list to a client that asked for changes only.
        EXPECT_EQ(get(path + u"?offset=0"_qs).status, 422);
        EXPECT_EQ(get(path + u"?updated_since=yesterday"_qs).status, 422);
        // A known path with a method it does not serve answers 405, which tells it apart from an
        // unknown path.
        EXPECT_EQ(call("DELETE", path).status, 405);
    }
}

TEST_F(DocumentListsTest, parameterlessListsGiveEveryRecordWhateverTheQuery)
{
    for (const Route &route : wholeRoutes) {
        SCOPED_TRACE(route.path);
        // Three records are enough to show a filter at work: a limit of 1 would leave one of them
        // and a since time in 2030 none.
        for (int i = 0; i < 3; ++i)
            store().insert(QString::fromLatin1(route.resource), {{"amount", i}});
        const QString path = QString::fromLatin1(route.path);
        EXPECT_EQ(ids(route.list(get(path).body)), (std::vector<qint64>{1, 2, 3}));
        // On a paged list this query would ask for the second page of one record, and for changes
        // later than these records. Here the three still come, in order.
        EXPECT_EQ(ids(route.list(get(path + u"?limit=1&offset=2&updated_since=2030-01-01T00:00:00Z"_qs).body)),
                  (std::vector<qint64>{1, 2, 3}));
        EXPECT_EQ(route.total(get(path).body), 3);
    }
}

TEST_F(DocumentListsTest, vouchersAndVariantsHaveTheirEnvelopes)
{
    // Five vouchers at two a page make three pages, the last one holding a single voucher. That is
    // the last_page expected below, the division rounded up.
    for (int i = 0; i < 5; ++i)
        store().insert(u"vouchers"_qs, {{"type", "JV"}});
    const Answer vouchers = get(u"/vouchers?limit=2&offset=2"_qs);
    ASSERT_TRUE(vouchers.body["data"].is_object());
    // The list must not also appear at the top level, where the other lists keep theirs.
    EXPECT_FALSE(vouchers.body.contains("vouchers"));
    // An ordered_json object compares its members in sequence, so this fixes their order as well
    // as their values.
    EXPECT_EQ(vouchers.body["data"]["pagination"],
              (json{{"total", 5}, {"per_page", 2}, {"current_page", 2}, {"last_page", 3}}));

    store().insert(u"product-variant"_qs, {{"name", "Red"}});
    const Answer before = get(u"/product-variant/list?limit=200"_qs);
    ASSERT_TRUE(before.body["server_time"].is_string());
    // The time has to survive the parser before it is worth sending back, or a failure below would
    // be hard to tell from a wrong filter.
    const QDateTime handedOut =
        ChangeLog::parseTime(QString::fromStdString(before.body["server_time"].get<std::string>()));
    ASSERT_TRUE(handedOut.isValid());
    // A variant changed after the listing comes when the client asks from the time it got.
    const Answer changed = call("POST", u"/product-variant/update"_qs, {{"id", 1}, {"name", "Dark red"}});
    ASSERT_EQ(changed.status, 200);
    // The time goes back just as it was received. It is percent-encoded because a timestamp can
    // hold characters such as a colon or a plus sign, and a plus in a query may be read as a
    // space. As the boundary is inclusive, a change made in the same instant as the listing is not
    // lost.
    const Answer after = get(u"/product-variant/list?limit=200&updated_since="_qs +
                             QString::fromLatin1(QUrl::toPercentEncoding(
                                 QString::fromStdString(before.body["server_time"].get<std::string>()))));
    ASSERT_EQ(after.body["variants"].size(), 1u);
    EXPECT_EQ(after.body["variants"][0]["name"], "Dark red");
}

TEST_F(DocumentListsTest, subcategoriesAreListedByTheirParentsServerId)
{
    // Ids follow the order of insertion: Dairy 1, Bakery 2, Cheese 3, Bread 4, Milk 5. The lists
    // expected below are read off this sequence.
    const qint64 dairy = store().insert(u"category"_qs, {{"name", "Dairy"}, {"parent_id", nullptr}});
    const qint64 bakery = store().insert(u"category"_qs, {{"name", "Bakery"}, {"parent_id", nullptr}});
    store().insert(u"category"_qs, {{"name", "Cheese"}, {"parent_id", dairy}});
    // This parent is stored as the text "2", not the number 2. The filter has to match both forms,
    // or Bread would vanish from its parent's list.
    store().insert(u"category"_qs, {{"name", "Bread"}, {"parent_id", std::to_string(bakery)}});
    store().insert(u"category"_qs, {{"name", "Milk"}, {"parent_id", dairy}});

    const Answer listed =
        get(u"/sub/category/list?category_id="_qs + QString::number(dairy) + u"&limit=500&offset=1"_qs);
    EXPECT_EQ(ids(listed.body["subCategories"]), (std::vector<qint64>{3, 5}));
    EXPECT_EQ(listed.body["total"], 2);
    EXPECT_EQ(ids(get(u"/sub/category/list?category_id="_qs + QString::number(bakery)).body["subCategories"]),
              (std::vector<qint64>{4}))
        << "a parent named by the text of its id";
    // A parent that does not exist is an ordinary question with an empty answer. Leaving the
    // parent out, or sending something that is not a number, is an error.
    EXPECT_TRUE(get(u"/sub/category/list?category_id=99"_qs).body["subCategories"].empty());
    EXPECT_EQ(get(u"/sub/category/list"_qs).status, 422);
    EXPECT_EQ(get(u"/sub/category/list?category_id=abc"_qs).status, 422);
    // The main list does not filter by parent, so top-level categories and subcategories come
    // together.
    EXPECT_EQ(ids(get(u"/category/list"_qs).body["categories"]), (std::vector<qint64>{1, 2, 3, 4, 5}));
}

// A sale, its offline voucher, a journal voucher, a purchase order with its note, a return and a
// supplier payment, as the devices post them, come back in the lists with their lines, the
// server's numbers and the keys they were made with.
TEST_F(DocumentListsTest, postedDocumentsComeBackInTheirLists)
{
    // The cart's products must exist before the sale is posted, because a line naming an unknown
    // product is refused, as the cases with 9 and 404 show at the end of this test.
    store().insertAt(u"product"_qs, 7, {{"name", "Tea"}});
    store().insertAt(u"product"_qs, 8, {{"name", "Soap"}});
    // The cart mixes what a device may send: product ids as text, a line with a variant and one
    // without, and an entry that is no object. That last entry is left out of the order and does
    // not fail the sale, so two lines are stored.
    const json sale = {
        {"user_id", 0},
        {"type", 3},
        {"paid_amount", 30.0},
        {"collected_cash", 30.0},
        {"payment_method", "cash"},
        {"coupon_code", nullptr},
        {"coupon_discount", 0},
        {"source", "pos"},
        {"cart",
         {{{"id", "7"}, {"quantity", 2.0}, {"price", 10.0}, {"purchase_price", 6.0}, {"tax", 3.0}, {"discount", 0.0}},
          {{"id", "8"},
           {"quantity", 1.0},
           {"price", 5.0},
           {"purchase_price", 3.0},
           {"tax", 0.75},
           {"discount", 1.0},
           {"variant_id", 41}},
          "not a line"}},
        {"created_at", "2026-12-01T09:30:00.000Z"},
        {"local_id", "c0ffee00-0000-4000-8000-000000000001"},
        {"idempotency_key", "sale-key-1"}};
    const Answer placed = call("POST", u"/pos/place/order"_qs, sale, "sale-key-1");
    ASSERT_EQ(placed.status, 201) << placed.raw.toStdString();
    EXPECT_EQ(placed.body["order_id"], 1);
    // The repeated request gets the first reply again, order id included, and the store still
    // holds one order. A device that lost the reply can therefore send the sale again without
    // selling twice.
    EXPECT_EQ(call("POST", u"/pos/place/order"_qs, sale, "sale-key-1").body, placed.body) << "the key is honoured";
    EXPECT_EQ(store().records(u"order"_qs).size(), 1u);

    const json order = get(u"/order/list?limit=200&offset=1"_qs).body["orders"][0];
    EXPECT_EQ(order["idempotency_key"], "sale-key-1");
    // Tax belongs to the line, not to the unit: the first line's 3.0 is added once although its
    // quantity is 2. The lines come to 23.0 and 4.75, so the order is 27.75. The 30.0 paid does
    // not enter the amount.
    EXPECT_DOUBLE_EQ(order["order_amount"].get<double>(), 2 * 10.0 + 3.0 + 5.0 - 1.0 + 0.75);
    EXPECT_DOUBLE_EQ(order["order_tax"].get<double>(), 3.75);
    // The sale was posted with user_id 0, which is turned into a null customer and not into a
    // reference to a contact 0.
    EXPECT_EQ(order["customer"], json()) << "a walk-in sale names no customer";
    EXPECT_EQ(order["order_date"], "2026-12-01T09:30:00.000Z");
    ASSERT_EQ(order["order_details"].size(), 2u);
    // The product id stays text, as it was posted, while the line's tax and discount come back
    // under the names total_tax and total_discount.
    EXPECT_EQ(order["order_details"][0]["product_id"], "7");
    EXPECT_EQ(order["order_details"][0]["total_tax"], 3.0);
    EXPECT_EQ(order["order_details"][1]["variant_id"], 41);
    EXPECT_EQ(order["order_details"][1]["total_discount"], 1.0);

    // The offline sale's receipt: an amount and two accounts become two lines.
    ASSERT_EQ(call("POST", u"/vouchers"_qs,
                   {{"type", "RV"},
                    {"voucher_date", "2026-12-01"},
                    {"description", "Sale"},
                    {"idempotency_key", "rv-key"},
                    {"amount", 28.75},
                    {"account_id", 3},
                    {"contra_account_id", 9}})
                  .status,
              201);
    // This voucher brings its own lines and no amount; its key travels in the header only. The
    // amount of 50.0 read back below is therefore worked out from the lines, counting one side of
    // the balanced entry and not both.
    ASSERT_EQ(call("POST", u"/vouchers"_qs,
                   {{"type", "JV"},
                    {"voucher_date", "2026-12-02"},
                    {"description", nullptr},
                    {"items",
                     {{{"account_id", 4}, {"debit", 50.0}, {"credit", 0.0}, {"description", "Deposit"}},
                      {{"account_id", 3}, {"debit", 0.0}, {"credit", 50.0}, {"description", "Deposit"}}}}},
                   "jv-key")
                  .status,
              201);
    const json vouchers = get(u"/vouchers?limit=200&offset=1"_qs).body["data"]["vouchers"];
    ASSERT_EQ(vouchers.size(), 2u);
    // The prefix comes from the voucher's type, but the counter is shared by the types: the
    // journal voucher is the first JV and still gets 000002, because the receipt took 000001.
    EXPECT_EQ(vouchers[0]["voucher_no"], "RV-000001");
    EXPECT_EQ(vouchers[0]["idempotency_key"], "rv-key") << "the body's key when no header carries one";
    // The account_id is debited and the contra_account_id credited with the same 28.75, so the
    // lines balance.
    EXPECT_EQ(vouchers[0]["voucher_items"], (json{{{"account_id", 3}, {"debit", 28.75}, {"credit", 0.0}},
                                                  {{"account_id", 9}, {"debit", 0.0}, {"credit", 28.75}}}));
    EXPECT_EQ(vouchers[1]["voucher_no"], "JV-000002");
    EXPECT_EQ(vouchers[1]["idempotency_key"], "jv-key");
    EXPECT_EQ(vouchers[1]["amount"], 50.0);
    EXPECT_EQ(vouchers[1]["voucher_items"].size(), 2u);
    EXPECT_EQ(vouchers[1]["status"], "draft") << "a posted voucher waits for its approval";

    // A purchase order, its note, a payment and a return.
    ASSERT_EQ(call("POST", u"/purchase/order/store"_qs,
                   {{"supplier_id", 5}, {"items", {{{"product_id", 7}, {"quantity", 24}, {"unit_price", 6.0}}}}},
                   "po-key")
                  .status,
              201);
    // Names purchase order 1, which the request before it created, so the two posts cannot change
    // places.
    ASSERT_EQ(call("POST", u"/purchase/grn/store"_qs,
                   {{"purchase_order_id", 1},
                    {"supplier_id", 5},
                    {"received_date", "2026-12-03"},
                    {"items", {{{"product_id", 7}, {"quantity_received", 24}}}},
                    {"local_grn_id", "n-1"}},
                   "grn-key")
                  .status,
              201);
    // The supplier and the accounts are put in place before the payment, which names supplier 5
    // and account 3 and books a voucher of its own.
    store().insertAt(u"contact"_qs, 5, {{"name", "Gulf Foods"}, {"type", "supplier"}});
    store().insertAt(u"account"_qs, 3, {{"code", "1110"}});
    store().insertAt(u"account"_qs, 4, {{"code", "2100"}});
    ASSERT_EQ(call("POST", u"/purchase/payment/store"_qs,
                   {{"supplier_id", 5}, {"amount", 144.0}, {"account_id", 3}, {"payment_method", "cash"}}, "pay-key")
                  .status,
              201);
    // Returns are posted to "/sales-returns" but listed under "/sales-return/list", with no final
    // s on the word. The order they name is the sale placed above.
    const Answer returned = call("POST", u"/sales-returns"_qs,
                                 {{"order_id", 1},
                                  {"return_date", "2026-12-04"},
                                  {"refund_method", "cash"},
                                  {"items",
                                   {{{"product_id", "7"},
                                     {"quantity", 1.0},
                                     {"unit_price", 10.0},
                                     {"purchase_price", 6.0},
                                     {"tax", 1.5},
                                     {"discount", 0.0}}}},
                                  {"idempotency_key", "sr-key"}},
                                 "sr-key");
    ASSERT_EQ(returned.status, 201);
    EXPECT_EQ(returned.body["sales_return"]["id"], 1) << "the reply nests the return as the device reads it";

    const json po = get(u"/purchase/order/list"_qs).body["purchase_orders"][0];
    EXPECT_EQ(po["po_number"], "PO-000001");
    // No total was posted: 24 pieces at 6.0 give the 144.0, which is also what the payment pays.
    EXPECT_EQ(po["total"], 144.0) << "the sum of its lines";
    EXPECT_EQ(po["idempotency_key"], "po-key");
    EXPECT_EQ(po["items"][0]["quantity"], 24);
    const json note = get(u"/purchase/grn/list?limit=200&offset=1"_qs).body["data"][0];
    // Orders, notes, payments and returns each start at 000001, so their counters are separate
    // from one another and from the vouchers' counter.
    EXPECT_EQ(note["grn_number"], "GRN-000001");
    EXPECT_EQ(note["purchase_order_id"], 1);
    EXPECT_EQ(note["idempotency_key"], "grn-key");
    const json payment = get(u"/purchase/payment/list"_qs).body["payments"][0];
    EXPECT_EQ(payment["payment_number"], "SP-000001");
    EXPECT_EQ(payment["idempotency_key"], "pay-key");
    const json salesReturn = get(u"/sales-return/list"_qs).body["sales_returns"][0];
    EXPECT_EQ(salesReturn["return_number"], "SR-000001");
    // One piece at 10.0 plus the line's tax of 1.5. The purchase price is carried along but does
    // not enter the total.
    EXPECT_EQ(salesReturn["total_amount"], 11.5);
    EXPECT_EQ(salesReturn["idempotency_key"], "sr-key");
    EXPECT_EQ(salesReturn["items"].size(), 1u);

    // A body that is no object is refused and stores nothing.
    EXPECT_EQ(call("POST", u"/pos/place/order"_qs, json::array()).status, 422);
    EXPECT_EQ(call("POST", u"/vouchers"_qs, "text").status, 422);
    // So is a line or a reference that still holds the device's own id.
    const std::string local = "5f0c8a52-1e8b-4a4e-9a43-0c3b1f6d2e11";
    // The error's key is the path to the offending member, with lines counted from 0, so a client
    // can point at the exact field.
    EXPECT_EQ(call("POST", u"/vouchers"_qs, {{"type", "JV"}, {"items", {{{"account_id", local}, {"debit", 1.0}}}}})
                  .body["errors"]
                  .begin()
                  .key(),
              "items.0.account_id");
    EXPECT_EQ(call("POST", u"/purchase/grn/store"_qs, {{"purchase_order_id", local}}).status, 422);
    // Four refusals with the member each must name: a device's own id as the customer, the same id
    // in the second line, then product 9 and product 404, which are well formed but not stored.
    // Where the first line names product 7 it passes, so the error has to carry index 1 and not 0.
    for (const auto &[body, member] :
         {std::pair{json{{"user_id", local}, {"cart", json::array()}}, "user_id"},
          std::pair{json{{"user_id", 0}, {"cart", {{{"id", "7"}}, {{"id", local}}}}}, "cart.1.id"},
          std::pair{json{{"user_id", 0}, {"cart", {{{"id", "7"}}, {{"id", 9}}}}}, "cart.1.id"},
          std::pair{json{{"user_id", 0}, {"cart", {{{"id", "404"}}}}}, "cart.0.id"}}) {
        const Answer refused = call("POST", u"/pos/place/order"_qs, body);
        EXPECT_EQ(refused.status, 422);
        EXPECT_TRUE(refused.body["errors"].contains(member)) << refused.raw.toStdString();
        EXPECT_TRUE(refused.body["message"].is_string()) << "the till shows the server's reason";
    }
    EXPECT_EQ(call("POST", u"/sales-returns"_qs, {{"order_id", local}}).status, 422);
    // The refused sales left nothing behind: the one order is still the sale at the top of the
    // test.
    EXPECT_EQ(store().records(u"order"_qs).size(), 1u);
    EXPECT_EQ(store().records(u"vouchers"_qs).size(), 3u) << "the two posted and the payment's";
    EXPECT_EQ(call("GET", u"/pos/place/order"_qs).status, 405);
}

TEST_F(DocumentListsTest, scriptedRefusalsAndHtmlPagesAnswerTheNewPaths)
{
    // Gives the note list something to show once its scripted page has been used up.
    store().insert(u"purchase/grn"_qs, {{"grn_number", "GRN-1"}});
    struct Case
    {
        // The raw text doubles as a switch: when it is empty the reply counts as JSON and only the
        // status is compared; otherwise the reply is sent as HTML and its bytes are compared too.
        ScriptedReply reply;
        QString ask;
        int status;
        QByteArray raw;
    };
    // A scripted reply is keyed by the full path without a query, yet it answers a request that
    // carries limit and offset. Two cases are refusals in JSON, two are web pages sent with status
    // 200, which a client cannot tell from a good answer by the status alone.
    Case cases[] = {
        {ScriptedReply::json(u"/api/v1/vouchers"_qs, 403, json{{"message", "Forbidden"}}),
         u"/vouchers?limit=200&offset=1"_qs,
         403,
         {}},
        {ScriptedReply::json(u"/api/v1/hr/attendance/list"_qs, 404, json{{"message", "Not found"}}),
         u"/hr/attendance/list?limit=500&offset=1"_qs,
         404,
         {}},
        {ScriptedReply::raw(u"/api/v1/purchase/grn/list"_qs, 200, "<!DOCTYPE html><html>Login</html>"),
         u"/purchase/grn/list?limit=200&offset=2"_qs, 200, "<!DOCTYPE html><html>Login</html>"},
        {ScriptedReply::raw(u"/api/v1/subscriptions/types"_qs, 200, "<html>maintenance</html>"),
         u"/subscriptions/types"_qs, 200, "<html>maintenance</html>"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.ask.toStdString());
        c.reply.headers = {{"Content-Type", c.raw.isEmpty() ? "application/json" : "text/html"}};
        // Scripted just before its request, so one case's reply cannot be taken by another's.
        loopback.server().script(c.reply);
        const Answer a = get(c.ask);
        EXPECT_EQ(a.status, c.status);
        if (!c.raw.isEmpty()) {
            // The page arrives byte for byte; a body that is not JSON must neither be altered nor
            // turned into an error on the way.
            EXPECT_EQ(a.raw, c.raw);
        }
        // Once: the next request is answered as usual.
        EXPECT_EQ(get(c.ask).status, 200);
    }
    // Without an offset the first page is given, so the one note shows here; the scripted case
    // asked for page 2.
    EXPECT_EQ(get(u"/purchase/grn/list"_qs).body["data"][0]["grn_number"], "GRN-1");
}

TEST(DemoShopDocuments, aMonthOfTradeWhoseRecordsReferToEachOther)
{
    TenantState state;
    // The demo tenant has to exist before it can be looked up, and the pointer is dereferenced at
    // once. The shop's documents are then seeded into that tenant.
    state.seedDemo();
    ServerTenant &tenant = *state.tenant(u"demo"_qs);
    DemoShop::seed(tenant);
    const PushStore &store = tenant.push;
    // True only for an integer id that the store knows. A null or an id written as text counts as
    // a broken reference, so members that may be null are tested for null before this is asked.
    const auto has = [&](const char *resource, const json &id) {
        return id.is_number_integer() && store.record(QString::fromLatin1(resource), id.get<qint64>()).has_value();
    };
    // One character from the Arabic block is enough to match, so a name that mixes scripts passes
    // and one in Latin letters alone does not.
    static const QRegularExpression arabic(u"[\\x{0600}-\\x{06FF}]"_qs);
    const auto isArabic = [](const json &text) {
        return text.is_string() && arabic.match(QString::fromStdString(text.get<std::string>())).hasMatch();
    };

    const std::vector<json> orders = store.records(u"order"_qs);
    EXPECT_GE(orders.size(), 60u) << "a month of sales";
    // Holds the first ten characters of each order's time, which are its date. The set drops
    // repeats, so its size is the number of different days with a sale.
    QSet<QString> days;
    for (const json &o : orders) {
        SCOPED_TRACE(o.dump());
        days.insert(QString::fromStdString(o.at("order_date").get<std::string>()).left(10));
        // Adds price times quantity plus the line's tax and leaves discounts out, so the seeded
        // orders have to reach their amount without one.
        double sum = 0;
        ASSERT_FALSE(o.at("order_details").empty());
        for (const json &line : o.at("order_details")) {
            EXPECT_TRUE(has("product", line.at("product_id")));
            sum +=
                line.at("price").get<double>() * line.at("quantity").get<double>() + line.at("total_tax").get<double>();
        }
        EXPECT_NEAR(o.at("order_amount").get<double>(), sum, 0.01);
        // A walk-in sale has no customer object, so only named customers are looked up among the
        // contacts.
        if (o.at("customer").is_object()) {
            EXPECT_TRUE(has("contact", o.at("customer").at("id")));
        }
    }
    EXPECT_GE(days.size(), 28);

    // Voucher numbers must be unique: the set drops repeats, so a number used twice would make it
    // smaller than the list of vouchers.
    QSet<QString> numbers;
    for (const json &v : store.records(u"vouchers"_qs)) {
        SCOPED_TRACE(v.dump());
        numbers.insert(QString::fromStdString(v.at("voucher_no").get<std::string>()));
        double debit = 0, credit = 0;
        for (const json &line : v.at("voucher_items")) {
            EXPECT_TRUE(has("account", line.at("account_id")));
            debit += line.at("debit").get<double>();
            credit += line.at("credit").get<double>();
        }
        // Both sides must agree with each other and with the voucher's own amount. Checking only
        // the two sums would let a balanced voucher with a wrong amount through.
        EXPECT_NEAR(debit, credit, 0.001);
        EXPECT_NEAR(debit, v.at("amount").get<double>(), 0.001);
    }
    EXPECT_EQ(std::size_t(numbers.size()), store.records(u"vouchers"_qs).size());
    EXPECT_GT(store.records(u"vouchers"_qs).size(), orders.size()) << "each sale's receipt and the shop's own";

    for (const json &note : store.records(u"purchase/grn"_qs))
        EXPECT_TRUE(has("purchase/order", note.at("purchase_order_id")));
    for (const json &invoice : store.records(u"purchase/invoice"_qs)) {
        SCOPED_TRACE(invoice.dump());
        // An order's invoice came with the goods its note received; a direct one with neither.
        EXPECT_EQ(invoice.at("source_type") == "direct", invoice.at("purchase_order_id").is_null());
        // An invoice made from an order needs both links to resolve, the order and the note that
        // received its goods.
        if (!invoice.at("purchase_order_id").is_null()) {
            EXPECT_TRUE(has("purchase/order", invoice.at("purchase_order_id")));
            EXPECT_TRUE(has("purchase/grn", invoice.at("goods_received_note_id")));
        }
        EXPECT_TRUE(has("contact", invoice.at("supplier_id")));
        for (const json &line : invoice.at("items"))
            EXPECT_TRUE(has("product", line.at("product_id")));
    }
    for (const json &payment : store.records(u"purchase/payment"_qs)) {
        // A payment made ahead of any invoice names none.
        EXPECT_TRUE(payment.at("purchase_invoice_id").is_null() ||
                    has("purchase/invoice", payment.at("purchase_invoice_id")));
        EXPECT_TRUE(has("vouchers", payment.at("voucher_id")));
        EXPECT_TRUE(has("account", payment.at("account_id")));
    }
    for (const json &r : store.records(u"sales-return"_qs))
        EXPECT_TRUE(has("order", r.at("order_id")));
    for (const json &v : store.records(u"product-variant"_qs))
        EXPECT_TRUE(has("product", v.at("product_id")));
    for (const json &c : store.records(u"unit/conversions"_qs)) {
        EXPECT_TRUE(has("unit", c.at("from_unit_id")));
        EXPECT_TRUE(has("unit", c.at("to_unit_id")));
        // Strictly above 1, so a conversion between equal units, or one written the wrong way
        // round as a fraction, fails.
        EXPECT_GT(c.at("conversion_factor").get<double>(), 1.0);
    }
    int subcategories = 0;
    for (const json &c : store.records(u"category"_qs)) {
        // Demo names are objects with one text per language, unlike the plain strings the paging
        // tests insert, so the Arabic text is read from "ar".
        EXPECT_TRUE(isArabic(c.at("name").at("ar")));
        if (!c.at("parent_id").is_null()) {
            ++subcategories;
            EXPECT_TRUE(has("category", c.at("parent_id")));
        }
    }
    EXPECT_GE(subcategories, 6);
    for (const json &u : store.records(u"unit"_qs))
        EXPECT_TRUE(isArabic(u.at("name").at("ar")));

    int base = 0;
    // The flag is added as 0 or 1, so the sum counts the base currencies. It fails with none as
    // well as with two.
    for (const json &c : store.records(u"currency"_qs))
        base += c.at("is_base").get<bool>();
    EXPECT_EQ(base, 1) << "one base currency";
    for (const json &p : store.records(u"hr/payroll"_qs)) {
        double net = 0;
        for (const json &line : p.at("items")) {
            EXPECT_TRUE(has("contact", line.at("admin_id")));
            net += line.at("net_salary").get<double>();
        }
        EXPECT_NEAR(net, p.at("total_amount").get<double>(), 0.01);
    }
    for (const json &a : store.records(u"hr/attendance"_qs))
        EXPECT_TRUE(has("contact", a.at("admin_id")));
    for (const json &s : store.records(u"subscriptions"_qs)) {
        EXPECT_TRUE(has("subscriptions/types", s.at("subscription_type_id")));
        EXPECT_TRUE(has("contact", s.at("contact_id")));
    }
    for (const json &i : store.records(u"subscriptions/invoices"_qs))
        EXPECT_TRUE(has("subscriptions", i.at("subscription_id")));
    // These resources are only checked for holding something, so that no screen of the demo comes
    // up empty.
    for (const char *resource :
         {"stock-take", "purchase-return", "cost-centers", "tax-configurations", "partner", "asset", "hr/salary"})
        EXPECT_FALSE(store.records(QString::fromLatin1(resource)).empty()) << resource;
}

// The demo's books as the device reads them: a customer's statement owes what her card says, a
// purchase invoice is owed on the payable account until it is paid, supplier payments name a
// supplier payment's method, and pay and attendance tell the same days in the table's shapes.
TEST(DemoShopDocuments, theBooksAgreeWithTheCardsAndThePayWithTheAttendance)
{
    TenantState state;
    state.seedDemo();
    ServerTenant &tenant = *state.tenant(u"demo"_qs);
    DemoShop::seed(tenant);
    const PushStore &store = tenant.push;
    const auto id = [](const json &record) { return record.at("id").get<qint64>(); };

    // Counts the customers who owe something. Without it the loop would also pass if each balance
    // were zero and proved nothing.
    int owing = 0;
    for (const json &contact : store.records(u"contact"_qs)) {
        if (contact.at("type") != "customer")
            continue;
        SCOPED_TRACE(contact.dump());
        // Asks the route's own function, with no server and no query. It returns an optional, so
        // the reply is checked for being there before its body is read.
        const std::optional<ServerReply> statement = ContactStatementRoutes::answer(
            "GET", u"/contacts/"_qs + QString::number(id(contact)) + u"/statement"_qs, {}, store);
        ASSERT_TRUE(statement);
        const double closing = statement->body.at("data").at("closing_balance").get<double>();
        // Half a cent of tolerance absorbs the rounding of summed doubles but not a real
        // difference of one cent.
        EXPECT_NEAR(closing, contact.at("balance").get<double>(), 0.005);
        EXPECT_GE(closing, 0) << "a customer never reads as owed money by the shop";
        owing += closing > 0;
    }
    EXPECT_GT(owing, 0);
    // The device reads a sale's voucher by its receivables line.
    for (const json &v : store.records(u"vouchers"_qs)) {
        // Sales without a contact are passed over: nobody's statement reads them.
        if (v.at("type") != "POS_RV" || v.at("contact_id").is_null())
            continue;
        SCOPED_TRACE(v.dump());
        // The line is recognised by the word "Receivable" in its description, so changing that
        // text in the demo data breaks this reading even if the accounts are right. A line without
        // a description counts as empty text.
        double receivable = 0;
        for (const json &line : v.at("voucher_items"))
            if (line.value("description", std::string()).find("Receivable") != std::string::npos)
                receivable += line.at("debit").get<double>();
        EXPECT_GT(receivable, 0);
    }

    // Finds the payable account by its code, as its id depends on the seeding. If the code is
    // missing the result is 0, no line matches it, and the owed sums below fail against the
    // invoice totals.
    const qint64 payable = [&] {
        for (const json &a : store.records(u"account"_qs))
            if (a.at("code") == "2100")
                return id(a);
        return qint64(0);
    }();
    QSet<QString> statuses;
    for (const json &invoice : store.records(u"purchase/invoice"_qs)) {
        SCOPED_TRACE(invoice.dump());
        const double total = invoice.at("total").get<double>();
        const double paid = invoice.at("paid_amount").get<double>();
        const std::string status = invoice.at("status");
        statuses.insert(QString::fromStdString(status));
        if (status != "draft") {
            // The status must follow from the money, with a cent of tolerance. For a total of 100,
            // 99.995 paid reads as "paid", 40 as "partial_paid" and 0 as "approved". A draft is
            // left out because its status does not come from what was paid.
            EXPECT_EQ(status, paid + 0.01 >= total ? "paid" : paid > 0 ? "partial_paid" : "approved");
        }
        // Adds up the payments that name this invoice. Payments made in advance have a null there
        // and match no invoice.
        double paidBy = 0;
        for (const json &payment : store.records(u"purchase/payment"_qs))
            if (payment.at("purchase_invoice_id") == invoice.at("id"))
                paidBy += payment.at("amount").get<double>();
        EXPECT_NEAR(paidBy, paid, 0.001) << "what its payments paid";
        const std::string number = invoice.at("invoice_number").get<std::string>();
        int booked = 0;
        // Nothing but the description ties a voucher to its invoice here, so the text must match
        // exactly, number included.
        for (const json &v : store.records(u"vouchers"_qs)) {
            if (v.at("description") != "Purchase Invoice #" + number)
                continue;
            EXPECT_EQ(v.at("contact_id"), invoice.at("supplier_id"));
            double owed = 0;
            for (const json &line : v.at("voucher_items")) {
                // Credit minus debit, because a debt to a supplier grows on the credit side of the
                // payable account.
                if (line.at("account_id") == payable)
                    owed += line.at("credit").get<double>() - line.at("debit").get<double>();
            }
            EXPECT_NEAR(owed, total, 0.001);
            ++booked;
        }
        EXPECT_EQ(booked, status == "draft" ? 0 : 1) << "a draft is booked once approved";
    }
    // The demo has to show each of the four states; if one went missing, its branch above would no
    // longer be tested.
    EXPECT_EQ(statuses, (QSet<QString>{u"paid"_qs, u"partial_paid"_qs, u"approved"_qs, u"draft"_qs}));

    // The partly returned invoice and the return that matches it: its supplier, part of one of
    // its lines, booked off the payable account.
    int returned = 0;
    for (const json &invoice : store.records(u"purchase/invoice"_qs)) {
        if (invoice.at("return_status") == "none")
            continue;
        SCOPED_TRACE(invoice.dump());
        ++returned;
        EXPECT_EQ(invoice.at("return_status"), "partial");
        EXPECT_EQ(invoice.at("status"), "approved") << "still owed, so it can still be returned from";
        int matching = 0;
        for (const json &r : store.records(u"purchase-return"_qs)) {
            if (r.at("purchase_invoice_id") != invoice.at("id"))
                continue;
            ++matching;
            EXPECT_EQ(r.at("status"), "approved");
            EXPECT_EQ(r.at("contact_id"), invoice.at("supplier_id"));
            for (const json &line : r.at("items")) {
                // Looks for the invoice line with the same product and takes the first one found.
                // The result is checked before it is read, as a returned product that was never
                // invoiced would give the end iterator.
                const auto of =
                    std::find_if(invoice.at("items").begin(), invoice.at("items").end(),
                                 [&](const json &l) { return l.at("product_id") == line.at("product_id"); });
                ASSERT_NE(of, invoice.at("items").end());
                // Strictly less than was invoiced, which is what makes the return a partial one.
                EXPECT_LT(line.at("quantity").get<double>(), of->at("quantity").get<double>());
            }
        }
        EXPECT_EQ(matching, 1);
    }
    EXPECT_EQ(returned, 1);
    for (const json &r : store.records(u"purchase-return"_qs))
        EXPECT_TRUE(r.contains("purchase_invoice_id")) << "every purchase return is from an invoice";

    // Each supplier's card owes what its statement adds up; together they are what the purchases
    // left on the payable account. Some suppliers are owed, one invoiced supplier is settled to
    // the cent, and one was paid ahead of what it invoiced.
    double cards = 0;
    int owed = 0;
    int settled = 0;
    int ahead = 0;
    for (const json &contact : store.records(u"contact"_qs)) {
        if (contact.at("type") != "supplier")
            continue;
        SCOPED_TRACE(contact.dump());
        const std::optional<ServerReply> statement = ContactStatementRoutes::answer(
            "GET", u"/contacts/"_qs + QString::number(id(contact)) + u"/statement"_qs, {}, store);
        ASSERT_TRUE(statement);
        const double closing = statement->body.at("data").at("closing_balance").get<double>();
        EXPECT_NEAR(closing, contact.at("balance").get<double>(), 0.005);
        cards += closing;
        // Sorts the closing balance into three groups around zero: 120 would count as owed, -50 as
        // paid ahead, and 0 as settled if the statement has entries. A supplier with no entries
        // also closes at 0 but joins no group, since nothing was ever bought from him.
        owed += closing > 0.005;
        ahead += closing < -0.005;
        settled += std::fabs(closing) <= 0.005 && !statement->body.at("data").at("entries").empty();
    }
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(ahead, 1);
    EXPECT_GE(owed, 3) << "the partly paid, the returned and the direct invoices' suppliers";
    double payableNet = 0;
    for (const json &v : store.records(u"vouchers"_qs)) {
        // Uses the statement route's own rule for which vouchers count, so both sides of the
        // comparison leave out the same ones. A voucher without a contact cannot appear on a card,
        // whether the member is null or absent.
        if (v.value("contact_id", json()).is_null() || !ContactStatementRoutes::countsInStatements(v))
            continue;
        for (const json &line : v.at("voucher_items"))
            if (line.at("account_id") == payable)
                payableNet += line.at("credit").get<double>() - line.at("debit").get<double>();
    }
    // The same debt reached by two ways: from the suppliers' statements and from the lines on the
    // payable account. A purchase voucher booked without its supplier would show up on neither.
    EXPECT_NEAR(payableNet, cards, 0.005);
    // Each payment is a supplier's by one of the methods a device offers, a check with its
    // number, booked by its voucher off the payable account.
    const QStringList methods{u"cash"_qs, u"bank"_qs, u"check"_qs};
    QSet<QString> used;
    for (const json &payment : store.records(u"purchase/payment"_qs)) {
        SCOPED_TRACE(payment.dump());
        const QString method = QString::fromStdString(payment.at("payment_method").get<std::string>());
        used.insert(method);
        EXPECT_TRUE(methods.contains(method));
        // Holds in both directions: a check must have its number, and a cash or bank payment must
        // not have one.
        EXPECT_EQ(method == u"check", payment.at("check_number").is_string());
        const json voucher = store.record(u"vouchers"_qs, payment.at("voucher_id").get<qint64>()).value();
        EXPECT_EQ(voucher.at("type"), "PV");
        EXPECT_EQ(voucher.at("contact_id"), payment.at("contact_id"));
        double paidOff = 0;
        // Debit minus credit, the reverse of the invoice sum above, because a payment takes the
        // debt down.
        for (const json &line : voucher.at("voucher_items"))
            if (line.at("account_id") == payable)
                paidOff += line.at("debit").get<double>() - line.at("credit").get<double>();
        EXPECT_NEAR(paidOff, payment.at("amount").get<double>(), 0.001);
    }
    // Each method has to occur at least once, so a device showing the demo meets all three.
    EXPECT_EQ(used, QSet<QString>(methods.begin(), methods.end()));

    // Ends in \z and not in a dollar sign, which would also accept a line break after the minutes.
    static const QRegularExpression time(u"^[0-2][0-9]:[0-5][0-9]\\z"_qs);
    QHash<QString, int> present;
    QHash<QString, int> absent;
    // The first payroll sets the month to compare. The month number is padded to two digits, so
    // March of 2026 gives "2026-03", the form in which attendance dates begin.
    const json payroll = store.records(u"hr/payroll"_qs).at(0);
    const QString month = QStringLiteral("%1-%2")
                              .arg(payroll.at("year").get<int>())
                              .arg(payroll.at("month").get<int>(), 2, 10, QLatin1Char('0'));
    QSet<QString> attendanceStatuses;
    for (const json &a : store.records(u"hr/attendance"_qs)) {
        SCOPED_TRACE(a.dump());
        attendanceStatuses.insert(QString::fromStdString(a.at("status").get<std::string>()));
        for (const char *at : {"check_in", "check_out"}) {
            if (!a.at(at).is_null()) {
                EXPECT_TRUE(time.match(QString::fromStdString(a.at(at).get<std::string>())).hasMatch());
            }
        }
        // Records of other months stop here. Their status and times have already been checked, so
        // those checks cover the whole table while the day counts cover the payroll's month alone.
        if (!QString::fromStdString(a.at("date").get<std::string>()).startsWith(month))
            continue;
        const QString who = QString::number(a.at("admin_id").get<qint64>());
        // Late mornings and half days are days worked; a day of leave is neither.
        if (a.at("status") == "absent")
            ++absent[who];
        else if (a.at("status") != "leave")
            ++present[who];
    }
    EXPECT_EQ(attendanceStatuses, (QSet<QString>{u"present"_qs, u"absent"_qs, u"late"_qs, u"half_day"_qs, u"leave"_qs}));
    for (const json &line : payroll.at("items")) {
        SCOPED_TRACE(line.dump());
        const QString who = QString::number(line.at("admin_id").get<qint64>());
        // Guards the comparison below: an employee with no attendance would read as 0 and could
        // agree with a payroll line that is also 0.
        EXPECT_GT(present.value(who), 0);
        // A half day counts as a full one. With 18 days present, 2 late, 1 half day and 1 on
        // leave, the payroll line has to say 21 days worked.
        EXPECT_EQ(line.at("days_worked").get<int>(), present.value(who));
        // An employee who was never absent has no entry in the table and reads as 0. Leave is not
        // counted here either, so the two figures need not add up to the days recorded.
        EXPECT_EQ(line.at("days_absent").get<int>(), absent.value(who));
    }
}
