/*
 * Exercises the purchase invoice routes over HTTP against a loopback server and then reads the
 * server's store directly to see what each call left behind. The fixture signs in and seeds the
 * supplier, products, accounts and a partly invoiced order that the tests build on. Requests go
 * through call, which can attach an idempotency key, while vouchersOf and voucherSides turn the
 * bookings into signed amounts per account. Drafts are put straight into the store, past the store
 * route, so that approving them is the first thing that books them or moves stock.
 */
#include "core/api/http_client.h"
#include "loopback_server.h"
#include "purchase_invoice_routes.h"
#include "purchase_routes.h"
#include "push_store.h"
#include "test_scope.h"
#include "voucher_sides.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>

// The server's purchase invoice routes: what an invoice stores and books, what it does to its
// order, what is refused, and how a draft is approved.

namespace {

using json = nlohmann::ordered_json;

// The framework builds a new fixture for each test, so every test starts from the records seeded
// here and none sees another's invoices or vouchers.
class PurchaseInvoiceRoutesTest : public ::testing::Test
{
protected:
    // The ids given here are the server ids used throughout the tests: supplier 7, products 9 and
    // 10, variant 11 of product 9, and accounts 21 to 25, which are the keys in the expected
    // voucher sides.
    PurchaseInvoiceRoutesTest()
    {
        loopback.signInDemo(scope);
        store().insertAt(u"contact"_qs, 7, {{"name", "Gulf Foods"}, {"type", "supplier"}});
        store().insertAt(u"product"_qs, 9, {{"name", "Tea"}});
        store().insertAt(u"product"_qs, 10, {{"name", "Sugar"}});
        store().insertAt(u"product-variant"_qs, 11, {{"name", "Mint"}, {"product_id", 9}});
        // The chart's accounts by role, as the shop's chart holds them.
        store().insertAt(u"account"_qs, 21, {{"code", "1110"}, {"default_for", "main_cash"}});
        store().insertAt(u"account"_qs, 22, {{"code", "1140"}, {"default_for", "inventory"}});
        store().insertAt(u"account"_qs, 23, {{"code", "1150"}, {"default_for", "input_tax"}});
        store().insertAt(u"account"_qs, 24, {{"code", "2100"}, {"default_for", "accounts_payable"}});
        store().insertAt(u"account"_qs, 25, {{"code", "1120"}, {"default_for", "bank"}});
        // An approved order of 10 tea (two lines of 6 and 4) and 5 mint tea, 2 of the tea
        // already invoiced.
        store().insertAt(PurchaseRoutes::orders, 30,
                         {{"po_number", "PO-000030"},
                          {"supplier_id", 7},
                          {"status", "approved"},
                          {"invoice_status", "no"},
                          {"items",
                           {{{"product_id", 9}, {"quantity", 6.0}, {"qty_invoiced", 2.0}},
                            {{"product_id", 9}, {"quantity", 4.0}, {"qty_invoiced", 0.0}},
                            {{"product_id", 9}, {"variant_id", 11}, {"quantity", 5.0}, {"qty_invoiced", 0.0}}}}});
    }
    // The key is sent only when one is given, so calls without it are separate requests even if
    // their bodies are equal. A null body is the default for the calls that send none.
    Answer call(const QByteArray &method, const QString &path, const json &body = nullptr, const QByteArray &key = {})
    {
        const QList<QPair<QByteArray, QByteArray>> headers = key.isEmpty()
                                                                 ? QList<QPair<QByteArray, QByteArray>>{}
                                                                 : QList{qMakePair(QByteArray("Idempotency-Key"), key)};
        return answerOf(scope.appScope().tenantHttpClient(), jsonRequest(method, path, body, headers));
    }
    PushStore &store() { return loopback.server().pushStore(); }
    std::vector<json> invoices() { return store().records(PurchaseInvoiceRoutes::invoices); }
    // The stored vouchers of the description.
    std::vector<json> vouchersOf(const std::string &description)
    {
        // The description holds the invoice number, which makes it the link from an invoice to its
        // vouchers. The matches are moved out of the list made for this call, so the stored
        // vouchers stay as they are and can be looked up again.
        std::vector<json> found;
        for (json &v : store().records(u"vouchers"_qs))
            if (v.value("description", std::string()) == description)
                found.push_back(std::move(v));
        return found;
    }
    // The total is passed in, not computed, so a test can hide a discount in it: 2 at 10 with tax
    // 3 sent as 21 leaves 2 off. A zero quantity or price gives a rate of 0 in place of a division
    // by zero.
    static json line(qint64 product, double quantity, double price, double tax, double total)
    {
        return {{"product_id", product}, {"quantity", quantity},
                {"unit_price", price},   {"tax_rate", price * quantity > 0 ? tax / (price * quantity) * 100 : 0.0},
                {"tax_amount", tax},     {"line_total", total}};
    }

    // Works on a copy, so one sound line can serve many cases, each spoiling a single field.
    static json with(json object, const char *key, json value)
    {
        object[key] = std::move(value);
        return object;
    }

    // The scope must stay declared before the server, which is constructed from it; members are
    // built in this order and destroyed in reverse.
    TestScope scope;
    LoopbackServer loopback{scope};
};

} // namespace

// The two payloads a device sends: an order's invoice (the engine resolved its order and supplier
// to server ids) and a direct one with its local id and a discounted line.
TEST_F(PurchaseInvoiceRoutesTest, anInvoiceIsStoredWithItsLinesBookedOnThePayableAccountAndRepeatedOnce)
{
    // The variant's line is 3 * 20 + 9 = 69 and the plain one 7 * 10 + 10.5 = 80.5, so neither
    // carries a discount.
    json minted = line(9, 3, 20, 9, 69);
    minted["variant_id"] = 11;
    const json fromOrder = {
        {"purchase_order_id", 30}, {"supplier_id", 7},    {"items", {line(9, 7, 10, 10.5, 80.5), minted}},
        {"status", "approved"},    {"paid_amount", 50.0}, {"payment_method", "cash"}};
    const Answer first = call("POST", u"/purchase/invoice/store"_qs, fromOrder, "inv-order");
    ASSERT_EQ(first.status, 201) << first.raw.toStdString();
    const json reply = first.body;
    EXPECT_EQ(reply["success"], true);
    const json id = reply["id"];
    EXPECT_EQ(reply["data"]["invoice"]["id"], id);
    EXPECT_EQ(reply["data"]["invoice"]["status"], "approved");
    const std::string number = reply["data"]["invoice"]["invoice_number"];
    // The number is the record's id padded with zeros to six digits, so id 12 would give
    // PI-000012.
    EXPECT_EQ(number, "PI-" + QStringLiteral("%1").arg(id.get<qint64>(), 6, 10, QLatin1Char('0')).toStdString());

    const json held = store().record(PurchaseInvoiceRoutes::invoices, id.get<qint64>()).value();
    EXPECT_EQ(held["purchase_order_id"], 30);
    EXPECT_EQ(held["supplier_id"], 7);
    EXPECT_EQ(held["return_status"], "none");
    // Before tax the lines come to 70 + 60 = 130 and their taxes to 10.5 + 9 = 19.5, which makes
    // 149.5.
    EXPECT_EQ(held["subtotal"], 130.0);
    EXPECT_EQ(held["tax"], 19.5);
    EXPECT_EQ(held["total"], 149.5);
    EXPECT_EQ(held["paid_amount"], 50.0);
    ASSERT_EQ(held["items"].size(), 2u);
    EXPECT_EQ(held["items"][1]["variant_id"], 11);
    EXPECT_EQ(held["items"][1]["quantity"], 3.0);
    EXPECT_EQ(held["items"][1]["total"], 69.0);

    // The order's tea lines take the 7 as far as each has room, the mint line its 3.
    const json order = store().record(PurchaseRoutes::orders, 30).value();
    // The first tea line had 6 - 2 = 4 open and is filled up to 6. The remaining 7 - 4 = 3 go to
    // the second line, which has room for 4.
    EXPECT_EQ(order["items"][0]["qty_invoiced"], 6.0);
    EXPECT_EQ(order["items"][1]["qty_invoiced"], 7.0 - 4.0);
    // The variant's quantity goes to the line with the same variant, although all three order
    // lines name product 9.
    EXPECT_EQ(order["items"][2]["qty_invoiced"], 3.0);
    EXPECT_EQ(order["invoice_status"], "no") << "two mint teas are still to invoice";

    // Owed to the supplier: the goods on inventory, their tax on VAT input, the total on payable;
    // what was paid at once comes off the payable against the cash.
    const std::vector<json> booked = vouchersOf("Purchase Invoice #" + number);
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0]["type"], "PURCHASE_PV");
    EXPECT_EQ(booked[0]["status"], "approved");
    EXPECT_EQ(booked[0]["contact_id"], 7);
    EXPECT_EQ(booked[0]["amount"], 149.5);
    // Positive amounts are debits and negative ones credits, and they cancel out: 130 + 19.5 -
    // 149.5 = 0. The whole debt is booked here even though 50 was paid, because the payment has a
    // voucher of its own.
    EXPECT_EQ(voucherSides(booked[0]), (std::map<qint64, double>{{22, 130.0}, {23, 19.5}, {24, -149.5}}));
    const std::vector<json> paid = vouchersOf("Payment " + number);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0]["contact_id"], 7);
    EXPECT_EQ(voucherSides(paid[0]), (std::map<qint64, double>{{21, -50.0}, {24, 50.0}}));

    // The same key and body must bring back the first answer byte for byte. The counts that follow
    // show that the route did not run again: a second run would add an invoice and a voucher, and
    // raise the mint line above 3.
    EXPECT_EQ(call("POST", u"/purchase/invoice/store"_qs, fromOrder, "inv-order").raw, first.raw)
        << "a repeat is answered by its key";
    EXPECT_EQ(invoices().size(), 1u);
    EXPECT_EQ(vouchersOf("Purchase Invoice #" + number).size(), 1u);
    EXPECT_EQ(store().record(PurchaseRoutes::orders, 30).value()["items"][2]["qty_invoiced"], 3.0);

    // The supplier id arrives as text and must still be taken as 7. The payment of 999 is far
    // above the total on purpose.
    const json direct = {{"local_id", "6f1d3c2a-9b8e-4d7f-a1c2-3e4f5a6b7c8d"},
                         {"supplier_id", "7"},
                         {"items", {line(10, 2, 10, 3, 21), line(9, 1, 5, 0, 5)}},
                         {"status", "approved"},
                         {"notes", "weekly"},
                         {"paid_amount", 999.0},
                         {"payment_method", "bank"}};
    const Answer second = call("POST", u"/purchase/invoice/store"_qs, direct, "inv-direct");
    ASSERT_EQ(second.status, 201) << second.raw.toStdString();
    const json made = store().record(PurchaseInvoiceRoutes::invoices, second.body["id"].get<qint64>()).value();
    EXPECT_EQ(made["local_id"], "6f1d3c2a-9b8e-4d7f-a1c2-3e4f5a6b7c8d");
    EXPECT_TRUE(made["purchase_order_id"].is_null());
    EXPECT_EQ(made["notes"], "weekly");
    // 2 x 10 with tax 3 sent as 21: a discount of 2.
    EXPECT_EQ(made["subtotal"], 25.0);
    EXPECT_EQ(made["discount"], 2.0);
    EXPECT_EQ(made["items"][0]["discount"], 2.0);
    // The total is 25 + 3 - 2 = 26, which is also the sum of the line totals 21 and 5.
    EXPECT_EQ(made["total"], 26.0);
    EXPECT_EQ(made["paid_amount"], 26.0) << "no more is paid than the total";
    const std::string directNumber = second.body["data"]["invoice"]["invoice_number"];
    // Goods go on inventory net of the discount, 25 - 2 = 23, so no separate discount side is
    // needed for the voucher to balance.
    EXPECT_EQ(voucherSides(vouchersOf("Purchase Invoice #" + directNumber).at(0)),
              (std::map<qint64, double>{{22, 23.0}, {23, 3.0}, {24, -26.0}}));
    // The payment method picks the account: bank leads to 25 where cash led to 21. The amount is
    // the capped 26, not the 999 that was sent.
    EXPECT_EQ(voucherSides(vouchersOf("Payment " + directNumber).at(0)),
              (std::map<qint64, double>{{25, -26.0}, {24, 26.0}}))
        << "paid from the bank";

    // Both come back in the list the device pulls, with their lines.
    const json listed = call("GET", u"/purchase/invoice/list?limit=200&offset=1"_qs).body["invoices"];
    // Both invoices appear although the query says offset=1, so that value does not skip a record.
    // They come in the order they were made.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["invoice_number"], number);
    EXPECT_EQ(listed[0]["items"].size(), 2u);
    EXPECT_EQ(listed[1]["items"][0]["product_id"], 10);
}

TEST_F(PurchaseInvoiceRoutesTest, aBadInvoiceIsRefusedAndNothingIsStoredOrBooked)
{
    // A line the route would accept. The cases vary it or the fields around it, so each refusal
    // can be put down to the one thing its name states.
    const json good = line(9, 1, 5, 0, 5);
    const struct
    {
        const char *name;
        json body;
    } cases[] = {
        {"not an object", json::array({1})},
        {"no lines", {{"supplier_id", 7}, {"items", json::array()}}},
        {"no supplier and no order", {{"items", {good}}}},
        {"a local supplier", {{"supplier_id", "3f2b6c1e-8d4a-4b7e-9c2d-1a5e6f7b8c9d"}, {"items", {good}}}},
        {"an unknown order", {{"purchase_order_id", 31}, {"supplier_id", 7}, {"items", {good}}}},
        {"a local product",
         {{"supplier_id", 7}, {"items", {with(good, "product_id", "3f2b6c1e-8d4a-4b7e-9c2d-1a5e6f7b8c9d")}}}},
        {"an unknown variant", {{"supplier_id", 7}, {"items", {with(good, "variant_id", 12)}}}},
        {"no quantity", {{"supplier_id", 7}, {"items", {line(9, 0, 5, 0, 0)}}}},
        {"a negative tax", {{"supplier_id", 7}, {"items", {line(9, 1, 5, -1, 4)}}}},
        {"a price as letters", {{"supplier_id", 7}, {"items", {with(good, "unit_price", "five")}}}},
        {"a paid amount as letters", {{"supplier_id", 7}, {"items", {good}}, {"paid_amount", "all"}}},
    };
    // Counted beforehand, so the later check compares against the starting state and does not
    // depend on how many vouchers that holds.
    const std::size_t vouchers = store().records(u"vouchers"_qs).size();
    for (const auto &c : cases) {
        // Adds the case's name to a failure message, since every case runs through the same
        // assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call("POST", u"/purchase/invoice/store"_qs, c.body).status, 422);
    }
    EXPECT_TRUE(invoices().empty());
    EXPECT_EQ(store().records(u"vouchers"_qs).size(), vouchers);
    EXPECT_EQ(store().record(PurchaseRoutes::orders, 30).value()["items"][0]["qty_invoiced"], 2.0);
    // The path is known but takes no GET, which is answered differently from a bad body.
    EXPECT_EQ(call("GET", u"/purchase/invoice/store"_qs).status, 405);
}

TEST_F(PurchaseInvoiceRoutesTest, aDraftIsApprovedAndBookedOnceAndItsDetailsAreGiven)
{
    // Inserted straight into the store as a draft, so no route has booked it. It has no subtotal;
    // the goods are worth the total less the tax, 11.5 - 1.5 = 10.
    const qint64 draft = store().insert(PurchaseInvoiceRoutes::invoices, {{"invoice_number", "PI-000040"},
                                                                          {"supplier_id", 7},
                                                                          {"status", "draft"},
                                                                          {"tax", 1.5},
                                                                          {"total", 11.5},
                                                                          {"paid_amount", 0.0},
                                                                          {"invoice_date", "2026-12-01"},
                                                                          {"items", {line(9, 1, 10, 1.5, 11.5)}}});
    EXPECT_TRUE(vouchersOf("Purchase Invoice #PI-000040").empty()) << "a draft owes nothing yet";

    const Answer approved = call("POST", u"/purchase/invoice/approve"_qs, {{"id", draft}});
    ASSERT_EQ(approved.status, 200) << approved.raw.toStdString();
    EXPECT_EQ(approved.body["data"]["invoice"]["status"], "approved");
    EXPECT_EQ(store().record(PurchaseInvoiceRoutes::invoices, draft).value()["status"], "approved");
    const std::vector<json> booked = vouchersOf("Purchase Invoice #PI-000040");
    ASSERT_EQ(booked.size(), 1u);
    // The voucher takes the invoice's own date, not the day on which it was approved.
    EXPECT_EQ(booked[0]["voucher_date"], "2026-12-01");
    EXPECT_EQ(voucherSides(booked[0]), (std::map<qint64, double>{{22, 10.0}, {23, 1.5}, {24, -11.5}}));
    EXPECT_TRUE(vouchersOf("Payment PI-000040").empty()) << "nothing was paid";

    // The id is sent as text this time and still finds the invoice, as the message about its
    // status shows. The status is what stops a second booking.
    const Answer again = call("POST", u"/purchase/invoice/approve"_qs, {{"id", std::to_string(draft)}});
    EXPECT_EQ(again.status, 422);
    EXPECT_EQ(again.body["message"], "Only draft purchase invoices can be approved");
    EXPECT_EQ(vouchersOf("Purchase Invoice #PI-000040").size(), 1u) << "booked once";
    // A well-formed id that matches nothing is a 404, whereas an id that is not a number, or is
    // left out, is a 422.
    EXPECT_EQ(call("POST", u"/purchase/invoice/approve"_qs, {{"id", 99}}).status, 404);
    EXPECT_EQ(call("POST", u"/purchase/invoice/approve"_qs, {{"id", "a local id"}}).status, 422);
    EXPECT_EQ(call("POST", u"/purchase/invoice/approve"_qs, json::object()).status, 422);

    const Answer details = call("GET", u"/purchase/invoice/details?id=%1"_qs.arg(draft));
    ASSERT_EQ(details.status, 200);
    // Here the invoice lies directly under data, while the store and approve replies nest it one
    // level deeper under invoice.
    EXPECT_EQ(details.body["data"]["invoice_number"], "PI-000040");
    EXPECT_EQ(details.body["data"]["status"], "approved");
    EXPECT_EQ(details.body["data"]["items"].size(), 1u);
    EXPECT_EQ(call("GET", u"/purchase/invoice/details?id=99"_qs).status, 404);
    EXPECT_EQ(call("GET", u"/purchase/invoice/details"_qs).status, 422);
    EXPECT_EQ(call("POST", u"/purchase/invoice/details?id=1"_qs).status, 405);
}

// What an approved invoice bought comes into the stored stock in base units, as the device
// raised its own: an order's carton of 24 counts 24 pieces, a variant's line goes to the variant.
// A draft brings nothing until it is approved.
TEST_F(PurchaseInvoiceRoutesTest, theGoodsComeIntoTheStoredStockInBaseUnitsOnceApproved)
{
    // Uses ids the fixture has already seeded, so sugar and later the mint variant now start with
    // known stock, 5 and 4. Product 9 keeps its seeded record without a quantity.
    store().insertAt(u"product"_qs, 10, {{"name", "Sugar"}, {"quantity", 5.0}, {"unit_id", 1}});
    store().insertAt(u"unit"_qs, 1, {{"name", "Piece"}});
    store().insertAt(u"unit"_qs, 3, {{"name", "Carton"}});
    // Reads as 24 of unit 1, the piece, to one of unit 3, the carton.
    store().insertAt(u"unit/conversions"_qs, 1, {{"from_unit_id", 1}, {"to_unit_id", 3}, {"conversion_factor", 24.0}});
    store().insertAt(u"product-variant"_qs, 11, {{"name", "Mint"}, {"product_id", 9}, {"quantity", 4.0}});
    store().insertAt(
        PurchaseRoutes::orders, 31,
        {{"po_number", "PO-000031"},
         {"supplier_id", 7},
         {"status", "approved"},
         {"items", {{{"product_id", 10}, {"quantity", 2.0}, {"unit_id", 3}, {"conversion_factor", 24.0}}}}});
    // Reads the store afresh at each call, so it can be used before and after a request. A record
    // without a quantity counts as 0.
    const auto stock = [&](const char *resource, qint64 id) {
        return store().record(QString::fromLatin1(resource), id).value().value("quantity", 0.0);
    };
    // The variant's line has no unit, so its 2.5 are already base units.
    json minted = line(9, 2.5, 4, 0, 10);
    minted["variant_id"] = 11;
    ASSERT_EQ(call("POST", u"/purchase/invoice/store"_qs,
                   {{"purchase_order_id", 31}, {"items", {line(10, 1.5, 48, 0, 72)}}, {"status", "approved"}})
                  .status,
              201);
    // The invoice line names no unit and takes the carton from its order's line: 1.5 * 24 = 36
    // pieces on top of 5 makes 41. The request gave no supplier either, which is accepted because
    // it names an order.
    EXPECT_EQ(stock("product", 10), 5.0 + 1.5 * 24);
    // No status is sent here, and the goods come in all the same, so an invoice without one is not
    // kept back as a draft.
    ASSERT_EQ(call("POST", u"/purchase/invoice/store"_qs, {{"supplier_id", 7}, {"items", {minted}}}).status, 201);
    EXPECT_EQ(stock("product-variant", 11), 4.0 + 2.5);
    // The product's figure follows from its variant, 4 + 2.5, though no line was invoiced on the
    // product without a variant.
    EXPECT_EQ(stock("product", 9), 6.5) << "a product with variants holds what they hold";
    json carton = line(10, 0.5, 48, 0, 24);
    // Without an order to take it from, the unit has to be on the line itself. No factor is sent,
    // so the stored conversion supplies it: 0.5 * 24 = 12.
    carton["unit_id"] = 3;
    ASSERT_EQ(call("POST", u"/purchase/invoice/store"_qs, {{"supplier_id", 7}, {"items", {carton}}}).status, 201);
    EXPECT_EQ(stock("product", 10), 41.0 + 12) << "half a carton, by the stored conversion";
    // No unit 4 is stored. The refusal must leave the stock alone, which the 53 read after the
    // draft is inserted confirms.
    carton["unit_id"] = 4;
    EXPECT_EQ(call("POST", u"/purchase/invoice/store"_qs, {{"supplier_id", 7}, {"items", {carton}}}).status, 422)
        << "a unit never given out";

    // A line of 2 without a unit, so approving it should add exactly 2 pieces, from 53 to 55.
    const qint64 draft = store().insert(PurchaseInvoiceRoutes::invoices, {{"invoice_number", "PI-000041"},
                                                                          {"supplier_id", 7},
                                                                          {"status", "draft"},
                                                                          {"total", 20.0},
                                                                          {"items", {line(10, 2, 10, 0, 20)}}});
    EXPECT_EQ(stock("product", 10), 53.0);
    ASSERT_EQ(call("POST", u"/purchase/invoice/approve"_qs, {{"id", draft}}).status, 200);
    EXPECT_EQ(stock("product", 10), 55.0);
    // The second approval is turned down before any stock is added; otherwise the last check would
    // find 57.
    EXPECT_EQ(call("POST", u"/purchase/invoice/approve"_qs, {{"id", draft}}).status, 422);
    EXPECT_EQ(stock("product", 10), 55.0) << "once";
}
