/*
 * Checks the queries that gather one contact's orders, purchase documents and products, run
 * through the repository service on a test database. The fixture's helpers write small rows dated
 * in whole days from one fixed noon, so the expected order can be read from the day numbers in
 * each test. Each helper waits for its write and marks the table as changed, which makes a running
 * watch deliver again. Only the merging of purchase documents is tested on values built in memory,
 * without any rows.
 */
#include "features/contacts/data/contact_documents_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "table_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {

using Row = std::vector<std::pair<QString, SqlValue>>;
using Source = ContactPurchaseEntry::Source;

// 1 March 2026 at noon, local time, and whole days after it.
qint64 day(int offset)
{
    // Days are added to the date, not as seconds, so each result is noon local time even when the
    // clocks change in between: day(1) is noon on 2 March.
    return QDateTime(QDate(2026, 3, 1).addDays(offset), QTime(12, 0)).toSecsSinceEpoch();
}

// GoogleTest makes a new fixture, and with it a new scope, for each test, so short ids such as po1
// can be used again.
class ContactDocumentsTest : public ::testing::Test
{
protected:
    // The job holds its own copies of the table and the values. The wait means the row is there
    // when the next statement of the test runs.
    void insert(const QString &table, Row values)
    {
        // As a writer of the app would: the watched queries of the table run again.
        await(scope.database().run([table, values](SqlConnection &c) {
            TableRows::insertRow(c, table, values);
            c.markTablesChanged({table});
        }));
    }
    // An item's id joins the order's and the product's, so o1 with p2 gives o1p2. A product may
    // therefore be listed only once per order.
    void order(const QString &id, const QString &customer, int created, const QStringList &products = {})
    {
        insert(u"orders"_qs, {{u"id"_qs, id}, {u"customer_id"_qs, customer}, {u"created_at"_qs, day(created)}});
        for (const QString &product : products)
            insert(u"order_items"_qs, {{u"id"_qs, id + product}, {u"order_id"_qs, id}, {u"product_id"_qs, product}});
    }
    // The number is derived from the id, so po1 appears as PO-po1 in the expected lists.
    void purchaseOrder(const QString &id, const QString &supplier, int created, const QStringList &products = {})
    {
        insert(u"purchase_orders"_qs, {{u"id"_qs, id},
                                       {u"po_number"_qs, u"PO-"_qs + id},
                                       {u"supplier_id"_qs, supplier},
                                       {u"date"_qs, day(created)},
                                       {u"created_at"_qs, day(created)}});
        for (const QString &product : products)
            insert(u"purchase_order_items"_qs,
                   {{u"id"_qs, id + product}, {u"purchase_order_id"_qs, id}, {u"product_id"_qs, product}});
    }
    void invoice(const QString &id, const QString &number, const QString &supplier, int created,
                 const QStringList &products = {}, bool deleted = false)
    {
        Row values{{u"id"_qs, id},
                   {u"invoice_number"_qs, number},
                   {u"supplier_id"_qs, supplier},
                   {u"invoice_date"_qs, day(created)},
                   {u"created_at"_qs, day(created)}};
        // A deleted invoice stays in the table with a deletion time one day after its creation;
        // for a live one the column is left out.
        if (deleted)
            values.push_back({u"deleted_at"_qs, day(created + 1)});
        insert(u"purchase_invoices"_qs, values);
        for (const QString &product : products)
            insert(u"purchase_invoice_items"_qs,
                   {{u"id"_qs, id + product}, {u"purchase_invoice_id"_qs, id}, {u"product_id"_qs, product}});
    }
    void voucher(const QString &id, const QString &number, const QString &type, const QString &status,
                 const QString &contact, int created, std::optional<QString> description = std::nullopt)
    {
        Row values{{u"id"_qs, id},          {u"voucher_number"_qs, number},      {u"type"_qs, type},
                   {u"status"_qs, status},  {u"contact_id"_qs, contact},         {u"voucher_date"_qs, day(created)},
                   {u"created_at"_qs, day(created)}};
        // Without a description the column is left out of the row, not written as an empty text.
        if (description)
            values.push_back({u"description"_qs, *description});
        insert(u"vouchers"_qs, values);
    }
    void product(const QString &id, const QString &name, std::optional<QString> code)
    {
        Row values{{u"id"_qs, id}, {u"name"_qs, name}};
        if (code)
            values.push_back({u"code"_qs, *code});
        insert(u"products"_qs, values);
    }
    // Gives the first delivery of a watch as a plain list. If none arrives the expectation fails
    // and an empty list is returned, so the caller never reads an unset optional.
    std::vector<ContactPurchaseEntry> watched(const QString &contact)
    {
        std::optional<std::vector<ContactPurchaseEntry>> rows;
        // The callback writes to rows, which is declared first so that it outlives the watch:
        // locals are destroyed in reverse order.
        auto watch = repository().watchPurchases(contact, [&](const auto &r) { rows = r; });
        EXPECT_TRUE(waitUntil([&] { return rows.has_value(); }));
        return rows.value_or(std::vector<ContactPurchaseEntry>{});
    }
    ContactDocumentsRepository &repository() { return scope.appScope().service<ContactDocumentsRepository>(); }
    TestScope scope;
};

// Reduces the entries to their numbers, so that one comparison checks both which documents are
// there and their order. An invoice without a number shows as an empty string.
QStringList numbers(const std::vector<ContactPurchaseEntry> &entries)
{
    QStringList out;
    for (const ContactPurchaseEntry &e : entries)
        out << e.number;
    return out;
}

// Written as days 0, 5 and 2, so neither the order of insertion nor its reverse would pass. The
// other customer's order is the newest of all and would come first if it were let in.
TEST_F(ContactDocumentsTest, OrdersOfTheCustomerComeNewestFirst)
{
    order(u"o-old"_qs, u"c1"_qs, 0);
    order(u"o-new"_qs, u"c1"_qs, 5);
    order(u"o-mid"_qs, u"c1"_qs, 2);
    order(u"o-other"_qs, u"c2"_qs, 9);
    QStringList ids;
    for (const Order &o : await(repository().getOrdersForContact(u"c1"_qs)))
        ids << o.id;
    EXPECT_EQ(ids, (QStringList{u"o-new"_qs, u"o-mid"_qs, u"o-old"_qs}));
    EXPECT_TRUE(await(repository().getOrdersForContact(u"nobody"_qs)).empty());
}

// p2 is in o1, o2 and o4, but o4 belongs to c2, so only the first two may come back.
TEST_F(ContactDocumentsTest, OrderIdsHoldingAProductAreTheCustomersOwnOnce)
{
    order(u"o1"_qs, u"c1"_qs, 0, {u"p1"_qs, u"p2"_qs});
    order(u"o2"_qs, u"c1"_qs, 1, {u"p2"_qs});
    order(u"o3"_qs, u"c1"_qs, 2, {u"p3"_qs});
    order(u"o4"_qs, u"c2"_qs, 3, {u"p2"_qs});
    // No product chosen is no filter at all, not a filter that keeps nothing.
    EXPECT_EQ(await(repository().orderIdsWithProducts(u"c1"_qs, {})), std::nullopt);
    EXPECT_EQ(await(repository().orderIdsWithProducts(u"c1"_qs, {u"p2"_qs})),
              (QSet<QString>{u"o1"_qs, u"o2"_qs}));
    // A chosen product that no order holds gives an empty set, which keeps nothing, unlike the
    // nullopt for no choice.
    EXPECT_EQ(await(repository().orderIdsWithProducts(u"c1"_qs, {u"p9"_qs})), QSet<QString>{});
    // An id that reads like SQL is only ever a bound value.
    EXPECT_EQ(await(repository().orderIdsWithProducts(u"c1"_qs, {u"p1') OR ('1'='1"_qs})), QSet<QString>{});
}

// The result must match both supplier and product: po2 is the supplier's but holds only p2, while
// po3 and pi2 hold p1 but belong to s2.
TEST_F(ContactDocumentsTest, PurchaseIdsHoldingAProductSplitOrdersFromInvoices)
{
    purchaseOrder(u"po1"_qs, u"s1"_qs, 0, {u"p1"_qs});
    purchaseOrder(u"po2"_qs, u"s1"_qs, 1, {u"p2"_qs});
    purchaseOrder(u"po3"_qs, u"s2"_qs, 1, {u"p1"_qs});
    invoice(u"pi1"_qs, u"INV-1"_qs, u"s1"_qs, 2, {u"p1"_qs, u"p2"_qs});
    invoice(u"pi2"_qs, u"INV-2"_qs, u"s2"_qs, 2, {u"p1"_qs});
    EXPECT_EQ(await(repository().purchaseIdsWithProducts(u"s1"_qs, {})), std::nullopt);
    const std::optional<ContactPurchaseIds> ids = await(repository().purchaseIdsWithProducts(u"s1"_qs, {u"p1"_qs}));
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->poIds, QSet<QString>{u"po1"_qs});
    EXPECT_EQ(ids->invIds, QSet<QString>{u"pi1"_qs});
}

TEST_F(ContactDocumentsTest, TimeLineKeepsPurchaseVouchersNoInvoiceStandsFor)
{
    PurchaseOrder po;
    po.id = u"po1"_qs;
    po.poNumber = u"PO-1"_qs;
    po.status = u"sent"_qs;
    po.totalAmount = 300;
    po.date = DateTime::fromUnixSeconds(day(1));
    PurchaseInvoice inv;
    inv.id = u"pi1"_qs;
    inv.invoiceNumber = u"PINV-0007"_qs;
    inv.status = u"approved"_qs;
    inv.total = 120;
    inv.invoiceDate = DateTime::fromUnixSeconds(day(3));
    // Pulled from the server before it had given the invoice a number.
    PurchaseInvoice unnumbered = inv;
    unnumbered.id = u"pi2"_qs;
    // Each text contains the empty string, so a plain search for this number would match any
    // description and wrongly drop JV-2. An invoice without a number must stand for no voucher and
    // still be listed.
    unnumbered.invoiceNumber.clear();
    unnumbered.invoiceDate = DateTime::fromUnixSeconds(day(0));
    // Hides the fixture's helper of the same name inside this test; it only builds a value and
    // writes nothing.
    auto voucher = [](const char16_t *id, const char16_t *number, const char16_t *type,
                      std::optional<QString> description, int date) {
        Voucher v;
        v.id = QString::fromUtf16(id);
        v.voucherNumber = QString::fromUtf16(number);
        v.type = QString::fromUtf16(type);
        v.status = u"approved"_qs;
        v.description = description;
        v.totalAmount = 50;
        v.voucherDate = DateTime::fromUnixSeconds(day(date));
        return v;
    };
    const std::vector<Voucher> vouchers{
        // Booked by the invoice above, named in another letter case: the invoice stands for it.
        voucher(u"v1", u"JV-1", u"PURCHASE_PV", u"Purchase invoice #pinv-0007"_qs, 4),
        voucher(u"v2", u"JV-2", u"PURCHASE_PV", u"Opening purchase"_qs, 5),
        voucher(u"v3", u"PURCHASE-44", u"JV", std::nullopt, 2),
        voucher(u"v4", u"RV-9", u"RV", std::nullopt, 6),
    };
    // The result runs from day 5 down to day 0. v1 is dropped because its description names
    // PINV-0007, and v3 stays for its number although its type is JV. v4 has neither a purchase
    // type nor such a number; kept, it would come first with day 6.
    const std::vector<ContactPurchaseEntry> entries =
        ContactDocumentsRepository::combinePurchases({po}, {inv, unnumbered}, vouchers);
    EXPECT_EQ(numbers(entries), (QStringList{u"JV-2"_qs, u"PINV-0007"_qs, u"PURCHASE-44"_qs, u"PO-1"_qs, u""_qs}));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].source, Source::voucher);
    // A purchase voucher counts as invoice-like, while the purchase order at index 3 does not.
    EXPECT_TRUE(entries[0].fromJournal());
    EXPECT_TRUE(entries[0].invoiceLike());
    EXPECT_EQ(entries[0].routeName(), u"voucher-detail"_qs);
    EXPECT_EQ(entries[1].source, Source::purchaseInvoice);
    EXPECT_EQ(entries[1].routeName(), u"purchase-invoice-detail"_qs);
    EXPECT_EQ(entries[1].amount, 120);
    EXPECT_EQ(entries[3].source, Source::purchaseOrder);
    EXPECT_FALSE(entries[3].invoiceLike());
    EXPECT_EQ(entries[3].routeName(), u"purchase-order-detail"_qs);
    EXPECT_EQ(entries[3].status, u"sent"_qs);
}

// Two of the supplier's own documents must stay out: the deleted invoice and the draft voucher.
// The draft is the newest, so it would head the list if it were read.
TEST_F(ContactDocumentsTest, WatchedTimeLineReadsTheSuppliersLiveDocumentsAndFollowsWrites)
{
    purchaseOrder(u"po1"_qs, u"s1"_qs, 0);
    purchaseOrder(u"po-other"_qs, u"s2"_qs, 0);
    invoice(u"pi1"_qs, u"INV-1"_qs, u"s1"_qs, 1);
    invoice(u"pi-gone"_qs, u"INV-GONE"_qs, u"s1"_qs, 2, {}, true);
    voucher(u"v1"_qs, u"PV-1"_qs, u"PURCHASE_PV"_qs, u"posted"_qs, u"s1"_qs, 3);
    voucher(u"v-draft"_qs, u"PV-2"_qs, u"PURCHASE_PV"_qs, u"draft"_qs, u"s1"_qs, 4);

    // Keeps each delivery, so the first one can be told apart from those that follow a write.
    std::vector<std::vector<ContactPurchaseEntry>> deliveries;
    auto watch = repository().watchPurchases(u"s1"_qs, [&](const auto &rows) { deliveries.push_back(rows); });
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 1; }));
    EXPECT_EQ(numbers(deliveries.back()), (QStringList{u"PV-1"_qs, u"INV-1"_qs, u"PO-po1"_qs}));

    purchaseOrder(u"po2"_qs, u"s1"_qs, 9);
    // How many deliveries one write causes is left open; what counts is that the latest holds the
    // fourth entry. Dated day 9, it must come first.
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() >= 2 && deliveries.back().size() == 4; }));
    EXPECT_EQ(numbers(deliveries.back()).first(), u"PO-po2"_qs);
}

// Writes three orders more than the limit, each a day newer than the one before, so the three
// oldest must be cut. With a limit of 10, po0 to po12 would be written and po3 to po12 kept,
// newest first.
TEST_F(ContactDocumentsTest, WatchedTimeLineReadsOnlyTheNewestOfEachKind)
{
    for (int i = 0; i < ContactDocumentsRepository::purchaseOrderLimit + 3; ++i)
        purchaseOrder(u"po"_qs + QString::number(i), u"s1"_qs, i);
    const std::vector<ContactPurchaseEntry> rows = watched(u"s1"_qs);
    ASSERT_EQ(int(rows.size()), ContactDocumentsRepository::purchaseOrderLimit);
    EXPECT_EQ(rows.front().id, u"po"_qs + QString::number(ContactDocumentsRepository::purchaseOrderLimit + 2));
    EXPECT_EQ(rows.back().id, u"po3"_qs);
}

TEST_F(ContactDocumentsTest, ProductSearchMatchesNameOrCodeInAnyCase)
{
    product(u"p1"_qs, u"Olive Oil"_qs, u"OIL-500"_qs);
    product(u"p2"_qs, u"Basmati Rice"_qs, u"RB-01"_qs);
    product(u"p3"_qs, u"Green Tea"_qs, std::nullopt);
    product(u"p4"_qs, u"زيت زيتون"_qs, u"AR-7"_qs);
    struct Case
    {
        QString text;
        QStringList names;
    };
    // An empty text matches all products. They come sorted by name, not in the order they were
    // written, with the Arabic name after the Latin ones. The text with a quote in it is searched
    // for as it stands and finds nothing.
    const std::vector<Case> cases{
        {u""_qs, {u"Basmati Rice"_qs, u"Green Tea"_qs, u"Olive Oil"_qs, u"زيت زيتون"_qs}},
        {u"rice"_qs, {u"Basmati Rice"_qs}},
        // Found by its code though its name does not hold the text.
        {u"oil-5"_qs, {u"Olive Oil"_qs}},
        {u"rb-"_qs, {u"Basmati Rice"_qs}},
        {u"tea"_qs, {u"Green Tea"_qs}},
        {u"زيت"_qs, {u"زيت زيتون"_qs}},
        {u"x' OR 1=1 --"_qs, {}},
    };
    for (const Case &c : cases) {
        QStringList names;
        for (const Product &p : await(repository().searchProducts(c.text)))
            names << p.name;
        EXPECT_EQ(names, c.names) << c.text.toStdString();
    }
    EXPECT_EQ(await(repository().productName(u"p3"_qs)), u"Green Tea"_qs);
    // An unknown id gives nullopt, so it can be told from a product whose name is empty.
    EXPECT_EQ(await(repository().productName(u"gone"_qs)), std::nullopt);
}

} // namespace
