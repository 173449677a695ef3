/*
 * Checks RejectedRollback::run, which takes a document the server refused back out of the local
 * database. Most tests build a shop with the Sale fixture, call rollBack with a queue type and an
 * id, and compare stock, balances, vouchers and queue rows with figures worked out by hand. A
 * second, unrelated sale sits beside the refused one so that removing too much shows up as well.
 * Other tests make a step fail through a trigger or kill a child process in mid-transaction, and
 * expect the database to read as it did before.
 */
#include "core/sync/pull/rejected_rollback.h"

#include "core/auth/log_capture.h"
#include "core/db/app_database.h"
#include "db_probe.h"
#include "table_rows.h"
#include "test_programs.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <map>

namespace {

using Values = std::vector<std::pair<QString, SqlValue>>;

void insert(AppDatabase &db, const QString &table, Values values)
{
    await(db.run([table, values](SqlConnection &c) { TableRows::insertRow(c, table, values); }));
}

qint64 enqueue(AppDatabase &db, const QString &entityType, const QString &entityId, const QString &endpoint)
{
    // The id is read inside the same run as the insert, on the same connection, before another
    // insert could change it.
    return await(db.run([=](SqlConnection &c) {
        TableRows::insertRow(
            c, u"sync_queue"_qs,
            {{u"entity_type"_qs, entityType}, {u"entity_id"_qs, entityId}, {u"endpoint"_qs, endpoint}});
        return c.lastInsertRowId();
    }));
}

double real(AppDatabase &db, const QString &sql, SqlArgs args = {})
{
    const SqlRows rows = await(db.rawSelect(sql, std::move(args)));
    // -999.0 stands for "no row". Several tests expect a balance of 0, so returning 0 for a
    // missing account would let them pass wrongly.
    return rows.empty() ? -999.0 : rows.front().real(rows.front().columns().names().front());
}

double quantity(AppDatabase &db, const QString &table, const QString &id)
{
    // The table name is joined into the text because SQL parameters can stand only for values, not
    // for names.
    return real(db, u"SELECT quantity FROM "_qs + table + u" WHERE id = ?"_qs, {id});
}

double balance(AppDatabase &db, const QString &account)
{
    return real(db, u"SELECT current_balance FROM accounts WHERE id = ?"_qs, {account});
}

QStringList queueIds(AppDatabase &db)
{
    // Queue ids grow with each enqueue, so this order is also the order in which the fixture
    // queued its changes.
    return texts(db, u"SELECT id FROM sync_queue ORDER BY id"_qs);
}

// Without is for tests in which the queue is meant to change while the other tables are not.
enum class Queue { With, Without };

// Every row of the tables a rollback touches, as text: equal snapshots are an untouched file.
QString snapshot(AppDatabase &db, Queue queue = Queue::With)
{
    QStringList tables{u"products"_qs, u"product_variants"_qs, u"orders"_qs,   u"order_items"_qs,
                       u"vouchers"_qs, u"voucher_items"_qs,    u"accounts"_qs, u"purchase_invoices"_qs};
    if (queue == Queue::With)
        tables << u"sync_queue"_qs;
    QString out;
    for (const QString &table : tables) {
        out += table + u":\n"_qs;
        // A fixed order is needed for comparing two snapshots as plain text; without ORDER BY,
        // SQLite promises none.
        for (const SqlRow &row : await(db.rawSelect(u"SELECT * FROM "_qs + table + u" ORDER BY rowid"_qs))) {
            QStringList values;
            // NULL is written out as a word, so a column that changes between NULL and an empty
            // text makes the snapshots differ.
            for (const SqlValue &v : row.values())
                values << (isNull(v) ? u"NULL"_qs : sqlValueText(v));
            out += values.join(u'|') + u'\n';
        }
    }
    return out;
}

// A shop after an offline sale that the server then refused: a product sold by the box of 12
// and by the piece, a product stocked through its variants, the sale's voucher on four
// accounts, and the queued changes of the sale next to those of another sale.
struct Sale
{
    // The two order ids differ within their first eight characters. That matters because a sale
    // voucher's description carries only those eight.
    const QString order = u"3f1c2a9e-5b7d-4e21-9c0a-1d2e3f4a5b6c"_qs;
    const QString otherOrder = u"8a7b6c5d-4e3f-4a1b-8c9d-0e1f2a3b4c5d"_qs;
    const QString voucher = u"c0ffee00-1111-4222-8333-444455556666"_qs;
    const QString otherVoucher = u"decaf000-1111-4222-8333-444455556666"_qs;
    const QString customer = u"customer-1"_qs;
    const QString boxLine = u"line-box"_qs;
    const QString pieceLine = u"line-piece"_qs;
    const QString variantLine = u"line-variant"_qs;
    // Ids of the queued changes, kept so that a test can name exactly which rows should be left.
    qint64 orderCreate = 0, orderStatus = 0, lineChange = 0, orderAction = 0, voucherCreate = 0;
    qint64 otherOrderCreate = 0, otherVoucherCreate = 0, productEdit = 0;

    explicit Sale(AppDatabase &db)
    {
        insert(db, u"contacts"_qs, {{u"id"_qs, customer}});
        // Stock after the sale: 40 pieces less 2 boxes and 3 pieces; variant v1 sold once.
        insert(db, u"products"_qs, {{u"id"_qs, u"p-plain"_qs}, {u"quantity"_qs, 13.0}});
        // The product's 6 is the sum of its active variants, 2 + 4. The inactive v3 with its 50 is
        // left out, so a rollback that summed all variants would give 57 instead of 7.
        insert(db, u"products"_qs, {{u"id"_qs, u"p-var"_qs}, {u"quantity"_qs, 6.0}, {u"has_variants"_qs, qint64(1)}});
        insert(db, u"product_variants"_qs,
               {{u"id"_qs, u"v1"_qs}, {u"product_id"_qs, u"p-var"_qs}, {u"quantity"_qs, 2.0}});
        insert(db, u"product_variants"_qs,
               {{u"id"_qs, u"v2"_qs}, {u"product_id"_qs, u"p-var"_qs}, {u"quantity"_qs, 4.0}});
        // Not offered any more: its stock is no part of the product's.
        insert(
            db, u"product_variants"_qs,
            {{u"id"_qs, u"v3"_qs}, {u"product_id"_qs, u"p-var"_qs}, {u"quantity"_qs, 50.0}, {u"active"_qs, qint64(0)}});

        // The amount 77 and the customer agree with the sale's voucher below; tests change one of
        // them to break the match.
        insert(db, u"orders"_qs, {{u"id"_qs, order}, {u"order_amount"_qs, 77.0}, {u"customer_id"_qs, customer}});
        // Quantity and unit quantity are both 2, so the 24 pieces this line took can only be found
        // through the conversion factor: 2 * 12.
        insert(db, u"order_items"_qs,
               {{u"id"_qs, boxLine},
                {u"order_id"_qs, order},
                {u"product_id"_qs, u"p-plain"_qs},
                {u"quantity"_qs, 2.0},
                {u"unit_id"_qs, u"box"_qs},
                {u"unit_quantity"_qs, 2.0},
                {u"conversion_factor"_qs, 12.0}});
        // No unit or factor is given, so this line counts as 3 single pieces.
        insert(
            db, u"order_items"_qs,
            {{u"id"_qs, pieceLine}, {u"order_id"_qs, order}, {u"product_id"_qs, u"p-plain"_qs}, {u"quantity"_qs, 3.0}});
        insert(db, u"order_items"_qs,
               {{u"id"_qs, variantLine},
                {u"order_id"_qs, order},
                {u"product_id"_qs, u"p-var"_qs},
                {u"variant_id"_qs, u"v1"_qs},
                {u"quantity"_qs, 1.0}});
        insert(db, u"orders"_qs, {{u"id"_qs, otherOrder}, {u"order_amount"_qs, 10.0}});
        // Sells the same product as the refused order. A rollback that did not limit itself to the
        // order's own lines would add this piece too and end at 41 instead of 40.
        insert(db, u"order_items"_qs,
               {{u"id"_qs, u"other-line"_qs},
                {u"order_id"_qs, otherOrder},
                {u"product_id"_qs, u"p-plain"_qs},
                {u"quantity"_qs, 1.0}});

        // Balances with both sales posted: cash 100 + 70 + 10, revenue 77 + 10, cost of goods 20,
        // inventory 100 - 20; receivable 7 (the unpaid part of this sale).
        insert(db, u"accounts"_qs,
               {{u"id"_qs, u"cash"_qs}, {u"nature"_qs, u"debit"_qs}, {u"current_balance"_qs, 180.0}});
        insert(db, u"accounts"_qs,
               {{u"id"_qs, u"receivable"_qs}, {u"nature"_qs, u"debit"_qs}, {u"current_balance"_qs, 7.0}});
        insert(db, u"accounts"_qs,
               {{u"id"_qs, u"revenue"_qs}, {u"nature"_qs, u"credit"_qs}, {u"current_balance"_qs, 87.0}});
        insert(db, u"accounts"_qs,
               {{u"id"_qs, u"cogs"_qs}, {u"nature"_qs, u"debit"_qs}, {u"current_balance"_qs, 20.0}});
        insert(db, u"accounts"_qs,
               {{u"id"_qs, u"inventory"_qs}, {u"nature"_qs, u"debit"_qs}, {u"current_balance"_qs, 80.0}});
        // Gives five lines: cash 70, receivable 77 - 70 = 7, revenue 77, cost of goods 20 and
        // inventory 20. The balances set above already contain them.
        addSaleVoucher(db, voucher, order, customer, 77.0, 70.0, 20.0);
        // Paid in full and without cost, so this voucher has just two lines, cash 10 and revenue
        // 10.
        addSaleVoucher(db, otherVoucher, otherOrder, {}, 10.0, 10.0, 0.0);

        orderCreate = enqueue(db, u"order"_qs, order, u"/pos/place/order"_qs);
        orderStatus = enqueue(db, u"order"_qs, order, u"/order/details/"_qs + order);
        // Queued under the line's id, not the order's, so it can be found only by way of the
        // order's lines, which the rollback deletes too.
        lineChange = enqueue(db, u"order_item"_qs, boxLine, u"/order/item"_qs);
        // An action queued before the server knew the order, under a key of its own.
        orderAction = enqueue(db, u"order"_qs, u"action-1"_qs, u"/order/%LOCAL_"_qs + order + u"%/status"_qs);
        voucherCreate = enqueue(db, u"voucher"_qs, voucher, u"/vouchers"_qs);
        otherOrderCreate = enqueue(db, u"order"_qs, otherOrder, u"/pos/place/order"_qs);
        otherVoucherCreate = enqueue(db, u"voucher"_qs, otherVoucher, u"/vouchers"_qs);
        // Concerns a product the refused sale contains, yet it is a change of its own and must
        // stay in the queue.
        productEdit = enqueue(db, u"product"_qs, u"p-plain"_qs, u"/product/update"_qs);
    }

    // As the point of sale books it: paid part to cash, the rest receivable, revenue, then the
    // cost of goods against inventory.
    static void addSaleVoucher(AppDatabase &db, const QString &id, const QString &orderId,
                               const std::optional<QString> &customer, double total, double paid, double cost)
    {
        // The text names the order by its first eight characters; no field of the voucher holds
        // the full order id. This helper writes only the voucher and its lines and leaves account
        // balances alone, so a caller that wants them to agree must set them itself.
        const QString text = u"POS Sale #"_qs + orderId.left(8);
        insert(db, u"vouchers"_qs,
               {{u"id"_qs, id},
                {u"type"_qs, u"RV"_qs},
                {u"status"_qs, u"approved"_qs},
                {u"description"_qs, text},
                {u"contact_id"_qs, customer ? SqlValue(*customer) : SqlValue()},
                {u"total_amount"_qs, total + cost}});
        // The id joins voucher and account, which allows one line per account in a voucher.
        const auto line = [&](const QString &account, double debit, double credit, const QString &description) {
            insert(db, u"voucher_items"_qs,
                   {{u"id"_qs, id + u"-"_qs + account},
                    {u"voucher_id"_qs, id},
                    {u"account_id"_qs, account},
                    {u"debit"_qs, debit},
                    {u"credit"_qs, credit},
                    {u"description"_qs, description}});
        };
        line(u"cash"_qs, paid, 0, text);
        // A sale paid in full gets no receivable line, rather than one of zero. Tests that count
        // lines rely on this: 5 for the refused sale, 2 for the other.
        if (total > paid)
            line(u"receivable"_qs, total - paid, 0, text + u" - Receivable"_qs);
        line(u"revenue"_qs, 0, total, text);
        if (cost > 0) {
            line(u"cogs"_qs, cost, 0, u"COGS - "_qs + text);
            line(u"inventory"_qs, 0, cost, u"Inventory - "_qs + text);
        }
    }
};

void rollBack(AppDatabase &db, const QString &type, const QString &id)
{
    // Waits for the rollback to finish. An error inside it comes out here as an exception, which
    // the failing-step test depends on.
    await(RejectedRollback::run(db, type, id));
}

// The balances of the Sale fixture's accounts with only the other sale's voucher posted.
void expectOnlyTheOtherSalePosted(AppDatabase &db)
{
    // The fixture's balances less the refused sale: cash 180 - 70, receivable 7 - 7, revenue 87 -
    // 77, cost of goods 20 - 20, inventory 80 + 20. Revenue is a credit account, so taking back a
    // credit lowers it, while taking back the credit on the debit account inventory raises it.
    const std::map<QString, double> expected{{u"cash"_qs, 110.0},
                                             {u"receivable"_qs, 0.0},
                                             {u"revenue"_qs, 10.0},
                                             {u"cogs"_qs, 0.0},
                                             {u"inventory"_qs, 100.0}};
    // Compared with a small tolerance, since adding and subtracting doubles can leave a tiny
    // remainder where the exact result is 0.
    for (const auto &[account, value] : expected)
        EXPECT_NEAR(balance(db, account), value, 1e-9) << account.toStdString();
}

} // namespace

TEST(RejectedRollback, anOrderGivesItsStockBackInBaseUnitsAndItsVariantProductHoldsTheSumOfItsVariants)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    Sale sale(db);
    // Made after the fixture, because the announcements of interest are those of the rollback and
    // not of the rows inserted above.
    Announcements announced(db);

    rollBack(db, u"order"_qs, sale.order);

    EXPECT_DOUBLE_EQ(quantity(db, u"products"_qs, u"p-plain"_qs), 13.0 + 2 * 12 + 3) << "two boxes of 12, 3 pieces";
    // Only v1 was sold, so only v1 gets its piece back, 2 + 1. The other two variants must keep
    // their numbers.
    EXPECT_DOUBLE_EQ(quantity(db, u"product_variants"_qs, u"v1"_qs), 3.0);
    EXPECT_DOUBLE_EQ(quantity(db, u"product_variants"_qs, u"v2"_qs), 4.0);
    EXPECT_DOUBLE_EQ(quantity(db, u"product_variants"_qs, u"v3"_qs), 50.0);
    EXPECT_DOUBLE_EQ(quantity(db, u"products"_qs, u"p-var"_qs), 3.0 + 4.0) << "its active variants";

    EXPECT_EQ(count(db, u"orders"_qs, u"id = ?"_qs, {sale.order}), 0);
    EXPECT_EQ(texts(db, u"SELECT id FROM order_items ORDER BY id"_qs), QStringList{u"other-line"_qs});
    EXPECT_EQ(count(db, u"orders"_qs), 1);
    // The stock lists, the order lists and the books refresh.
    for (const char *table : {"products", "product_variants", "orders", "order_items", "vouchers", "voucher_items",
                              "accounts", "sync_queue"})
        EXPECT_TRUE(announced.tables.contains(QString::fromLatin1(table))) << table;
}

TEST(RejectedRollback, theUnsentSaleVoucherGoesWithTheOrderAndItsPostingsLeaveTheBalances)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    Sale sale(db);

    rollBack(db, u"order"_qs, sale.order);

    EXPECT_EQ(texts(db, u"SELECT id FROM vouchers"_qs), QStringList{sale.otherVoucher});
    EXPECT_EQ(count(db, u"voucher_items"_qs, u"voucher_id = ?"_qs, {sale.voucher}), 0);
    EXPECT_EQ(count(db, u"voucher_items"_qs, u"voucher_id = ?"_qs, {sale.otherVoucher}), 2);
    expectOnlyTheOtherSalePosted(db);
    // The rollback has to mark the accounts it changes as unsynced, not just correct their
    // amounts.
    EXPECT_EQ(count(db, u"accounts"_qs, u"synced = 0 AND id IN ('cash', 'revenue', 'cogs', 'inventory')"_qs), 4)
        << "moved balances are the device's own until the server has them";
}

TEST(RejectedRollback, theQueuedChangesOfTheOrderItsLinesAndItsVoucherGoAndNoOthers)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    Sale sale(db);

    rollBack(db, u"order"_qs, sale.order);

    // Three of eight queued changes remain. The five that go are tied to the sale in different
    // ways: by the order's id, by a line's id, by the order's placeholder inside an endpoint, and
    // by the voucher's id.
    const QStringList left{QString::number(sale.otherOrderCreate), QString::number(sale.otherVoucherCreate),
                           QString::number(sale.productEdit)};
    EXPECT_EQ(queueIds(db), left);
}

TEST(RejectedRollback, aVoucherTheServerHoldsOrThatIsAnotherSalesStaysWithItsPostings)
{
    struct Case
    {
        const char *name;
        std::function<void(AppDatabase &, Sale &)> change;
    };
    // Each change breaks one condition for removing the voucher: it has no server id, its contact
    // is the order's customer, its sale total is the order's amount, and it is the only one that
    // fits. In the last case the twin shares the description, the customer and the revenue of 77,
    // so neither can be picked with certainty and the original must stay.
    const Case cases[] = {
        {"the server took the voucher",
         [](AppDatabase &db, Sale &s) {
             execute(db, u"UPDATE vouchers SET server_id = '900' WHERE id = ?"_qs, {s.voucher});
         }},
        {"another customer's sale",
         [](AppDatabase &db, Sale &s) {
             execute(db, u"UPDATE vouchers SET contact_id = NULL WHERE id = ?"_qs, {s.voucher});
         }},
        {"a sale of another total",
         [](AppDatabase &db, Sale &s) {
             execute(db, u"UPDATE orders SET order_amount = 78 WHERE id = ?"_qs, {s.order});
         }},
        {"two sales that look alike",
         [](AppDatabase &db, Sale &s) {
             Sale::addSaleVoucher(db, u"twin-voucher"_qs, s.order, s.customer, 77.0, 77.0, 0.0);
         }},
    };
    for (const Case &c : cases) {
        TestScope scope;
        AppDatabase &db = scope.database();
        Sale sale(db);
        c.change(db, sale);
        // Read after the change, so the comparison below shows the effect of the rollback alone.
        const double cash = balance(db, u"cash"_qs);

        rollBack(db, u"order"_qs, sale.order);

        EXPECT_EQ(count(db, u"vouchers"_qs, u"id = ?"_qs, {sale.voucher}), 1) << c.name;
        EXPECT_EQ(count(db, u"voucher_items"_qs, u"voucher_id = ?"_qs, {sale.voucher}), 5) << c.name;
        EXPECT_DOUBLE_EQ(balance(db, u"cash"_qs), cash) << c.name;
        EXPECT_EQ(count(db, u"orders"_qs, u"id = ?"_qs, {sale.order}), 0) << c.name << ": the order goes all the same";
        // Keeping the voucher must not hold up the rest: the stock still returns to 13 + 24 + 3.
        EXPECT_DOUBLE_EQ(quantity(db, u"products"_qs, u"p-plain"_qs), 40.0) << c.name;
    }
}

TEST(RejectedRollback, aSaleVoucherReversedOnTheDeviceGoesWithItsReversalAndTheBalancesStay)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    Sale sale(db);
    // The reversal's mirror lines undid the sale's postings: the balances are those of the other
    // sale alone.
    execute(db, u"UPDATE vouchers SET status = 'cancelled', reversed_by_voucher_id = 'reversal' WHERE id = ?"_qs,
            {sale.voucher});
    // The reversal has neither the sale's description nor its customer; its tie to the sale is the
    // pair of links between the two vouchers. It must go too, or it would be left pointing at a
    // deleted voucher.
    insert(db, u"vouchers"_qs,
           {{u"id"_qs, u"reversal"_qs},
            {u"type"_qs, u"RV"_qs},
            {u"status"_qs, u"approved"_qs},
            {u"reverse_of_id"_qs, sale.voucher}});
    // Debit and credit change places, so each mirror line cancels the line it was copied from.
    execute(db,
            u"INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, credit) "
            "SELECT 'mirror-' || id, 'reversal', account_id, account_name, credit, debit FROM voucher_items "
            "WHERE voucher_id = ?"_qs,
            {sale.voucher});
    // The balances as they stand once sale and reversal have cancelled out. Taking back the sale's
    // lines alone would then count them twice and bring cash to 110 - 70 = 40.
    execute(db, u"UPDATE accounts SET current_balance = CASE id WHEN 'cash' THEN 110 WHEN 'revenue' THEN 10 "
                "WHEN 'inventory' THEN 100 ELSE 0 END"_qs);

    rollBack(db, u"order"_qs, sale.order);

    EXPECT_EQ(texts(db, u"SELECT id FROM vouchers"_qs), QStringList{sale.otherVoucher});
    EXPECT_EQ(count(db, u"voucher_items"_qs), 2);
    expectOnlyTheOtherSalePosted(db);
}

TEST(RejectedRollback, aFailingStepLeavesEverythingAsItWasAndReachesTheCaller)
{
    struct Case
    {
        const char *trigger;
        const char *loggedAs;
    };
    // One trigger for each kind of write, with the log prefix of the step it belongs to. The
    // accounts trigger is expected under the voucher step, because that is where balances are
    // moved. Since the steps run one after another, a late failure such as the queue purge also
    // shows that the earlier steps are undone.
    const Case cases[] = {
        {"BEFORE DELETE ON voucher_items", "_rollbackOrder voucher cleanup failed: "},
        {"BEFORE UPDATE ON accounts", "_rollbackOrder voucher cleanup failed: "},
        {"BEFORE UPDATE ON product_variants", "_rollbackOrder stock restore failed: "},
        {"BEFORE DELETE ON order_items", "_rollbackOrder delete failed: "},
        {"BEFORE DELETE ON orders", "_rollbackOrder delete failed: "},
        {"BEFORE DELETE ON sync_queue", "rollbackRejectedEntity: sync_queue purge failed: "},
    };
    for (const Case &c : cases) {
        TestScope scope;
        AppDatabase &db = scope.database();
        Sale sale(db);
        // RAISE(ABORT) fails just the statement that fired the trigger and does not by itself end
        // the transaction. Undoing the earlier statements is therefore left to the rollback code.
        execute(db, u"CREATE TRIGGER refuse "_qs + QString::fromLatin1(c.trigger) +
                        u" BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"_qs);
        const QString before = snapshot(db);

        LogCapture log;
        EXPECT_THROW(rollBack(db, u"order"_qs, sale.order), std::exception) << c.trigger;

        EXPECT_EQ(snapshot(db), before) << c.trigger;
        // The line must start with the step's prefix and end with the trigger's message, so the
        // log names both the place and the cause.
        const QStringList lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const QString &line) {
                                    return line.startsWith(QString::fromLatin1(c.loggedAs)) &&
                                           line.endsWith(u"refused by the test"_qs);
                                }))
            << c.trigger << "\n"
            << log.lines().join(u'\n').toStdString();
        // Without the trigger the same rollback goes through.
        execute(db, u"DROP TRIGGER refuse"_qs);
        // Shows that the trigger was the reason for the failure and that the failed attempt left
        // nothing behind that blocks a second one.
        rollBack(db, u"order"_qs, sale.order);
        EXPECT_EQ(count(db, u"orders"_qs, u"id = ?"_qs, {sale.order}), 0) << c.trigger;
    }
}

TEST(RejectedRollback, eachRefusedDocumentGoesWithItsLinesAndQueuedChanges)
{
    struct Case
    {
        const char *type;
        const char *table;
        const char *lines; // nullptr for a document without lines
        const char *lineColumn;
    };
    const Case cases[] = {
        {"voucher", "vouchers", "voucher_items", "voucher_id"},
        {"purchase_invoice", "purchase_invoices", "purchase_invoice_items", "purchase_invoice_id"},
        {"sales_return", "sales_returns", "sales_return_items", "sales_return_id"},
        {"purchase_return", "purchase_returns", "purchase_return_items", "purchase_return_id"},
        {"supplier_payment", "supplier_payments", nullptr, nullptr},
    };
    const QString id = u"0badc0de-1111-4222-8333-444455556666"_qs;
    for (const Case &c : cases) {
        TestScope scope;
        AppDatabase &db = scope.database();
        const QString table = QString::fromLatin1(c.table);
        insert(db, table, {{u"id"_qs, id}});
        insert(db, table, {{u"id"_qs, u"kept"_qs}});
        if (c.lines) {
            const QString lines = QString::fromLatin1(c.lines);
            const QString column = QString::fromLatin1(c.lineColumn);
            // Two lines for the refused document and one for the kept one, so that deleting only
            // the first line found, or all lines of the table, would fail.
            for (const QString &owner : {id, id, u"kept"_qs})
                insert(db, lines, {{column, owner}});
        }
        enqueue(db, QString::fromLatin1(c.type), id, u"/create"_qs);
        // Its entity id is "x", so only the placeholder in the endpoint ties this change to the
        // document.
        enqueue(db, QString::fromLatin1(c.type), u"x"_qs, u"/d/%LOCAL_"_qs + id + u"%/approve"_qs);
        const qint64 kept = enqueue(db, QString::fromLatin1(c.type), u"kept"_qs, u"/create"_qs);

        rollBack(db, QString::fromLatin1(c.type), id);

        EXPECT_EQ(texts(db, u"SELECT id FROM "_qs + table), QStringList{u"kept"_qs}) << c.type;
        if (c.lines) {
            EXPECT_EQ(texts(db, u"SELECT "_qs + QString::fromLatin1(c.lineColumn) + u" FROM "_qs +
                                    QString::fromLatin1(c.lines)),
                      QStringList{u"kept"_qs})
                << c.type;
        }
        EXPECT_EQ(queueIds(db), QStringList{QString::number(kept)}) << c.type;
    }
}

TEST(RejectedRollback, aDocumentOfAnyOtherKindStaysAndOnlyItsQueuedChangesGo)
{
    struct Case
    {
        const char *type;
        const char *table; // where a row of that id stands
    };
    // For these types the row must survive. Two of them lead to goods_received_notes, since both
    // names occur as a type.
    const Case cases[] = {
        {"purchase_order", "purchase_orders"},
        {"stock_take", "stock_takes"},
        {"goods_received_note", "goods_received_notes"},
        {"grn", "goods_received_notes"},
        {"product", "products"},
        {"orders", "orders"}, // the plural is not a queue type
    };
    for (const Case &c : cases) {
        TestScope scope;
        AppDatabase &db = scope.database();
        const QString type = QString::fromLatin1(c.type);
        const QString table = QString::fromLatin1(c.table);
        insert(db, table, {{u"id"_qs, u"doc"_qs}});
        enqueue(db, type, u"doc"_qs, u"/any"_qs);
        // Queued under the same id but, in all cases except stock_take, under another type. It is
        // expected to go as well: the purge matches on the id and does not compare the type.
        enqueue(db, u"stock_take"_qs, u"doc"_qs, u"/other-kind-same-id"_qs);
        const qint64 kept = enqueue(db, type, u"other"_qs, u"/any"_qs);

        LogCapture log;
        rollBack(db, type, u"doc"_qs);

        EXPECT_EQ(count(db, table, u"id = 'doc'"_qs), 1) << c.type;
        EXPECT_EQ(queueIds(db), QStringList{QString::number(kept)}) << c.type;
        // Compares the whole log, so a second message would fail the test as much as a missing
        // one.
        EXPECT_EQ(log.lines(), QStringList{u"rollbackRejectedEntity: no rollback defined for "_qs + type});
    }
}

TEST(RejectedRollback, anIdWithoutARowRemovesOnlyItsQueuedChanges)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    Sale sale(db);
    const QString missing = u"d00dd00d-1111-4222-8333-444455556666"_qs;
    // A voucher that reads like the missing order's sale: without the order nothing says so.
    Sale::addSaleVoucher(db, u"lookalike"_qs, missing, {}, 5.0, 5.0, 0.0);
    // Taken before the two changes for the missing id are queued, so it holds just what must be
    // left at the end.
    const QStringList queueBefore = queueIds(db);
    enqueue(db, u"order"_qs, missing, u"/pos/place/order"_qs);
    enqueue(db, u"voucher"_qs, missing, u"/vouchers"_qs);
    // The queue is left out because its rows for the missing id are supposed to disappear.
    const QString before = snapshot(db, Queue::Without);

    // The first pass already removes both queued changes, as they share the id. The later passes
    // then run with neither a row nor a queued change to find, and must still finish without
    // touching anything.
    for (const char *type : {"order", "voucher", "purchase_invoice"}) {
        rollBack(db, QString::fromLatin1(type), missing);
        EXPECT_EQ(count(db, u"sync_queue"_qs, u"entity_id = ?"_qs, {missing}), 0) << type;
    }

    EXPECT_EQ(queueIds(db), queueBefore);
    EXPECT_EQ(snapshot(db, Queue::Without), before) << "nothing but its queued changes went";
}

TEST(RejectedRollback, aRollbackKilledInItsTransactionLeavesTheFileWholeAndRunsAgainToTheEnd)
{
    TestScope scope;
    Sale sale(scope.database());
    // Lines enough that the open transaction outgrows the child's page cache and reaches the
    // file before the kill.
    const QString name(300, u'x');
    // 3000 names of 300 characters come to about 900 KB of text, which the rollback has to delete.
    // They are written in one transaction, which spares a commit for every row.
    await(scope.database().transaction([&](SqlConnection &c) {
        for (int i = 0; i < 3000; ++i)
            TableRows::insertRow(c, u"order_items"_qs,
                                 {{u"id"_qs, u"bulk-%1"_qs.arg(i)},
                                  {u"order_id"_qs, sale.order},
                                  {u"product_id"_qs, u"p-plain"_qs},
                                  {u"product_name"_qs, name},
                                  {u"quantity"_qs, 1.0}});
    }));
    const QString before = snapshot(scope.database());
    // SQLite folds the write-ahead log into the main file when the last connection closes. Without
    // that, the inserts above could account for the log size checked further down, and the check
    // would say nothing about the child.
    scope.reopenDatabase();
    const QString wal = scope.databasePath() + u"-wal"_qs;

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The kill leaves no chance for the leak report of a process stopped mid-work.
    env.insert(u"ASAN_OPTIONS"_qs, env.value(u"ASAN_OPTIONS"_qs) + u":detect_leaks=0"_qs);
    child.setProcessEnvironment(env);
    child.start(besideTestProgram(VELTANO_ROLLBACK_CLIENT), {scope.databasePath(), u"order"_qs, sale.order});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray said;
    // Waits for the word "inside", which the test takes as the sign that the child is within its
    // transaction. The loop also ends when the child exits or stays silent for 60 seconds, so a
    // broken child fails the next assertion instead of hanging the test.
    while (!said.contains("inside") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("inside")) << child.readAllStandardError().toStdString();
    EXPECT_GT(QFileInfo(wal).size(), 100 * 1024) << "the open transaction had reached the file";
    // Ends the process at once, without a chance to commit or roll back. The crash status checked
    // below confirms that it did not finish by itself first.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    AppDatabase &db = scope.database();
    // Frames in the log that no commit follows are ignored when the database is read again, so the
    // file should be sound and show the state before the child ran.
    EXPECT_EQ(texts(db, u"PRAGMA integrity_check"_qs), QStringList{u"ok"_qs});
    EXPECT_EQ(snapshot(db), before) << "nothing of the killed rollback stayed";

    rollBack(db, u"order"_qs, sale.order);
    // The 13 left in stock, the sale's 24 + 3 pieces and one piece for each of the 3000 added
    // lines.
    EXPECT_DOUBLE_EQ(quantity(db, u"products"_qs, u"p-plain"_qs), 13.0 + 27.0 + 3000.0);
    EXPECT_EQ(count(db, u"order_items"_qs, u"order_id = ?"_qs, {sale.order}), 0);
    EXPECT_EQ(count(db, u"vouchers"_qs, u"id = ?"_qs, {sale.voucher}), 0);
    expectOnlyTheOtherSalePosted(db);
    EXPECT_EQ(count(db, u"sync_queue"_qs), 3);
}

TEST(RejectedRollback, anOrdersRefundsAndSalesReturnsGoWithItAndGiveBackWhatTheyMoved)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    Sale sale(db);
    // A refund of 3 pieces put them back on the shelf, and an approved return of one more.
    const QString refund = u"refund-order"_qs;
    // A refund is itself an order with a negative amount. What links it to the sale is the
    // customer id, which holds "refund:" and the sale's order id.
    insert(db, u"orders"_qs,
           {{u"id"_qs, refund}, {u"order_amount"_qs, -9.0}, {u"customer_id"_qs, u"refund:"_qs + sale.order}});
    // The quantity is negative, so undoing this line by the same rule as a sale line takes 3
    // pieces off the stock again.
    insert(db, u"order_items"_qs,
           {{u"id"_qs, u"refund-line"_qs},
            {u"order_id"_qs, refund},
            {u"product_id"_qs, u"p-plain"_qs},
            {u"quantity"_qs, -3.0}});
    insert(db, u"sales_returns"_qs,
           {{u"id"_qs, u"sr"_qs}, {u"order_id"_qs, sale.order}, {u"status"_qs, u"approved"_qs}});
    insert(db, u"sales_return_items"_qs,
           {{u"sales_return_id"_qs, u"sr"_qs}, {u"product_id"_qs, u"p-plain"_qs}, {u"quantity"_qs, 1.0}});
    // Stock with refund and return applied, 17. The rollback then adds 27 for the sale and takes
    // off 3 and 1, which gives 40. Forgetting the refund would give 43, forgetting the return 41.
    execute(db, u"UPDATE products SET quantity = 13 + 3 + 1 WHERE id = 'p-plain'"_qs);
    enqueue(db, u"refund"_qs, refund, u"/order/refund"_qs);
    enqueue(db, u"sales_return"_qs, u"sr"_qs, u"/sales-returns"_qs);

    rollBack(db, u"order"_qs, sale.order);

    EXPECT_EQ(texts(db, u"SELECT id FROM orders"_qs), QStringList{sale.otherOrder});
    EXPECT_EQ(count(db, u"sales_returns"_qs) + count(db, u"sales_return_items"_qs), 0);
    EXPECT_DOUBLE_EQ(quantity(db, u"products"_qs, u"p-plain"_qs), 40.0) << "as before the sale";
    const QStringList left{QString::number(sale.otherOrderCreate), QString::number(sale.otherVoucherCreate),
                           QString::number(sale.productEdit)};
    EXPECT_EQ(queueIds(db), left);
}

TEST(RejectedRollback, aDocumentRolledBackAloneGivesBackWhatItMoved)
{
    struct Case
    {
        const char *name;
        const char *type;
        const char *status;
        double stockBefore; // of the one product, with the document's effect in it
        double stockAfter;
        double balanceAfter; // of both accounts
        const char *sourceMark;
    };
    // The status decides whether there is anything to give back. An approved sales return had
    // added 2 pieces, so 12 goes to 10; an approved purchase return had removed 2, so 8 goes to
    // 10. Drafts moved nothing, and the reversed return has already given its pieces back, so
    // their stock stays at 10. Only the approved voucher's postings of 50 leave the balances.
    const Case cases[] = {
        {"an approved voucher", "voucher", "approved", 10, 10, 0, nullptr},
        {"a draft voucher posted nothing", "voucher", "draft", 10, 10, 50, nullptr},
        {"an approved sales return", "sales_return", "approved", 12, 10, 50, "none"},
        {"a reversed sales return gave its stock back", "sales_return", "reversed", 10, 10, 50, "none"},
        {"an approved purchase return", "purchase_return", "approved", 8, 10, 50, "none"},
        {"a draft purchase return", "purchase_return", "draft", 10, 10, 50, "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestScope scope;
        AppDatabase &db = scope.database();
        const QString type = QString::fromLatin1(c.type);
        insert(db, u"products"_qs, {{u"id"_qs, u"tea"_qs}, {u"quantity"_qs, c.stockBefore}});
        // Balances as the documents left them: 50 on each side.
        insert(db, u"accounts"_qs,
               {{u"id"_qs, u"cash"_qs}, {u"nature"_qs, u"debit"_qs}, {u"current_balance"_qs, 50.0}});
        insert(db, u"accounts"_qs,
               {{u"id"_qs, u"revenue"_qs}, {u"nature"_qs, u"credit"_qs}, {u"current_balance"_qs, 50.0}});
        const QString status = QString::fromLatin1(c.status);
        if (type == u"voucher") {
            insert(db, u"vouchers"_qs, {{u"id"_qs, u"doc"_qs}, {u"status"_qs, status}});
            insert(db, u"voucher_items"_qs,
                   {{u"voucher_id"_qs, u"doc"_qs}, {u"account_id"_qs, u"cash"_qs}, {u"debit"_qs, 50.0}});
            insert(db, u"voucher_items"_qs,
                   {{u"voucher_id"_qs, u"doc"_qs}, {u"account_id"_qs, u"revenue"_qs}, {u"credit"_qs, 50.0}});
        } else {
            const bool sales = type == u"sales_return";
            const QString source = sales ? u"orders"_qs : u"purchase_invoices"_qs;
            // Marked as partly returned, as if by the document under test. It is the only return
            // of this source, so the mark has to fall back to "none" once it is gone, whatever its
            // status was.
            insert(db, source, {{u"id"_qs, u"src"_qs}, {u"return_status"_qs, u"partial"_qs}});
            insert(db, sales ? u"order_items"_qs : u"purchase_invoice_items"_qs,
                   {{sales ? u"order_id"_qs : u"purchase_invoice_id"_qs, u"src"_qs},
                    {u"product_id"_qs, u"tea"_qs},
                    {u"quantity"_qs, 5.0}});
            // Table and column names are built from the type: sales_return leads to sales_returns,
            // sales_return_items and sales_return_id. A new case in this branch must follow the
            // same pattern.
            insert(db, type + u"s"_qs,
                   {{u"id"_qs, u"doc"_qs},
                    {sales ? u"order_id"_qs : u"purchase_invoice_id"_qs, u"src"_qs},
                    {u"status"_qs, status}});
            insert(db, type + u"_items"_qs,
                   {{type + u"_id"_qs, u"doc"_qs}, {u"product_id"_qs, u"tea"_qs}, {u"quantity"_qs, 2.0}});
        }

        rollBack(db, type, u"doc"_qs);

        EXPECT_EQ(count(db, type + u"s"_qs), 0);
        EXPECT_DOUBLE_EQ(quantity(db, u"products"_qs, u"tea"_qs), c.stockAfter);
        EXPECT_DOUBLE_EQ(balance(db, u"cash"_qs), c.balanceAfter);
        EXPECT_DOUBLE_EQ(balance(db, u"revenue"_qs), c.balanceAfter);
        // Vouchers have no source document here, so their cases carry a null mark and skip this
        // check.
        if (c.sourceMark) {
            const QString source = type == u"sales_return" ? u"orders"_qs : u"purchase_invoices"_qs;
            EXPECT_EQ(texts(db, u"SELECT return_status FROM "_qs + source),
                      QStringList{QString::fromLatin1(c.sourceMark)});
        }
    }
}
