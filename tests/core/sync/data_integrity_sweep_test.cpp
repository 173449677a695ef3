/*
 * Seeds a test database with orphans, copies and leftovers, runs DataIntegritySweep::run and
 * checks which rows remain, often along with the log lines and the tables announced as changed.
 * The helpers insert by raw SQL, and LogCapture and Announcements are created after the seeding so
 * that they record the sweep alone. The expected log order shows the legacy voucher purge first,
 * then orphan lines, repeated invoice lines and order copies. A failure in that first purge ends
 * the run, while failing orphan or dedup steps let later ones go on.
 */
#include "core/sync/data_integrity_sweep.h"

#include "core/auth/log_capture.h"
#include "core/db/app_database.h"
#include "db_probe.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The sweep's log lines carry this prefix. sweepLines selects by it, and the expected messages are
// built on it, so a changed wording in the sweep fails these tests.
const QString kLog = u"SyncEngine._dataIntegritySweep: "_qs;

// Asks SQLite's own schema table, where an index whose creation failed has no row.
bool indexExists(AppDatabase &db, const QString &name)
{
    return count(db, u"sqlite_master"_qs, u"type = 'index' AND name = ?"_qs, {name}) == 1;
}

// An absent value has to reach SQL as NULL: a missing server id marks a row the server does not
// hold, and NULLs do not clash in a unique index.
SqlValue nullable(const std::optional<QString> &v)
{
    return v ? SqlValue(*v) : SqlValue();
}

// The default type is the legacy one that the sweep purges and dedups. Tests pass another type to
// show that such vouchers are left alone.
void addVoucher(AppDatabase &db, const QString &id, const std::optional<QString> &serverId,
                const QString &type = u"PURCHASE_PV"_qs)
{
    execute(db, u"INSERT INTO vouchers (id, server_id, voucher_number, type, voucher_date) VALUES (?, ?, ?, ?, 0)"_qs,
            {id, nullable(serverId), id, type});
}

// Two calls with the defaults for one voucher make two identical lines, which the sweep sees as a
// repeated set, so vary the account or the amounts where lines should stand apart. The voucher
// need not exist, which is how orphan lines are made.
void addVoucherLine(AppDatabase &db, const QString &id, const QString &voucherId, const QString &account = u"a-cash"_qs,
                    double debit = 5, double credit = 0, const std::optional<QString> &description = std::nullopt)
{
    execute(db,
            u"INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, credit, description) "
            "VALUES (?, ?, ?, 'Cash', ?, ?, ?)"_qs,
            {id, voucherId, account, debit, credit, nullable(description)});
}

// Entity type, id and status are the parameters because they decide whether a voucher still waits
// to be sent. The payload and endpoint are filler.
void enqueue(AppDatabase &db, const QString &entityType, const QString &entityId, const QString &status)
{
    execute(db,
            u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, status) "
            "VALUES (?, ?, 'create', '{}', '/vouchers', 'POST', ?)"_qs,
            {entityType, entityId, status});
}

// The amounts stored on the invoice; the lines' own add up to 9 each (2 × 4.5).
void addInvoice(AppDatabase &db, const QString &id, double subtotal = 0, double total = 0)
{
    // The zero defaults match no set of priced lines, so an invoice made with them does not meet
    // the stored-amount condition for removing repeated lines.
    execute(db, u"INSERT INTO purchase_invoices (id, invoice_number, subtotal, total) VALUES (?, ?, ?, ?)"_qs,
            {id, id, subtotal, total});
}

// Price and line total are fixed, so a quantity other than 2 makes them disagree: with 3, quantity
// times price is 13.5 while the line total stays 9. This lets a test tell a match by subtotal from
// a match by line totals.
void addInvoiceLine(AppDatabase &db, const QString &id, const QString &invoiceId,
                    const std::optional<QString> &variant = std::nullopt, double quantity = 2,
                    const QString &product = u"p-tea"_qs)
{
    execute(db,
            u"INSERT INTO purchase_invoice_items (id, purchase_invoice_id, product_id, variant_id, quantity, "
            "unit_price, total) VALUES (?, ?, ?, ?, ?, 4.5, 9)"_qs,
            {id, invoiceId, product, nullable(variant), quantity});
}

// Copies of one order, as a file written before server ids were unique holds them: the unique
// index of a file made now would refuse them.
void allowOrderCopies(AppDatabase &db)
{
    execute(db, u"DROP INDEX IF EXISTS uq_orders_server_id"_qs);
}

// Each order brings one line named after it, so the order_id values left in order_items show
// afterwards whose lines were kept.
void addOrder(AppDatabase &db, const QString &id, const std::optional<QString> &serverId, qint64 pendingDeletion = 0)
{
    execute(db, u"INSERT INTO orders (id, server_id, order_amount, pending_deletion) VALUES (?, ?, 10, ?)"_qs,
            {id, nullable(serverId), pendingDeletion});
    execute(db,
            u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
            "VALUES (?, ?, 'p-tea', 'Tea', 1, 10)"_qs,
            {u"line-"_qs + id, id});
}

// updatedAt is in seconds and decides which of several copies survives a merge.
void addProduct(AppDatabase &db, const QString &id, const QString &serverId, qint64 updatedAt)
{
    execute(db, u"INSERT INTO products (id, server_id, name, selling_price, updated_at) VALUES (?, ?, 'Tea', 1, ?)"_qs,
            {id, serverId, updatedAt});
}

// Every table whose lines name a product; each insert takes the line id, the product and a
// quantity (distinct per line, so no two lines are copies of each other once merged).
struct ProductLines
{
    QString table;
    QString insert;
};
// A table that the merge forgot would keep lines naming a deleted product, so a new table with
// product lines belongs here too. Of the parents named in these inserts only pi-1 is seeded: the
// orphan step removes invoice lines without a parent but leaves the lines of the other tables
// alone.
const std::vector<ProductLines> kProductLineTables = {
    {u"order_items"_qs, u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
                        "VALUES (?, 'o-1', ?, 'Tea', ?, 1)"_qs},
    {u"product_variants"_qs,
     u"INSERT INTO product_variants (id, product_id, name, quantity) VALUES (?, ?, 'Large', ?)"_qs},
    {u"stock_take_items"_qs, u"INSERT INTO stock_take_items (id, stock_take_id, product_id, product_name, "
                             "system_quantity) VALUES (?, 'st-1', ?, 'Tea', ?)"_qs},
    {u"purchase_order_items"_qs, u"INSERT INTO purchase_order_items (id, purchase_order_id, product_id, quantity, "
                                 "unit_price, total) VALUES (?, 'po-1', ?, ?, 1, 1)"_qs},
    {u"purchase_invoice_items"_qs, u"INSERT INTO purchase_invoice_items (id, purchase_invoice_id, product_id, "
                                   "quantity, unit_price, total) VALUES (?, 'pi-1', ?, ?, 1, 1)"_qs},
    {u"sales_return_items"_qs, u"INSERT INTO sales_return_items (id, sales_return_id, product_id, product_name, "
                               "quantity, unit_price, total) VALUES (?, 'sr-1', ?, 'Tea', ?, 1, 1)"_qs},
    {u"purchase_return_items"_qs,
     u"INSERT INTO purchase_return_items (id, purchase_return_id, product_id, "
     "product_name, quantity, unit_price, total) VALUES (?, 'pr-1', ?, 'Tea', ?, 1, 1)"_qs},
    {u"goods_received_note_items"_qs, u"INSERT INTO goods_received_note_items (id, goods_received_note_id, "
                                      "product_id, quantity_received) VALUES (?, 'grn-1', ?, ?)"_qs},
};

// Built from the product the line named at first, so the id still tells where a line came from
// after a merge has changed its product.
QString lineId(const QString &table, const QString &product)
{
    return table + u'/' + product;
}

// A deleted line yields a marker text instead of an out-of-range access, so a failed comparison
// says that the row is gone.
QString productOf(AppDatabase &db, const QString &table, const QString &id)
{
    const QStringList p = texts(db, u"SELECT product_id FROM "_qs + table + u" WHERE id = ?"_qs, {id});
    return p.value(0, u"<gone>"_qs);
}

// Three rows of one server product, updated at 10:00, 11:00 and 12:00 but inserted in another
// order, each named by a line in every table; a fourth product stands apart.
const qint64 kTen = 1'700'000'000 + 10 * 3600;
const QString p10 = u"p-10:00"_qs, p11 = u"p-11:00"_qs, p12 = u"p-12:00"_qs, pOther = u"p-other"_qs;

void seedDuplicateProducts(AppDatabase &db)
{
    // The unique index would refuse the duplicates; the sweep makes it again.
    execute(db, u"DROP INDEX IF EXISTS uq_products_server_id"_qs);
    addInvoice(db, u"pi-1"_qs); // so its lines are not orphans
    // The newest copy goes in second and the oldest last, so a merge that kept the first or the
    // last inserted row would be caught.
    addProduct(db, p11, u"900"_qs, kTen + 3600);
    addProduct(db, p12, u"900"_qs, kTen + 7200);
    addProduct(db, p10, u"900"_qs, kTen);
    addProduct(db, pOther, u"901"_qs, kTen);
    // Runs from 1 to 32 over eight tables and four products. The invoice lines, for example, get
    // 17 to 20, so they still differ once three of them name the same product, and the line dedup
    // passes them by.
    int quantity = 1;
    for (const ProductLines &t : kProductLineTables)
        for (const QString &product : {p10, p11, p12, pOther})
            execute(db, t.insert, {lineId(t.table, product), product, quantity++});
}

QStringList sweepLines(const LogCapture &log)
{
    return log.lines().filter(kLog);
}

} // namespace

TEST(DataIntegritySweep, purgesLegacyPurchaseVouchersThatNoLiveQueuedChangeSends)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    struct Case
    {
        const char *name;
        std::optional<QString> queuedAs; // the queue row's entity type, when queued
        QString status;
        bool stays;
    };
    // A voucher is spared by a queue row of its own entity type that is pending or failed. A
    // completed or in-progress row, no row, or a row of another entity under the same id does not
    // protect it, so four of the six go.
    const Case cases[] = {
        {"queued pending", u"voucher"_qs, u"pending"_qs, true},
        {"queued failed", u"voucher"_qs, u"failed"_qs, true},
        {"queued completed", u"voucher"_qs, u"completed"_qs, false},
        {"queued in progress", u"voucher"_qs, u"in_progress"_qs, false},
        {"not queued", std::nullopt, {}, false},
        {"queued as another entity", u"order"_qs, u"pending"_qs, false},
    };
    for (const Case &c : cases) {
        const QString id = QString::fromLatin1(c.name);
        addVoucher(db, id, std::nullopt);
        // The two lines differ in account and side, so they are not copies of each other, and they
        // must stay or go together with their voucher.
        addVoucherLine(db, id + u"/1"_qs, id, u"a-stock"_qs);
        addVoucherLine(db, id + u"/2"_qs, id, u"a-supplier"_qs, 0, 5);
        if (c.queuedAs)
            enqueue(db, *c.queuedAs, id, c.status);
    }
    // Both fall outside the purge, this one by its server id and the next by its type. Each keeps
    // its single line, hence the count of 2 further down.
    addVoucher(db, u"on the server"_qs, u"55"_qs);
    addVoucherLine(db, u"on the server/1"_qs, u"on the server"_qs);
    addVoucher(db, u"a receipt"_qs, std::nullopt, u"receipt"_qs);
    addVoucherLine(db, u"a receipt/1"_qs, u"a receipt"_qs);
    Announcements announced(db);
    LogCapture log;

    await(DataIntegritySweep::run(db));

    for (const Case &c : cases) {
        const QString id = QString::fromLatin1(c.name);
        EXPECT_EQ(count(db, u"vouchers"_qs, u"id = ?"_qs, {id}), c.stays ? 1 : 0) << c.name;
        EXPECT_EQ(count(db, u"voucher_items"_qs, u"voucher_id = ?"_qs, {id}), c.stays ? 2 : 0) << c.name;
    }
    EXPECT_EQ(count(db, u"voucher_items"_qs, u"voucher_id IN ('on the server', 'a receipt')"_qs), 2);
    EXPECT_EQ(sweepLines(log), QStringList{kLog + u"purging 4 legacy PURCHASE_PV orphans"_qs});
    EXPECT_EQ(announced.tables, (QSet<QString>{u"vouchers"_qs, u"voucher_items"_qs}));
}

TEST(DataIntegritySweep, removesLinesWhoseDocumentIsGoneAndAnnouncesTheirTables)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    addInvoice(db, u"pi-1"_qs);
    addInvoiceLine(db, u"kept invoice line"_qs, u"pi-1"_qs);
    addInvoiceLine(db, u"orphan invoice line"_qs, u"pi-gone"_qs);
    // With a server id and another type, this voucher is passed over by the legacy purge.
    addVoucher(db, u"v-1"_qs, u"70"_qs, u"receipt"_qs);
    addVoucherLine(db, u"kept voucher line"_qs, u"v-1"_qs);
    addVoucherLine(db, u"orphan voucher line"_qs, u"v-gone"_qs);
    // Another account, so that the two orphans are not copies of each other and the count of 2
    // comes from the orphan step.
    addVoucherLine(db, u"orphan voucher line 2"_qs, u"v-gone"_qs, u"a-bank"_qs);
    Announcements announced(db);
    LogCapture log;

    await(DataIntegritySweep::run(db));

    EXPECT_EQ(texts(db, u"SELECT id FROM purchase_invoice_items"_qs), QStringList{u"kept invoice line"_qs});
    EXPECT_EQ(texts(db, u"SELECT id FROM voucher_items"_qs), QStringList{u"kept voucher line"_qs});
    EXPECT_EQ(sweepLines(log), (QStringList{kLog + u"purged 1 orphan purchase_invoice_items"_qs,
                                            kLog + u"purged 2 orphan voucher_items"_qs}));
    EXPECT_EQ(announced.tables, (QSet<QString>{u"purchase_invoice_items"_qs, u"voucher_items"_qs}))
        << "the screens open over these lines read them again";

    // A sweep that finds nothing to repair makes no open list read its rows again.
    Announcements again(db);
    // The same database is swept again, with the repairs of the first run in place.
    await(DataIntegritySweep::run(db));
    EXPECT_TRUE(again.tables.isEmpty());
}

TEST(DataIntegritySweep, keepsTheFirstOfIdenticalPurchaseInvoiceLines)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    struct Case
    {
        const char *name;
        std::optional<QString> firstVariant;
        std::optional<QString> secondVariant;
        double secondQuantity;
        bool bothStay;
    };
    // One invoice per case; the lines without a variant are alike across invoices, which keeps
    // them apart.
    const Case cases[] = {
        {"identical", std::nullopt, std::nullopt, 2, false},
        {"no variant and empty variant", std::nullopt, u""_qs, 2, false},
        {"one variant twice", u"var-a"_qs, u"var-a"_qs, 2, false},
        {"different variants", u"var-a"_qs, u"var-b"_qs, 2, true},
        {"a variant and none", u"var-a"_qs, std::nullopt, 2, true},
        {"different quantities", std::nullopt, std::nullopt, 3, true},
    };
    // The stored 9 equals one line, 2 × 4.5, in every case. The amounts would therefore allow the
    // removal everywhere, and a pair that stays does so because of its variant or quantity.
    for (const Case &c : cases) {
        const QString invoice = QString::fromLatin1(c.name);
        addInvoice(db, invoice, 9, 9); // what one of the lines makes
        addInvoiceLine(db, invoice + u"/first"_qs, invoice, c.firstVariant);
        addInvoiceLine(db, invoice + u"/second"_qs, invoice, c.secondVariant, c.secondQuantity);
    }
    Announcements announced(db);
    LogCapture log;

    await(DataIntegritySweep::run(db));

    EXPECT_EQ(announced.tables, QSet<QString>{u"purchase_invoice_items"_qs});

    for (const Case &c : cases) {
        const QString invoice = QString::fromLatin1(c.name);
        // The first line survives in every case. Sorting by rowid gives the order of insertion, so
        // keeping the second line instead would show.
        QStringList expected{invoice + u"/first"_qs};
        if (c.bothStay)
            expected << invoice + u"/second"_qs;
        EXPECT_EQ(texts(db, u"SELECT id FROM purchase_invoice_items WHERE purchase_invoice_id = ? ORDER BY rowid"_qs,
                        {invoice}),
                  expected)
            << c.name;
    }
    // The first three cases lose their second line, one each.
    EXPECT_EQ(sweepLines(log), QStringList{kLog + u"deduped 3 duplicate purchase_invoice_items"_qs});
}

// Repetition alone does not prove a double write, since an invoice may list the same line twice on
// purpose. Lines go only where the whole set repeats and a single copy makes the stored subtotal
// or total.
TEST(DataIntegritySweep, keepsInvoiceLinesUnlessTheWholeSetRepeatsAndOneCopyMakesTheStoredTotal)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    struct Case
    {
        const char *name;
        std::vector<double> quantities; // one line each, at 4.5 and a line total of 9
        double subtotal;
        double total;
        int linesLeft;
    };
    const Case cases[] = {
        {"set written twice, one copy makes the total", {2, 3, 2, 3}, 22.5, 18, 2},
        {"set written three times, by the subtotal", {2, 2, 2}, 9, 0, 1},
        {"set written twice, by the line totals", {2, 3, 2, 3}, 0, 18, 2},
        {"identical lines the stored total counts", {2, 2}, 18, 18, 2},
        {"only part of the set repeated", {2, 2, 3}, 18, 18, 3},
        {"only part repeated, the total of one copy", {2, 2, 3}, 22.5, 18, 3},
        {"set twice, the total of neither", {2, 2}, 50, 50, 2},
    };
    // In the two partial cases, dropping one line of quantity 2 would make the stored total of 18,
    // yet all three lines stay because the line of 3 occurs once. With 50 stored, neither one copy
    // (9) nor both (18) fits, so nothing is removed.
    for (const Case &c : cases) {
        const QString invoice = QString::fromLatin1(c.name);
        addInvoice(db, invoice, c.subtotal, c.total);
        // Lines are numbered from 1 in the order of insertion, so the ids that remain tell which
        // copy was kept.
        int n = 0;
        for (double quantity : c.quantities)
            addInvoiceLine(db, invoice + u'/' + QString::number(++n), invoice, std::nullopt, quantity);
    }

    await(DataIntegritySweep::run(db));

    for (const Case &c : cases) {
        const QString invoice = QString::fromLatin1(c.name);
        EXPECT_EQ(count(db, u"purchase_invoice_items"_qs, u"purchase_invoice_id = ?"_qs, {invoice}), c.linesLeft)
            << c.name;
    }
    // The first copy of each line is the one kept.
    EXPECT_EQ(
        texts(db, u"SELECT id FROM purchase_invoice_items WHERE purchase_invoice_id = ? ORDER BY rowid"_qs,
              {QString::fromLatin1(cases[0].name)}),
        (QStringList{QString::fromLatin1(cases[0].name) + u"/1"_qs, QString::fromLatin1(cases[0].name) + u"/2"_qs}));
}

// These vouchers are seeded without a stored amount to compare with, so the repeat of the whole
// set decides, together with the type.
TEST(DataIntegritySweep, removesRepeatedLinesOfLegacyPurchaseVouchersOnlyWhereTheWholeSetRepeats)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    struct Line
    {
        const char *account;
        double debit;
        double credit;
        std::optional<QString> description;
        bool stays;
    };
    struct Case
    {
        const char *voucher;
        const char *type;
        std::vector<Line> lines;
    };
    // On the server, so not purged as leftovers.
    const Case cases[] = {
        {"set twice",
         "PURCHASE_PV",
         {{"a-stock", 5, 0, std::nullopt, true},
          {"a-supplier", 0, 5, std::nullopt, true},
          {"a-stock", 5, 0, u""_qs, false}, // an absent description equals the empty text
          {"a-supplier", 0, 5, std::nullopt, false}}},
        {"one line three times",
         "PURCHASE_PV",
         {{"a-stock", 5, 0, std::nullopt, true},
          {"a-stock", 5, 0, std::nullopt, false},
          {"a-stock", 5, 0, std::nullopt, false}}},
        {"some lines repeated",
         "PURCHASE_PV",
         {{"a-stock", 5, 0, std::nullopt, true},
          {"a-stock", 5, 0, std::nullopt, true},
          {"a-supplier", 0, 10, std::nullopt, true}}},
        {"other description",
         "PURCHASE_PV",
         {{"a-stock", 5, 0, std::nullopt, true}, {"a-stock", 5, 0, u"freight"_qs, true}}},
        {"debit and credit",
         "PURCHASE_PV",
         {{"a-stock", 5, 0, std::nullopt, true}, {"a-stock", 0, 5, std::nullopt, true}}},
        {"a receipt twice", "receipt", {{"a-cash", 5, 0, std::nullopt, true}, {"a-cash", 5, 0, std::nullopt, true}}},
    };
    int serverId = 70;
    // The first case loses its second pair and the next its last two lines, four in all. Where
    // only some lines repeat, the two debits of 5 balance the one credit of 10, so dropping one
    // would upset the voucher. Description and side count when lines are compared, and a receipt
    // keeps its lines even when they repeat.
    for (const Case &c : cases) {
        const QString voucher = QString::fromLatin1(c.voucher);
        // Each voucher gets its own server id, from 71 on. Without one, the legacy purge would
        // delete those of its type before their lines could be compared.
        addVoucher(db, voucher, QString::number(++serverId), QString::fromLatin1(c.type));
        int n = 0;
        for (const Line &l : c.lines)
            addVoucherLine(db, voucher + u'/' + QString::number(++n), voucher, QString::fromLatin1(l.account), l.debit,
                           l.credit, l.description);
    }
    LogCapture log;

    await(DataIntegritySweep::run(db));

    for (const Case &c : cases) {
        const QString voucher = QString::fromLatin1(c.voucher);
        QStringList staying;
        int n = 0;
        for (const Line &l : c.lines) {
            // Counts the dropped lines too, because the number has to match the position a line
            // had when it was inserted.
            ++n;
            if (l.stays)
                staying << voucher + u'/' + QString::number(n);
        }
        EXPECT_EQ(texts(db, u"SELECT id FROM voucher_items WHERE voucher_id = ? ORDER BY rowid"_qs, {voucher}), staying)
            << c.voucher;
    }
    EXPECT_EQ(sweepLines(log), QStringList{kLog + u"deduped 4 duplicate PURCHASE_PV items"_qs});
}

// The order inserted first is kept even where it is the poorer copy, so whatever the later one has
// that the first lacks must be carried over before the later one is deleted.
TEST(DataIntegritySweep, foldsALaterOrderCopyIntoTheFirstWithItsLinesAndWhatNamedIt)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    allowOrderCopies(db);
    // The first copy came without its lines; the later one has them.
    execute(db, u"INSERT INTO orders (id, server_id, order_amount) VALUES ('o-first', '41', 10)"_qs);
    addOrder(db, u"o-second"_qs, u"41"_qs);
    execute(db, u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
                "VALUES ('line-2', 'o-second', 'p-cake', 'Cake', 1, 4)"_qs);
    // The later copy is named in three ways: by a plain order_id here, inside the text
    // "refund:o-second" and as the entity_id of a queue row. Any of them left as it was would
    // point at an order that no longer exists.
    execute(db, u"INSERT INTO sales_returns (id, return_number, order_id, return_date, total_amount) "
                "VALUES ('sr-1', 'SR-1', 'o-second', 0, 4)"_qs);
    execute(db, u"INSERT INTO orders (id, order_amount, customer_id) VALUES ('o-refund', -4, 'refund:o-second')"_qs);
    execute(db, u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method) "
                "VALUES ('order', 'o-second', 'update', '{}', '/orders', 'PUT')"_qs);
    Announcements announced(db);
    LogCapture log;

    await(DataIntegritySweep::run(db));

    EXPECT_EQ(texts(db, u"SELECT id FROM orders ORDER BY rowid"_qs), (QStringList{u"o-first"_qs, u"o-refund"_qs}));
    // The kept order had no lines of its own, so it takes over both lines of the copy, under their
    // old ids.
    EXPECT_EQ(texts(db, u"SELECT id FROM order_items WHERE order_id = 'o-first' ORDER BY rowid"_qs),
              (QStringList{u"line-o-second"_qs, u"line-2"_qs}));
    EXPECT_EQ(texts(db, u"SELECT order_id FROM sales_returns"_qs), QStringList{u"o-first"_qs});
    EXPECT_EQ(texts(db, u"SELECT customer_id FROM orders WHERE id = 'o-refund'"_qs), QStringList{u"refund:o-first"_qs});
    EXPECT_EQ(texts(db, u"SELECT entity_id FROM sync_queue"_qs), QStringList{u"o-first"_qs});
    EXPECT_EQ(sweepLines(log), QStringList{kLog + u"purged 1 duplicate POS orders"_qs});
    EXPECT_TRUE(announced.tables.contains(u"orders"_qs) && announced.tables.contains(u"order_items"_qs) &&
                announced.tables.contains(u"sales_returns"_qs) && announced.tables.contains(u"sync_queue"_qs));
    // The copies are gone, so the index that keeps them from coming back is made again.
    ASSERT_TRUE(indexExists(db, u"uq_orders_server_id"_qs));
    EXPECT_THROW(addOrder(db, u"o-again"_qs, u"41"_qs), DatabaseException);
}

TEST(DataIntegritySweep, keepsTheFirstOfOrdersStoredUnderOneServerId)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    allowOrderCopies(db);
    // Inserted first: it would be the keeper if it took part.
    addOrder(db, u"o-deleting"_qs, u"41"_qs, 1);
    addOrder(db, u"o-first"_qs, u"41"_qs);
    addOrder(db, u"o-second"_qs, u"41"_qs);
    addOrder(db, u"o-third"_qs, u"41"_qs);
    addOrder(db, u"o-alone"_qs, u"42"_qs);
    // Two orders without a server id are not copies of each other, so both must stay.
    addOrder(db, u"o-local-1"_qs, std::nullopt);
    addOrder(db, u"o-local-2"_qs, std::nullopt);
    Announcements announced(db);
    LogCapture log;

    await(DataIntegritySweep::run(db));

    const QStringList kept{u"o-deleting"_qs, u"o-first"_qs, u"o-alone"_qs, u"o-local-1"_qs, u"o-local-2"_qs};
    EXPECT_EQ(texts(db, u"SELECT id FROM orders ORDER BY rowid"_qs), kept);
    // One line per kept order. o-first already had its own, so the lines of o-second and o-third
    // were deleted with them; had they been moved, o-first would appear three times.
    EXPECT_EQ(texts(db, u"SELECT order_id FROM order_items ORDER BY rowid"_qs), kept);
    // The copy waiting for its deletion still shares the server id: the index waits for it.
    const QStringList lines = sweepLines(log);
    // The purge is logged and stays in force although the index creation after it fails.
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], kLog + u"purged 2 duplicate POS orders"_qs);
    EXPECT_TRUE(lines[1].startsWith(kLog + u"uq_orders_server_id create failed: "_qs)) << lines[1].toStdString();
    EXPECT_FALSE(indexExists(db, u"uq_orders_server_id"_qs));
    // No return or queue row named the copies, so those tables are not announced, unlike in the
    // test where such rows had to be moved.
    EXPECT_EQ(announced.tables, (QSet<QString>{u"orders"_qs, u"order_items"_qs}));
}

TEST(DataIntegritySweep, mergesProductsStoredUnderOneServerIdIntoTheLatestUpdated)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    seedDuplicateProducts(db);
    Announcements announced(db);
    LogCapture log;

    await(DataIntegritySweep::run(db));

    // p-12:00 wins by its update time although p-11:00 was inserted before it. pOther has a server
    // id of its own and takes no part.
    EXPECT_EQ(texts(db, u"SELECT id FROM products ORDER BY rowid"_qs), (QStringList{p12, pOther}));
    for (const ProductLines &t : kProductLineTables) {
        // Lines of all three copies are still there under their first ids and now name the kept
        // product: the merge moves lines and drops none.
        for (const QString &product : {p10, p11, p12})
            EXPECT_EQ(productOf(db, t.table, lineId(t.table, product)), p12) << t.table.toStdString();
        EXPECT_EQ(productOf(db, t.table, lineId(t.table, pOther)), pOther) << t.table.toStdString();
    }
    EXPECT_EQ(sweepLines(log), QStringList{kLog + u"merged 2 duplicate product row(s)"_qs});
    // Every table whose rows moved to the kept product, and the products themselves.
    QSet<QString> moved{u"products"_qs};
    for (const ProductLines &t : kProductLineTables)
        moved.insert(t.table);
    EXPECT_EQ(announced.tables, moved);
    ASSERT_TRUE(indexExists(db, u"uq_products_server_id"_qs));
    EXPECT_THROW(addProduct(db, u"p-new"_qs, u"900"_qs, kTen), DatabaseException);
    EXPECT_NO_THROW(execute(db, u"INSERT INTO products (id, name, selling_price) VALUES ('p-a', 'A', 1), "
                                "('p-b', 'B', 1)"_qs))
        << "rows without a server id are not held to it";
}

// ABORT undoes just the refused statement. The moves already made in other tables come back only
// if the whole merge of one duplicate runs in a single transaction. The trigger's WHEN clause
// names p-11:00 alone, so p-10:00 stays free to merge.
TEST(DataIntegritySweep, aFailedProductMergeLeavesThatDuplicateWholeAndTheIndexUnmade)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    seedDuplicateProducts(db);
    // The seventh of the eight tables refuses, after the first six were already moved.
    execute(db, u"CREATE TRIGGER refuse_move BEFORE UPDATE OF product_id ON purchase_return_items "
                "WHEN OLD.product_id = 'p-11:00' BEGIN SELECT RAISE(ABORT, 'return line locked'); END"_qs);
    LogCapture log;

    await(DataIntegritySweep::run(db));

    EXPECT_EQ(texts(db, u"SELECT id FROM products ORDER BY rowid"_qs), (QStringList{p11, p12, pOther}));
    for (const ProductLines &t : kProductLineTables) {
        // This holds for the tables moved before the refusal as well. A merge left half done would
        // split the lines of p-11:00 between two products.
        EXPECT_EQ(productOf(db, t.table, lineId(t.table, p11)), p11) << t.table.toStdString();
        EXPECT_EQ(productOf(db, t.table, lineId(t.table, p10)), p12)
            << "merged after the failure: " << t.table.toStdString();
    }
    const QStringList lines = sweepLines(log);
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(kLog + u"product merge p-11:00 → p-12:00 failed: "_qs)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"return line locked"_qs));
    // The count covers completed merges, so it is 1 and not 2, and it is logged after the failure.
    EXPECT_EQ(lines[1], kLog + u"merged 1 duplicate product row(s)"_qs);
    // p-11:00 and p-12:00 still share server id 900, so the unique index cannot be built.
    EXPECT_TRUE(lines[2].startsWith(kLog + u"uq_products_server_id create failed: "_qs)) << lines[2].toStdString();
    EXPECT_FALSE(indexExists(db, u"uq_products_server_id"_qs));
}

TEST(DataIntegritySweep, aFailingStepIsLoggedAndTheLaterStepsStillRun)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    allowOrderCopies(db);
    // The stored 9 equals one line of 2 × 4.5, which makes "line" and "copy" a set to dedup.
    // Without that match the step would have nothing to delete and the trigger nothing to refuse.
    addInvoice(db, u"pi-1"_qs, 9, 9);
    addInvoiceLine(db, u"orphan"_qs, u"pi-gone"_qs);
    addInvoiceLine(db, u"line"_qs, u"pi-1"_qs);
    addInvoiceLine(db, u"copy"_qs, u"pi-1"_qs);
    // One trigger breaks two steps, the orphan purge and the dedup of invoice lines, since both
    // delete from this table.
    execute(db, u"CREATE TRIGGER refuse_delete BEFORE DELETE ON purchase_invoice_items "
                "BEGIN SELECT RAISE(ABORT, 'invoice lines locked'); END"_qs);
    addVoucherLine(db, u"orphan voucher line"_qs, u"v-gone"_qs);
    addOrder(db, u"o-first"_qs, u"41"_qs);
    addOrder(db, u"o-second"_qs, u"41"_qs);
    LogCapture log;

    await(DataIntegritySweep::run(db));

    // The orphan, the line and its copy are all still there.
    EXPECT_EQ(count(db, u"purchase_invoice_items"_qs), 3);
    EXPECT_EQ(count(db, u"voucher_items"_qs), 0);
    EXPECT_EQ(texts(db, u"SELECT id FROM orders"_qs), QStringList{u"o-first"_qs});
    EXPECT_TRUE(indexExists(db, u"uq_products_server_id"_qs));
    // The lines come in the order of the steps, so they show voucher lines being purged between
    // the two failures and order copies after them.
    const QStringList lines = sweepLines(log);
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(kLog + u"orphan PI items sweep failed: "_qs));
    EXPECT_TRUE(lines[0].contains(u"invoice lines locked"_qs)) << lines[0].toStdString();
    EXPECT_EQ(lines[1], kLog + u"purged 1 orphan voucher_items"_qs);
    EXPECT_TRUE(lines[2].startsWith(kLog + u"purchase_invoice_items dedup failed: "_qs));
    EXPECT_EQ(lines[3], kLog + u"purged 1 duplicate POS orders"_qs);
}

TEST(DataIntegritySweep, aFailedLegacyVoucherPurgeEndsTheSweepAndKeepsTheVoucherWhole)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // Dropped so that its absence afterwards shows that the step making the index was not reached.
    execute(db, u"DROP INDEX IF EXISTS uq_products_server_id"_qs);
    addVoucher(db, u"pv"_qs, std::nullopt);
    addVoucherLine(db, u"pv/1"_qs, u"pv"_qs);
    addVoucherLine(db, u"pv/2"_qs, u"pv"_qs, u"a-supplier"_qs, 0, 5);
    // The lines go first, then the voucher refuses: the lines must come back.
    execute(db, u"CREATE TRIGGER refuse_delete BEFORE DELETE ON vouchers "
                "BEGIN SELECT RAISE(ABORT, 'vouchers locked'); END"_qs);
    // An orphan that a later step would delete if the sweep went on.
    addInvoiceLine(db, u"orphan"_qs, u"pi-gone"_qs);
    Announcements announced(db);
    LogCapture log;

    await(DataIntegritySweep::run(db));

    // Both lines are back, so the deletion of the lines and of their voucher share one
    // transaction.
    EXPECT_EQ(count(db, u"voucher_items"_qs, u"voucher_id = 'pv'"_qs), 2);
    EXPECT_EQ(count(db, u"purchase_invoice_items"_qs), 1) << "no later step ran";
    EXPECT_FALSE(indexExists(db, u"uq_products_server_id"_qs));
    // Changes that were rolled back are not announced, so open lists do not read their rows again
    // for nothing.
    EXPECT_TRUE(announced.tables.isEmpty());
    const QStringList lines = sweepLines(log);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    // Logged before the deletion is tried, so it appears although nothing was purged in the end.
    EXPECT_EQ(lines[0], kLog + u"purging 1 legacy PURCHASE_PV orphans"_qs);
    EXPECT_TRUE(lines[1].startsWith(kLog + u"failed — "_qs));
    EXPECT_TRUE(lines[1].contains(u"vouchers locked"_qs)) << lines[1].toStdString();
}

// A repair that left something for the next run, or undid another step's work, would show up as a
// log line or an announcement in the second sweep.
TEST(DataIntegritySweep, aSecondRunFindsNothingToDo)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    allowOrderCopies(db);
    seedDuplicateProducts(db);
    addVoucher(db, u"pv-left"_qs, std::nullopt);
    addVoucherLine(db, u"pv-left/1"_qs, u"pv-left"_qs);
    // Its server id keeps this voucher from the purge, while its two lines with default values are
    // identical, so the voucher dedup removes one.
    addVoucher(db, u"pv"_qs, u"70"_qs);
    addVoucherLine(db, u"pv/1"_qs, u"pv"_qs);
    addVoucherLine(db, u"pv/2"_qs, u"pv"_qs);
    addVoucherLine(db, u"orphan voucher line"_qs, u"v-gone"_qs);
    addInvoiceLine(db, u"orphan invoice line"_qs, u"pi-gone"_qs);
    // One line of 50 × 4.5 makes 225, the stored subtotal. The total of 234 fits neither one line
    // total of 9 nor both together, so the subtotal alone allows the removal.
    addInvoice(db, u"pi-2"_qs, 225, 234);
    addInvoiceLine(db, u"pi-2/a"_qs, u"pi-2"_qs, std::nullopt, 50);
    addInvoiceLine(db, u"pi-2/b"_qs, u"pi-2"_qs, u""_qs, 50);
    addOrder(db, u"o-first"_qs, u"41"_qs);
    addOrder(db, u"o-second"_qs, u"41"_qs);
    {
        // This capture ends with the block, before the second one begins, so each list holds the
        // messages of one run.
        LogCapture log;
        await(DataIntegritySweep::run(db));
        // One message for each kind of repair: the legacy voucher, orphan lines of both kinds,
        // repeated lines of both kinds, order copies and merged products. This makes sure that
        // there was work for each of them before the second run is expected to be silent.
        ASSERT_EQ(sweepLines(log).size(), 7) << sweepLines(log).join(u'\n').toStdString();
    }
    const QStringList tables{u"products"_qs, u"vouchers"_qs,   u"voucher_items"_qs, u"purchase_invoice_items"_qs,
                             u"orders"_qs,   u"order_items"_qs};
    // Taken after the first run, so the counts describe the repaired database.
    std::vector<qint64> before;
    for (const QString &t : tables)
        before.push_back(count(db, t));
    Announcements announced(db);
    LogCapture log;

    await(DataIntegritySweep::run(db));

    EXPECT_TRUE(sweepLines(log).isEmpty()) << sweepLines(log).join(u'\n').toStdString();
    // A row rewritten in place would leave the counts as they are, so the announcements are
    // checked too.
    EXPECT_TRUE(announced.tables.isEmpty());
    for (qsizetype i = 0; i < tables.size(); ++i)
        EXPECT_EQ(count(db, tables[i]), before[size_t(i)]) << tables[i].toStdString();
}
