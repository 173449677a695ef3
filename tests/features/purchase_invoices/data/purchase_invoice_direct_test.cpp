/*
 * Runs createDirectInvoice() against a PurchaseShop and compares everything it touches: the
 * invoice and its lines, the stock, the number pool's audit and the sync queue. A test sets up
 * accounts, supplier, products and stock, builds lines with directLine(), awaits the creation and
 * reads the tables back. The refusal cases read the same places to show that nothing moved, each
 * in a shop of its own so that counts start at zero. The last test also invoices a purchase order,
 * because both ways of creating an invoice have to roll back alike.
 */
#include "features/purchase_orders/data/purchase_shop.h"

#include <gtest/gtest.h>

#include <cmath>

// A direct invoice: numbered from the pool first, then the stock, the invoice with its lines and
// its queued store request in one transaction.

using json = nlohmann::ordered_json;

namespace {

// Fills a line so that its figures agree. Tax and discount are amounts for the whole line, and the
// rate is derived in percent: 2 at 10 with tax 3 and discount 1 gives a rate of 3 / 20 × 100 = 15
// and a total of 20 + 3 - 1 = 22.
PurchaseInvoiceLineItem directLine(const QString &productId, double quantity, double price, double tax = 0,
                                   double discount = 0)
{
    PurchaseInvoiceLineItem line;
    line.productId = productId;
    line.quantity = quantity;
    line.unitPrice = price;
    line.taxAmount = tax;
    // The guard prevents a division by zero on a line worth nothing. A negative or NaN value fails
    // the comparison as well and gets rate 0, so invalid lines can still be built for the refusal
    // cases.
    line.taxRate = quantity * price > 0 ? tax / (quantity * price) * 100 : 0;
    line.discount = discount;
    line.lineTotal = quantity * price + tax - discount;
    return line;
}

// The pool's numbers for invoices as the server formats them.
void invoiceNumbers(PurchaseShop &shop)
{
    // Counting starts at 1 and the format pads to five digits, so the first invoice reads
    // PI-00001.
    shop.server.demoTenant().nextNumbers[u"purchase_invoice"_qs] = 1;
    shop.server.demoTenant().numberFormats[u"purchase_invoice"_qs] = u"PI-{n:05d}"_qs;
}

// Takes the first row directly, so the id must belong to a stored invoice.
SqlRow storedInvoice(PurchaseShop &shop, const QString &id)
{
    return await(shop.db.rawSelect(u"SELECT * FROM purchase_invoices WHERE id = ?"_qs, {id})).at(0);
}

} // namespace

TEST(PurchaseInvoiceDirect, storesTheLinesDiscountsAndQueuesTheStoreRequest)
{
    PurchaseShop shop;
    shop.defaultAccounts();
    invoiceNumbers(shop);
    const QString supplier = shop.supplier(17);
    const QString tea = shop.product(19, u"Tea"_qs);
    const QString soap = shop.product(21, u"Soap"_qs);
    const QString mint = shop.variant(soap, 11);
    // Starting from non-zero stock tells an increase apart from an overwrite.
    shop.setStock("products", tea, 1);
    shop.setStock("product_variants", mint, 3);
    PurchaseInvoiceLineItem cartons = directLine(tea, 2, 10, 3, 1);
    // One unit of this line holds 12 base units: the invoice line keeps quantity 2 while the stock
    // rises by 24.
    cartons.conversionFactor = 12;
    PurchaseInvoiceLineItem bars = directLine(soap, 1, 5);
    // With a variant set, the stock belongs to the variant's row, which goes from 3 to 4.
    bars.variantId = mint;

    const QString id = await(shop.invoices.createDirectInvoice({cartons, bars}, supplier, u"rush"_qs, u"bank"_qs, 40));

    const SqlRow invoice = storedInvoice(shop, id);
    EXPECT_EQ(invoice.text(u"invoice_number"), u"PI-00001"_qs);
    EXPECT_EQ(invoice.text(u"supplier_id"), supplier);
    EXPECT_EQ(invoice.text(u"status"), u"approved"_qs);
    EXPECT_EQ(invoice.text(u"source_type"), u"direct"_qs);
    EXPECT_EQ(invoice.text(u"return_status"), u"none"_qs);
    EXPECT_EQ(invoice.integer(u"invoice_date"), PurchaseShop::march7.toUnixSeconds());
    // The subtotal is 2 × 10 + 1 × 5 = 25. Tax 3 and discount 1 bring the total to 27, and the 40
    // offered as payment is cut down to that.
    EXPECT_DOUBLE_EQ(invoice.real(u"subtotal"), 25);
    EXPECT_DOUBLE_EQ(invoice.real(u"tax_amount"), 3);
    // The Part stored a discount of 0 and a total of subtotal + tax (28), above what is owed.
    EXPECT_DOUBLE_EQ(invoice.real(u"discount"), 1);
    EXPECT_DOUBLE_EQ(invoice.real(u"total"), 27);
    EXPECT_DOUBLE_EQ(invoice.real(u"paid_amount"), 27) << "clamped to the total";
    EXPECT_EQ(invoice.text(u"notes"), u"rush"_qs);
    EXPECT_EQ(invoice.integer(u"synced"), 0);
    // Rows come back in the order they were inserted, so index 0 is the tea line and index 1 the
    // soap line.
    const SqlRows lines = await(shop.db.rawSelect(
        u"SELECT * FROM purchase_invoice_items WHERE purchase_invoice_id = ? ORDER BY rowid"_qs, {id}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text(u"product_id"), tea);
    EXPECT_TRUE(isNull(lines[0].value(u"variant_id")));
    EXPECT_DOUBLE_EQ(lines[0].real(u"quantity"), 2) << "in the line's own unit";
    EXPECT_DOUBLE_EQ(lines[0].real(u"tax_rate"), 15);
    EXPECT_DOUBLE_EQ(lines[0].real(u"discount"), 1);
    EXPECT_DOUBLE_EQ(lines[0].real(u"total"), 22);
    EXPECT_EQ(lines[1].text(u"variant_id"), mint);
    EXPECT_DOUBLE_EQ(lines[1].real(u"total"), 5);

    EXPECT_DOUBLE_EQ(shop.stockOf("products", tea), 1 + 2 * 12) << "in base units";
    EXPECT_DOUBLE_EQ(shop.stockOf("product_variants", mint), 3 + 1);
    // The audit names the invoice that used the number. A single entry also shows that no second
    // number was taken.
    EXPECT_EQ(texts(shop.db, u"SELECT used_by FROM number_pool_audit WHERE entity = 'purchase_invoice'"_qs),
              QStringList{id});

    const std::vector<SyncQueueData> queued = queuedChanges(shop.scope);
    // One request is enough here: there is no order to report as received, as there is when
    // invoicing a purchase order.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].endpoint, u"/purchase/invoice/store"_qs);
    EXPECT_EQ(queued[0].entityType, u"purchase_invoice"_qs);
    EXPECT_EQ(queued[0].entityId, id);
    EXPECT_EQ(queued[0].operation, u"create"_qs);
    EXPECT_EQ(queued[0].priority, 1);
    // Products, variant and supplier go out under their server ids, the invoice under its local
    // one. A line's discount has no key of its own and shows only in line_total (22 for the first
    // line), and variant_id appears just where the line has a variant.
    const json items = json::array({
        json{{"product_id", 19},
             {"quantity", 2.0},
             {"unit_price", 10.0},
             {"tax_rate", 15.0},
             {"tax_amount", 3.0},
             {"line_total", 22.0}},
        json{{"product_id", 21},
             {"variant_id", 11},
             {"quantity", 1.0},
             {"unit_price", 5.0},
             {"tax_rate", 0.0},
             {"tax_amount", 0.0},
             {"line_total", 5.0}},
    });
    // The payloads are compared as text, so number types matter: 2.0 and 2 print differently.
    // ordered_json keeps keys as inserted, which makes their order part of the check.
    const json expected{{"local_id", id.toStdString()}, {"supplier_id", 17}, {"items", items},
                        {"status", "approved"},         {"notes", "rush"},   {"paid_amount", 27.0},
                        {"payment_method", "bank"}};
    EXPECT_EQ(queued[0].payload.toStdString(), expected.dump()) << "key order too";
}

// Every case invoices the same line, worth 2 × 10 + 3 - 1 = 22, so only the payment, the notes and
// the supplier vary.
TEST(PurchaseInvoiceDirect, thePaidAmountIsClampedToTheTotalLessDiscountAndEmptyNotesAreLeftOut)
{
    const struct
    {
        const char *name;
        // NaN fails every ordered comparison, so whether a clamp catches it depends on how it is
        // written. Here it has to count as nothing paid, like a negative amount.
        double paid;
        std::optional<QString> notes;
        bool supplierKnown;
        double stored;
    } cases[] = {
        {"a negative amount and empty notes", -1, u""_qs, true, 0},
        {"not a number, no notes", std::nan(""), std::nullopt, true, 0},
        {"part of it", 10, u"first half"_qs, true, 10},
        {"more than the 22 owed after the discount", 25, std::nullopt, true, 22},
        {"a supplier only on the device", 22, std::nullopt, false, 22},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseShop shop;
        shop.defaultAccounts();
        // Without a server id the supplier exists only under its local id, which the payload then
        // has to carry.
        const QString supplier = shop.supplier(c.supplierKnown ? std::optional<qint64>(17) : std::nullopt);
        const QString id = await(shop.invoices.createDirectInvoice({directLine(shop.product(19), 2, 10, 3, 1)},
                                                                   supplier, c.notes, u"cash"_qs, c.paid));
        const SqlRow invoice = storedInvoice(shop, id);
        EXPECT_DOUBLE_EQ(invoice.real(u"paid_amount"), c.stored);
        // Empty text counts as no notes: the column is null and the payload has no such key.
        const bool hasNotes = c.notes && !c.notes->isEmpty();
        EXPECT_EQ(isNull(invoice.value(u"notes")), !hasNotes);
        const json payload = json::parse(queuedChanges(shop.scope).at(0).payload.toStdString());
        EXPECT_EQ(payload.contains("notes"), hasNotes);
        // value() gives null for an absent key, so a stored 0 is expected to send no amount at
        // all, while 10 and 22 are sent as they are stored.
        EXPECT_EQ(payload.value("paid_amount", json()), c.stored > 0 ? json(c.stored) : json());
        // The type changes with the case: the number 17 for a supplier the server knows, the local
        // id as a string otherwise.
        EXPECT_EQ(payload["supplier_id"], c.supplierKnown ? json(17) : json(supplier.toStdString()));
        EXPECT_EQ(payload["payment_method"], "cash");
    }
}

TEST(PurchaseInvoiceDirect, anEmptyPoolOfflineWritesNothing)
{
    PurchaseShop shop;
    shop.defaultAccounts();
    // No numbers were put on the device beforehand, and with the server out of reach none can be
    // fetched, so taking a number has to fail.
    shop.serverUnreachable();
    const QString tea = shop.product(19);
    shop.setStock("products", tea, 4);

    EXPECT_EQ(refusalOf(shop.invoices.createDirectInvoice({directLine(tea, 2, 10)}, shop.supplier(17), std::nullopt,
                                                          u"cash"_qs, 5)),
              u"NumberPoolEmptyException(purchase_invoice): no active pool on device. Connect to the internet to "
              "refill the number pool before creating new purchase_invoice records."_qs);
    // The line would have raised the stock to 6. It stays at 4 because the number comes first.
    EXPECT_DOUBLE_EQ(shop.stockOf("products", tea), 4);
    EXPECT_EQ(count(shop.db, u"purchase_invoices"_qs), 0);
    EXPECT_EQ(count(shop.db, u"purchase_invoice_items"_qs), 0);
    EXPECT_TRUE(queuedChanges(shop.scope).empty());
}

TEST(PurchaseInvoiceDirect, aRefusedInvoiceTakesNoNumberAndWritesNothing)
{
    // An id that no stored row has. The refusal quotes it, so it is fixed before the cases are
    // built.
    const QString gone = PurchaseShop::newId();
    const struct Case
    {
        const char *name;
        // 0: a valid line; 1: no lines; 2: quantity 0; 3: quantity NaN; 4: negative price;
        // 5: a product gone; 6: a variant gone.
        int lines;
        bool inventory;
        bool payable;
        QString refusal;
    } cases[] = {
        {"no lines", 1, true, true, u"PurchaseInvoiceException: Invoice must have at least one item"_qs},
        {"a line of quantity 0 among valid ones", 2, true, true, u"PurchaseInvoiceException: Quantity must be > 0"_qs},
        {"a quantity typed as letters", 3, true, true, u"PurchaseInvoiceException: Quantity must be > 0"_qs},
        {"a negative price", 4, true, true, u"PurchaseInvoiceException: Unit price cannot be negative"_qs},
        {"no inventory account", 0, false, true,
         u"PurchaseInvoiceException: Default inventory account not found. Configure account defaults first."_qs},
        {"no payable account", 0, true, false,
         u"PurchaseInvoiceException: Default accounts payable account not found. Configure account defaults "
         "first."_qs},
        {"a product gone", 5, true, true, u"PurchaseInvoiceException: Product not found: "_qs + gone},
        {"a variant gone", 6, true, true, u"PurchaseInvoiceException: Product not found: "_qs + gone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseShop shop;
        shop.defaultAccounts(c.inventory, c.payable);
        const QString tea = shop.product(19);
        shop.setStock("products", tea, 4);
        // A valid line stands first, so a bad line after it has to be found before the good one
        // has raised the stock.
        std::vector<PurchaseInvoiceLineItem> lines{directLine(tea, 2, 10)};
        if (c.lines == 1)
            lines.clear();
        if (c.lines == 2)
            lines.push_back(directLine(tea, 0, 10));
        // NaN <= 0 is false, so a check written that way would let this line through. The expected
        // refusal is the same as for quantity 0.
        if (c.lines == 3)
            lines.push_back(directLine(tea, std::nan(""), 10));
        // One hundredth below zero is already enough for a refusal.
        if (c.lines == 4)
            lines.push_back(directLine(tea, 1, -0.01));
        if (c.lines == 5)
            lines.push_back(directLine(gone, 1, 10));
        // The product exists and only the variant is missing. The refusal still says "Product not
        // found", but with the variant's id.
        if (c.lines == 6) {
            lines.push_back(directLine(tea, 1, 10));
            lines.back().variantId = gone;
        }
        EXPECT_EQ(refusalOf(shop.invoices.createDirectInvoice(lines, shop.supplier(17), std::nullopt, u"cash"_qs, 0)),
                  c.refusal);
        EXPECT_DOUBLE_EQ(shop.stockOf("products", tea), 4);
        EXPECT_EQ(count(shop.db, u"purchase_invoices"_qs), 0);
        EXPECT_EQ(count(shop.db, u"purchase_invoice_items"_qs), 0);
        // A used number leaves an audit row, so an empty table shows that the checks come before
        // the numbering.
        EXPECT_EQ(count(shop.db, u"number_pool_audit"_qs), 0) << "no number spent";
        EXPECT_TRUE(queuedChanges(shop.scope).empty());
    }
}

// The Part raised the stock in a transaction of its own before the rows and the queue: a failure
// after it left the goods counted and nothing sent.
TEST(PurchaseInvoiceWrites, aQueueThatCannotBeWrittenUndoesTheStockOnBothRoads)
{
    PurchaseShop shop;
    shop.defaultAccounts();
    const QString tea = shop.product(19);
    shop.setStock("products", tea, 4);
    const QString supplier = shop.supplier(17);
    const QString order = shop.storedOrder(supplier, {{tea, 3}}, u"approved"_qs, 31);
    // Put in place after the setup, so that it meets only the queue inserts of the two creations
    // below.
    refuseQueueInserts(shop.scope);

    EXPECT_TRUE(refusalOf(shop.invoices.createFromPurchaseOrder(order, 0)).contains(u"queue refused"));
    // The order's 3 would have made it 7. Stock, status and invoiced quantity must all return to
    // where they were, or the order would look invoiced with no request to tell the server.
    EXPECT_DOUBLE_EQ(shop.stockOf("products", tea), 4);
    EXPECT_EQ(shop.order(order).status, u"approved"_qs);
    EXPECT_DOUBLE_EQ(shop.storedLines(order).at(0).qtyInvoiced, 0);

    // Runs on the same shop, so the first failure must also have left the database fit for another
    // write.
    EXPECT_TRUE(
        refusalOf(shop.invoices.createDirectInvoice({directLine(tea, 2, 10)}, supplier, std::nullopt, u"cash"_qs, 0))
            .contains(u"queue refused"));
    EXPECT_DOUBLE_EQ(shop.stockOf("products", tea), 4);
    // Counted once at the end, which covers both attempts.
    EXPECT_EQ(count(shop.db, u"purchase_invoices"_qs), 0);
    EXPECT_EQ(count(shop.db, u"purchase_invoice_items"_qs), 0);
}
