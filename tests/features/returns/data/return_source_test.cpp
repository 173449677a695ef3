/*
 * Checks what the return shop reads from its database: what an order or purchase invoice still has
 * to return, the lists of stored returns, and the choices offered to the pickers. Each test builds
 * its own ReturnShop, writes orders, invoices and returns through it, and then awaits a query on
 * shop.returns. The load tests reduce a source's lines to Offered values, so one comparison covers
 * products, names, quantities, prices and order. Rows that must not show are stored beside those
 * that must, so a dropped condition changes the result.
 */
#include "return_shop.h"

#include "std_text.h"

#include "contacts_table.h"
#include "orders_table.h"
#include "products_table.h"

#include <gtest/gtest.h>

namespace {

// A line offered for return, as the test compares it.
struct Offered
{
    QString productId;
    QString productName;
    double quantity;
    double unitPrice;
    double purchasePrice;
    bool operator==(const Offered &) const = default;
};

std::vector<Offered> offered(const ReturnSource &source)
{
    std::vector<Offered> out;
    for (const ReturnItemInput &line : source.remaining) {
        // Tax and discount have no place in Offered, so they are checked here; a caller thereby
        // also requires that a loaded line carries neither.
        EXPECT_EQ(line.tax, 0.0);
        EXPECT_EQ(line.discount, 0.0);
        out.push_back({line.productId, line.productName, line.quantity, line.unitPrice, line.purchasePrice});
    }
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Offered; without it a failed comparison would print raw bytes.
void PrintTo(const Offered &o, std::ostream *os)
{
    *os << s(o.productName) << " x" << o.quantity << " @" << o.unitPrice << "/" << o.purchasePrice;
}

} // namespace

TEST(ReturnSourceLoad, anOrderOffersWhatIsLeftOfEachLineWithAProductsReturnsTakenFromItsLinesInOrder)
{
    ReturnShop shop;
    shop.scope.setOnline(false);
    const QString a = shop.product(u"1"_qs);
    const QString b = shop.product(u"2"_qs);
    const QString c = shop.product(u"3"_qs);
    const QString d = shop.product(u"4"_qs);
    const QString customer = shop.contact(u"42"_qs, u"Salma"_qs);
    const QString order = shop.order(
        u"870"_qs, {{a, 3, 10, 6}, {b, 2, 20, 12}, {a, 3, 11, 7}, {c, 1, 5, 2}, {d, 0, 4, 1}}, u"partial"_qs, customer);
    // The draft takes 2 of a and the approved return 1 of b, so both states use up quantity, while
    // the reversed one leaves c at 1.
    shop.stored(ReturnKind::sales, u"draft"_qs, {}, {ReturnShop::item(a, 2)}, order);
    shop.stored(ReturnKind::sales, u"approved"_qs, {}, {ReturnShop::item(b, 1)}, order);
    shop.stored(ReturnKind::sales, u"reversed"_qs, {}, {ReturnShop::item(c, 1)}, order);
    // Another order's return of the same product takes nothing from this one.
    shop.stored(ReturnKind::sales, u"approved"_qs, {}, {ReturnShop::item(a, 3)}, shop.order({}, {{a, 3}}));

    const ReturnSource source = await(shop.returns.loadSource(ReturnKind::sales, order)).value();
    EXPECT_EQ(source.id, order);
    EXPECT_EQ(source.reference, u"870");
    EXPECT_EQ(source.amount, 125.5);
    EXPECT_EQ(source.date, DateTime::fromUnixSeconds(1741000000));
    EXPECT_EQ(source.returnStatus, u"partial");
    EXPECT_EQ(source.partyId, customer);
    EXPECT_EQ(source.partyName, u"Salma"_qs);
    const QString nameA = u"Sold "_qs + a.left(4);
    // Two of a's three came back: its first line offers 1, its second all 3; c's reversed return
    // counts for nothing; d's line of 0 offers nothing.
    EXPECT_EQ(offered(source), (std::vector<Offered>{{a, nameA, 1, 10, 6},
                                                     {b, u"Sold "_qs + b.left(4), 1, 20, 12},
                                                     {a, nameA, 3, 11, 7},
                                                     {c, u"Sold "_qs + c.left(4), 1, 5, 2}}));
}

TEST(ReturnSourceLoad, anInvoiceOffersItsLinesAtTheirUnitPriceNamedByTheProductOrItsIdWhenTheProductIsGone)
{
    ReturnShop shop;
    shop.scope.setOnline(false);
    const QString a = shop.product(u"1"_qs, 0, u"Green tea"_qs);
    // This id is given to no product, so the invoice line has no name to look up and falls back to
    // "Product " and the first six characters of the id.
    const QString gone = u"abcdef12-0000-4000-8000-000000000000"_qs;
    const QString supplier = shop.contact(u"43"_qs, u"Nile Traders"_qs, false, true);
    const QString invoice =
        shop.invoice(u"PI-2025-0042"_qs, {{a, 5, 8}, {gone, 2, 3}, {a, 1, 9}}, u"none"_qs, supplier);
    // The two returns take 5 + 0.5 = 5.5 of a. The first line of 5 is used up and drops out, and
    // the later one keeps 1 - 0.5 = 0.5 at its own price of 9.
    shop.stored(ReturnKind::purchase, u"approved"_qs, {}, {ReturnShop::item(a, 5)}, invoice);
    shop.stored(ReturnKind::purchase, u"draft"_qs, {}, {ReturnShop::item(a, 0.5)}, invoice);

    const ReturnSource source = await(shop.returns.loadSource(ReturnKind::purchase, invoice)).value();
    EXPECT_EQ(source.reference, u"PI-2025-0042");
    EXPECT_EQ(source.amount, 300.0);
    EXPECT_EQ(source.date, DateTime::fromUnixSeconds(1740000000));
    EXPECT_EQ(source.partyId, supplier);
    EXPECT_EQ(source.partyName, u"Nile Traders"_qs);
    // An invoice line is given one price, which is expected as unit price and purchase price
    // alike: 3 and 3, 9 and 9.
    EXPECT_EQ(offered(source),
              (std::vector<Offered>{{gone, u"Product abcdef"_qs, 2, 3, 3}, {a, u"Green tea"_qs, 0.5, 9, 9}}));
}

TEST(ReturnSourceLoad, aSourceReturnedInFullOffersNothingAndAnUnknownOneIsNone)
{
    ReturnShop shop;
    const QString a = shop.product(u"1"_qs);
    // No return is stored against this order, so by count its quantity of 2 is still open; the
    // empty offer has to come from the status "full" alone.
    const QString fullOrder = shop.order({}, {{a, 2}}, u"full"_qs, shop.contact(u"5"_qs));
    const ReturnSource full = await(shop.returns.loadSource(ReturnKind::sales, fullOrder)).value();
    EXPECT_EQ(full.returnStatus, u"full");
    EXPECT_TRUE(full.remaining.empty());
    EXPECT_EQ(full.reference, fullOrder.left(8)) << "an order without a server id by its local id's head";

    // The opposite case: the status says "none", but a draft already holds both units. The
    // customer id is a new one that belongs to no stored contact, which is why partyId has to come
    // back unset.
    const QString covered = shop.order(u"9"_qs, {{a, 2}}, u"none"_qs, ReturnShop::newId());
    shop.stored(ReturnKind::sales, u"draft"_qs, {}, {ReturnShop::item(a, 2)}, covered);
    const ReturnSource left = await(shop.returns.loadSource(ReturnKind::sales, covered)).value();
    EXPECT_TRUE(left.remaining.empty()) << "everything is on a return already";
    EXPECT_FALSE(left.partyId.has_value()) << "a customer this device does not hold";

    EXPECT_FALSE(await(shop.returns.loadSource(ReturnKind::sales, ReturnShop::newId())).has_value());
    // The order exists, but not as a purchase invoice: an id is looked up only among the sources
    // of the kind asked for.
    EXPECT_FALSE(await(shop.returns.loadSource(ReturnKind::purchase, fullOrder)).has_value());
}

TEST(ReturnQueries, theListFiltersByStatusNewestReturnDateFirstAndTheDetailIsNoneForAnUnknownId)
{
    ReturnShop shop;
    const QString a = shop.product(u"1"_qs);
    // Writes a return of two lines and then overwrites its return_date; only the order of the days
    // matters. The calls below store them as 1000, 3000, 2000, 4000, so neither insertion order
    // nor its reverse can pass for newest first.
    const auto storedOn = [&](const QString &status, qint64 day) {
        const QString id = shop.stored(ReturnKind::sales, status, {}, {ReturnShop::item(a, 1), ReturnShop::item(a, 2)});
        execute(shop.db, u"UPDATE sales_returns SET return_date = ? WHERE id = ?"_qs, {day, id});
        return id;
    };
    const QString oldDraft = storedOn(u"draft"_qs, 1000);
    const QString newApproved = storedOn(u"approved"_qs, 3000);
    const QString oldApproved = storedOn(u"approved"_qs, 2000);
    const QString pulled = storedOn(u"posted"_qs, 4000);
    shop.stored(ReturnKind::purchase, u"approved"_qs, {}, {ReturnShop::item(a, 1)});

    const auto ids = [](const std::vector<ReturnRecord> &rows) {
        QStringList out;
        for (const ReturnRecord &r : rows)
            out << r.id;
        return out;
    };
    EXPECT_EQ(ids(await(shop.returns.getReturns(ReturnKind::sales))),
              (QStringList{pulled, newApproved, oldApproved, oldDraft}));
    EXPECT_EQ(ids(await(shop.returns.getReturns(ReturnKind::sales, u""_qs))),
              (QStringList{pulled, newApproved, oldApproved, oldDraft}));
    EXPECT_EQ(ids(await(shop.returns.getReturns(ReturnKind::sales, u"approved"_qs))),
              (QStringList{newApproved, oldApproved}));
    EXPECT_EQ(await(shop.returns.getReturns(ReturnKind::purchase)).size(), 1u);

    const ReturnWithItems detail = await(shop.returns.getReturnWithItems(ReturnKind::sales, oldDraft)).value();
    EXPECT_EQ(detail.header.status, u"draft");
    ASSERT_EQ(detail.items.size(), 2u);
    EXPECT_EQ(detail.items[0].returnId, oldDraft);
    EXPECT_FALSE(await(shop.returns.getReturnWithItems(ReturnKind::sales, ReturnShop::newId())).has_value());
    EXPECT_FALSE(await(shop.returns.getReturnWithItems(ReturnKind::purchase, oldDraft)).has_value());
    EXPECT_EQ(ReturnRepository::listTables(ReturnKind::purchase),
              (QStringList{u"purchase_returns"_qs, u"purchase_return_items"_qs}));
}

TEST(ReturnQueries, thePickersOfferTheLatestCompletedOrdersThePartiesOfTheKindAndTheActiveProductsByName)
{
    ReturnShop shop;
    QStringList completed;
    // Prepending keeps the list newest first, as the times grow by a second. With four orders and
    // a limit of 3, the oldest one has to drop out.
    for (int i = 0; i < 4; ++i)
        completed.prepend(shop.order({}, {}, u"none"_qs, {}, u"completed"_qs, 1741000000 + i));
    // Newer than the completed orders, so it would head the list if the status were not checked.
    shop.order({}, {}, u"none"_qs, {}, u"pending"_qs, 1742000000);
    QStringList latest;
    for (const Order &o : await(shop.returns.recentCompletedOrders(3)))
        latest << o.id;
    EXPECT_EQ(latest, completed.mid(0, 3));

    // The two flags are customer and supplier. Adel is both and has to show in both lists, and
    // storing Zainab first keeps insertion order from passing as name order.
    shop.contact({}, u"Zainab"_qs, true, false);
    shop.contact({}, u"Adel"_qs, true, true);
    shop.contact({}, u"Bakr Supplies"_qs, false, true);
    QStringList customers, suppliers;
    for (const Contact &c : await(shop.returns.parties(ReturnKind::sales)))
        customers << c.name;
    for (const Contact &c : await(shop.returns.parties(ReturnKind::purchase)))
        suppliers << c.name;
    EXPECT_EQ(customers, (QStringList{u"Adel"_qs, u"Zainab"_qs}));
    EXPECT_EQ(suppliers, (QStringList{u"Adel"_qs, u"Bakr Supplies"_qs}));

    shop.product({}, 0, u"Milk"_qs);
    const QString hidden = shop.product({}, 0, u"Bread"_qs);
    shop.product({}, 0, u"Apples"_qs);
    execute(shop.db, u"UPDATE products SET active = 0 WHERE id = ?"_qs, {hidden});
    QStringList products;
    for (const Product &p : await(shop.returns.activeProducts()))
        products << p.name;
    EXPECT_EQ(products, (QStringList{u"Apples"_qs, u"Milk"_qs}));
}
