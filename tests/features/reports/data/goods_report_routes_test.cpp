/*
 * Calls the server's goods report routes directly, without HTTP, on a store and a change log that
 * belong to the fixture. SetUp fills the store with a small shop whose figures are chosen so that
 * each total can be worked out by hand. ask sends a method, path, query and body to
 * GoodsReportRoutes::answer, and the tests compare the reply with those figures. The edit tests
 * also look behind the reply, at the stored record and at the entries in the change log.
 */
#include "change_log.h"
#include "goods_report_routes.h"
#include "purchase_invoice_routes.h"
#include "push_store.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using json = nlohmann::ordered_json;

// A small shop: two products (one with two scents), a customer, a supplier, three sales on two
// days (one pending, one cancelled) and two invoices (a draft and an approved one).
class GoodsReportRoutesTest : public ::testing::Test
{
protected:
    // The order matters: sales and invoices embed the ids of products and contacts, so these must
    // be inserted first.
    void SetUp() override
    {
        unit = store.insert(u"unit"_qs, {{"name", {{"en", "Piece"}, {"ar", "حبة"}}}});
        // Stock equals the reorder level, 12 and 12, to hit the edge where a product counts as
        // low.
        milk = store.insert(u"product"_qs, {{"name", {{"en", "Milk"}, {"ar", "حليب"}}},
                                             {"product_code", "P-1"},
                                             {"quantity", 12},
                                             {"reorder_level", 12},
                                             {"unit_id", unit},
                                             {"item_type", "product"}});
        // Soap's own quantity is 0, so any stock the inventory report shows for it must come from
        // its variants, 15 and 0.
        soap = store.insert(u"product"_qs, {{"name", "Soap"}, {"product_code", "P-2"}, {"quantity", 0}});
        // A service holds no stock; it is here to prove that the inventory leaves it out.
        store.insert(u"product"_qs, {{"name", "Delivery"}, {"item_type", "service"}, {"quantity", 0}});
        store.insert(u"product-variant"_qs, {{"product_id", soap}, {"name", "Lemon"}, {"quantity", 15}});
        store.insert(u"product-variant"_qs, {{"product_id", soap}, {"name", "Rose"}, {"quantity", 0}});
        customer = store.insert(u"contact"_qs, {{"name", "Huda"}});
        supplier = store.insert(u"contact"_qs, {{"name", "Nour Dairy"}});
        // Worth 2 × 4.5 + 1 × 6 = 15 before tax. The tax of 1.2 covers two pieces, 0.6 each, which
        // the edit test builds on.
        pending = sale("2026-03-02T09:00:00.000", "pending", {{milk, 2, 4.5, 1.2}, {soap, 1, 6, 0}});
        completed = sale("2026-03-03T10:00:00.000", "completed", {{milk, 1, 4.5, 0}});
        // Nine soaps would make soap the best seller and change every total if cancelled sales
        // were counted.
        sale("2026-03-03T11:00:00.000", "cancelled", {{soap, 9, 6, 0}});
        draft = invoice("draft", "2026-03-02", {{milk, 10, 3, 15}});
        approved = invoice("approved", "2026-03-04", {{soap, 4, 2.5, 0}});
    }

    // One line of a sale or an invoice. The last field differs between them: sale stores it as the
    // tax amount of the whole line, invoice as a tax rate.
    struct Line
    {
        qint64 product;
        double quantity;
        double price;
        double tax;
    };

    // Stores an order and returns its id. The customer is stored by id alone, so the name in a
    // report has to be looked up, and product names are limited to the two products used here.
    qint64 sale(const char *at, const char *status, std::vector<Line> lines)
    {
        json details = json::array();
        for (const Line &l : lines)
            details.push_back({{"product_id", l.product},
                               {"product_name", l.product == milk ? "Milk" : "Soap"},
                               {"quantity", l.quantity},
                               {"price", l.price},
                               {"total_tax", l.tax},
                               {"total_discount", 0.0}});
        // The moment as the server keeps it: UTC, read back on the server's own local day.
        const QDateTime local = QDateTime::fromString(QString::fromLatin1(at), Qt::ISODateWithMs);
        return store.insert(u"order"_qs, {{"order_status", status},
                                          {"source", "pos"},
                                          {"customer", json{{"id", customer}}},
                                          {"order_date", ChangeLog::timeText(local).toStdString()},
                                          {"order_details", std::move(details)}});
    }

    // Stores an invoice whose items carry no product name and whose record has no total, so both
    // have to be worked out by the routes. All invoices share one number; tests tell them apart by
    // id.
    qint64 invoice(const char *status, const char *day, std::vector<Line> lines)
    {
        json items = json::array();
        for (const Line &l : lines)
            items.push_back({{"product_id", l.product},
                             {"quantity", l.quantity},
                             {"unit_price", l.price},
                             {"tax_rate", l.tax},
                             {"discount", 0.0}});
        return store.insert(PurchaseInvoiceRoutes::invoices, {{"invoice_number", "PI-1"},
                                                              {"supplier_id", supplier},
                                                              {"status", status},
                                                              {"invoice_date", day},
                                                              {"items", std::move(items)}});
    }

    // A path that no route answers is recorded as a failure and comes back with status 0 and a
    // null body, so the caller's status check fails as well instead of reading an empty optional.
    ServerReply ask(const QByteArray &method, const QString &path, const QString &query = {}, const json &body = {})
    {
        std::optional<ServerReply> reply = GoodsReportRoutes::answer(method, path, query, body, store, changes);
        EXPECT_TRUE(reply) << path.toStdString();
        return reply.value_or(ServerReply{0, json()});
    }

    // Uses the routes' own id builder, so the tests and the reports agree on its form; the index
    // counts from 0.
    static std::string line(qint64 record, std::size_t index) { return GoodsReportRoutes::lineId(record, index); }
    // The edit's path of a report's line.
    static QString edit(const char *report, qint64 record, std::size_t index)
    {
        return u"/report/"_qs + QLatin1String(report) + u'/' + QString::fromStdString(line(record, index)) + u"/line"_qs;
    }

    // Both are new for every test, as the framework builds a fresh fixture each time. SetUp writes
    // to the store directly, so the log starts empty.
    PushStore store;
    ChangeLog changes;
    qint64 unit = 0, milk = 0, soap = 0, customer = 0, supplier = 0;
    qint64 pending = 0, completed = 0, draft = 0, approved = 0;
};

TEST_F(GoodsReportRoutesTest, SoldGoodsListTheLinesOfTheDaysAskedWithTheirTotals)
{
    const ServerReply all = ask("GET", u"/report/sold-goods"_qs);
    ASSERT_EQ(all.status, 200);
    const json &rows = all.body.at("data");
    // The cancelled sale sold nothing.
    ASSERT_EQ(rows.size(), 3u);
    // The older sale comes first, with its lines in the order they were stored.
    EXPECT_EQ(rows[0].at("id"), line(pending, 0));
    EXPECT_EQ(rows[0].at("customer_name"), "Huda");
    EXPECT_EQ(rows[0].at("order_status"), "pending");
    EXPECT_EQ(rows[0].at("order_id"), pending);
    // Shown to the minute on the server's local day, although the order keeps its moment in UTC.
    EXPECT_EQ(rows[0].at("date"), "2026-03-02 09:00");
    // The quantity is 2 + 1 + 1 = 4 and the revenue 9 + 6 + 4.5 = 19.5; the tax of 1.2 is not part
    // of it.
    EXPECT_EQ(all.body.at("summary"), (json{{"total_items", 3}, {"total_qty", 4.0}, {"total_revenue", 19.5}}));

    // The same day at both ends still finds the sale at 10:00, so the last day counts in full. The
    // cancelled sale of that day stays out.
    const ServerReply second = ask("GET", u"/report/sold-goods"_qs, u"from=2026-03-03&to=2026-03-03"_qs);
    ASSERT_EQ(second.body.at("data").size(), 1u);
    EXPECT_EQ(second.body.at("data")[0].at("order_id"), completed);
}

TEST_F(GoodsReportRoutesTest, PurchasedGoodsAndSalesPerformance)
{
    // With just an upper bound the draft of 2 March is listed and the approved invoice of 4 March
    // is not.
    const ServerReply bought = ask("GET", u"/report/purchased-goods"_qs, u"to=2026-03-03"_qs);
    ASSERT_EQ(bought.body.at("data").size(), 1u);
    const json &row = bought.body.at("data")[0];
    EXPECT_EQ(row.at("product_name"), "Milk");
    EXPECT_EQ(row.at("supplier_name"), "Nour Dairy");
    EXPECT_EQ(row.at("invoice_status"), "draft");
    // 10 × 3 = 30, without the tax rate of 15.
    EXPECT_EQ(bought.body.at("summary").at("total_value"), 30.0);

    const ServerReply best = ask("GET", u"/report/sales-performance"_qs, u"from=2026-03-01&to=2026-03-31&sort=desc"_qs);
    const json &ranked = best.body.at("data");
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[0].at("name"), "Milk");
    // Milk sold 2 + 1 = 3 pieces in two orders, for 3 × 4.5 = 13.5.
    EXPECT_EQ(ranked[0].at("total_qty"), 3.0);
    EXPECT_EQ(ranked[0].at("transaction_count"), 2);
    EXPECT_EQ(ranked[0].at("total_revenue"), 13.5);
    // The grand count is of orders, not the sum of the rows: milk's 2 and soap's 1 would give 3,
    // but both were sold in the pending order.
    EXPECT_EQ(best.body.at("summary"),
              (json{{"grand_total_revenue", 19.5}, {"grand_total_qty", 4.0}, {"grand_transaction_count", 2}}));
    const ServerReply least = ask("GET", u"/report/sales-performance"_qs, u"sort=asc"_qs);
    EXPECT_EQ(least.body.at("data")[0].at("name"), "Soap");
}

TEST_F(GoodsReportRoutesTest, InventoryCountsEveryStockedProductAndFiltersByStatus)
{
    const ServerReply all = ask("GET", u"/report/inventory"_qs);
    const json &rows = all.body.at("data");
    ASSERT_EQ(rows.size(), 2u);
    // At its reorder level milk is low; soap is stocked in its scents.
    EXPECT_EQ(rows[0].at("unit"), "Piece");
    EXPECT_EQ(rows[0].at("effective_threshold"), 12.0);
    EXPECT_EQ(rows[1].at("has_variants"), true);
    // The sum of the variants, 15 + 0, replaces soap's own quantity of 0.
    EXPECT_EQ(rows[1].at("quantity"), 15.0);
    EXPECT_EQ(rows[1].at("variants").size(), 2u);
    // Soap is in stock as a whole although Rose has run out, and for the same reason the filter
    // for "out" below finds nothing.
    EXPECT_EQ(all.body.at("summary"),
              (json{{"total_products", 2}, {"in_stock", 1}, {"low_stock", 1}, {"out_of_stock", 0}}));
    const ServerReply low = ask("GET", u"/report/inventory"_qs, u"status=low"_qs);
    ASSERT_EQ(low.body.at("data").size(), 1u);
    EXPECT_EQ(low.body.at("data")[0].at("name"), "Milk");
    EXPECT_EQ(ask("GET", u"/report/inventory"_qs, u"status=out"_qs).body.at("data").size(), 0u);
}

TEST_F(GoodsReportRoutesTest, AnEditedLineShowsNextTimeAndItsRecordIsNotedForThePull)
{
    // Taken before the edit, so that the entries counted later are those the edits added.
    const qint64 before = changes.lastSequence();
    const ServerReply edited =
        ask("PATCH", edit("sold-goods", pending, 0), {}, json{{"quantity", 3.0}});
    ASSERT_EQ(edited.status, 200) << edited.body.dump();
    const json order = *store.record(u"order"_qs, pending);
    EXPECT_EQ(order.at("order_details")[0].at("quantity"), 3.0);
    // The tax follows the quantity, and the order's total its lines.
    EXPECT_DOUBLE_EQ(order.at("order_details")[0].at("total_tax").get<double>(), 1.8);
    // The edited milk line is 3 × 4.5 = 13.5 plus its tax of 1.8, from 1.2 / 2 × 3; the untouched
    // soap line adds 6.
    EXPECT_DOUBLE_EQ(order.at("order_amount").get<double>(), 21.3);
    const auto noted = changes.changesAfter(before);
    // One edit leaves one entry. It uses the log's name for the type, "orders", where the store
    // says "order".
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].entityType, u"orders"_qs);
    EXPECT_EQ(noted[0].entityId, pending);
    EXPECT_EQ(ask("GET", u"/report/sold-goods"_qs).body.at("data")[0].at("quantity"), 3.0);

    // A price of 0 is allowed, unlike a quantity of 0, and brings the invoice's total to 0
    // whatever its tax rate.
    const ServerReply priced = ask("PATCH", edit("purchased-goods", draft, 0), {},
                                   json{{"quantity", 5.0}, {"unit_price", 0.0}});
    ASSERT_EQ(priced.status, 200) << priced.body.dump();
    const json invoice = *store.record(PurchaseInvoiceRoutes::invoices, draft);
    EXPECT_EQ(invoice.at("items")[0].at("quantity"), 5.0);
    EXPECT_EQ(invoice.at("total"), 0.0);
    // The invoice edit adds its own entry to that of the order.
    EXPECT_EQ(changes.changesAfter(before).size(), 2u);
}

TEST_F(GoodsReportRoutesTest, EditsTheServerRefuses)
{
    struct Case
    {
        const char *name;
        QString path;
        json body;
        int status;
    };
    const QString sold = u"/report/sold-goods/"_qs;
    const Case cases[] = {
        {"a completed order", edit("sold-goods", completed, 0), {{"quantity", 1.0}}, 422},
        {"a quantity of 0", edit("sold-goods", pending, 0), {{"quantity", 0.0}}, 422},
        {"a quantity as text", edit("sold-goods", pending, 0), {{"quantity", "2"}}, 422},
        {"a line past the order's", edit("sold-goods", pending, 2), {{"quantity", 1.0}}, 404},
        {"an order never made", sold + u"999-1/line"_qs, {{"quantity", 1.0}}, 404},
        {"a line of no such form", sold + u"abc/line"_qs, {{"quantity", 1.0}}, 404},
        {"an approved invoice", edit("purchased-goods", approved, 0), {{"quantity", 1.0}, {"unit_price", 1.0}}, 422},
        {"a negative price", edit("purchased-goods", draft, 0), {{"quantity", 1.0}, {"unit_price", -1.0}}, 422},
        {"a negative quantity", edit("purchased-goods", draft, 0), {{"quantity", -1.0}, {"unit_price", 1.0}}, 422},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ServerReply reply = ask("PATCH", c.path, {}, c.body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_TRUE(reply.body.at("message").is_string());
    }
    // A refused edit leaves no trace: the log is still at its starting 0, and the pending line
    // keeps its quantity of 2.
    EXPECT_EQ(changes.lastSequence(), 0);
    EXPECT_EQ(store.record(u"order"_qs, pending)->at("order_details")[0].at("quantity"), 2.0);
    // The path is known but takes no GET, so the answer is 405 rather than 404.
    EXPECT_EQ(ask("GET", edit("sold-goods", pending, 0)).status, 405);
}

} // namespace
