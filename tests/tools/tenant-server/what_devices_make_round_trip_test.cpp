/*
 * Makes records through a device's own repositories, syncs them through a loopback server, and
 * compares what the device and a second one then hold. One test runs over a table of kinds, each
 * pairing a way to make a record with the query that shows it; the other runs over a table of
 * fields that are filled, synced and then emptied. Both make everything on one device, sync that
 * device, sync the second, and compare rows as text. All rows of a table share one server and one
 * pair of devices, so names and codes must not clash between rows.
 */
#include "features/accounts/data/account_repository.h"
#include "features/brands/data/brand_repository.h"
#include "features/categories/data/category_repository.h"
#include "features/contacts/data/contact_repository.h"
#include "features/orders/data/refund_repository.h"
#include "features/pos/data/order_service.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/returns/data/return_repository.h"
#include "features/service_items/data/service_item_repository.h"
#include "features/stock/data/opening_inventory_repository.h"
#include "features/stock/data/stock_repository.h"
#include "features/units/data/unit_conversion_repository.h"
#include "features/units/data/unit_repository.h"
#include "features/vouchers/data/voucher_repository.h"
#include "loopback_server.h"
#include "shop_device.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

// What a user makes or changes on one device comes back the same after a push and a pull, on
// that device and on a second one of the shop: every field a screen shows, compared by name
// where the devices' local ids differ.

namespace {

using json = nlohmann::ordered_json;

// Every row of the query on the device, each column as text ("null" for NULL).
std::vector<std::map<std::string, std::string>> rowsOn(ShopDevice &device, const QString &sql, const QString &key)
{
    // The columns go into a map by name, so two of the same name would fall into one; the queries
    // give joined names an alias for that reason.
    std::vector<std::map<std::string, std::string>> out;
    // The key is the one value bound, so a query passed here has to have exactly one placeholder.
    for (const SqlRow &row : await(device.db().rawSelect(sql, {key}))) {
        std::map<std::string, std::string> fields;
        const QStringList &names = row.columns().names();
        // NULL and the empty text come out differently. The test of emptied fields depends on
        // that, as it expects NULL on the devices.
        for (int i = 0; i < names.size(); ++i)
            fields[names[i].toStdString()] =
                isNull(row.at(i)) ? std::string("null") : sqlValueText(row.at(i)).toStdString();
        out.push_back(std::move(fields));
    }
    return out;
}

// A full cycle, and the reports it started, done.
void syncNow(ShopDevice &device)
{
    device.cycle();
    // Waits for the engine and the reports both. Without this a second device could pull while the
    // first one's work was still on its way. The assertion leaves just this helper when it fails;
    // the test that called it goes on.
    ASSERT_TRUE(waitUntil([&] { return device.engine->reportsInFlight() == 0 && !device.engine->isBusy(); }));
}

// The map lists the columns by name, so equal rows give equal text, such as "{active=1 name=X }".
// The rows keep the query's order, which is why the queries that can give several rows sort by
// something other than an id. No rows give an empty text.
std::string shown(const std::vector<std::map<std::string, std::string>> &rows)
{
    std::string out;
    for (const auto &row : rows) {
        out += "{";
        for (const auto &[k, v] : row)
            out += k + "=" + v + " ";
        out += "}\n";
    }
    return out;
}

// What the screens show of each kind, found by a text unique to the record made; references by
// the names they show.
const QString productSeen =
    u"SELECT p.name, p.name_ar, p.code, p.selling_price, p.purchase_price, p.quantity, p.tax, p.discount, "
    "p.discount_type, p.reorder_level, date(p.expiry_date, 'unixepoch', 'localtime') AS expiry, "
    "p.expiry_alert_days, p.active, p.product_type = 'service' AS service, p.has_variants, c.name AS category, b.name "
    "AS brand, "
    "u.name AS unit FROM products p LEFT JOIN categories c ON c.id = p.category_id "
    "LEFT JOIN brands b ON b.id = p.brand_id LEFT JOIN units u ON u.id = p.unit_id WHERE p.name = ?"_qs;
// An inner join to the product: a variant that arrived without its product gives no row at all and
// fails the comparison.
const QString variantSeen =
    u"SELECT v.name, v.name_ar, v.code, v.barcode, v.selling_price, v.purchase_price, v.quantity, v.tax, "
    "v.discount, v.reorder_level, v.active, p.name AS product FROM product_variants v "
    "JOIN products p ON p.id = v.product_id WHERE v.name = ?"_qs;
// The name a pulled contact shows is read by another rule (its "name_en" and "name_ar"), checked
// where that rule is.
const QString contactSeen = u"SELECT phone, email, address, is_customer, is_supplier, is_employee, tax_number, "
                            "balance FROM contacts WHERE email = ?"_qs;
// The parent is shown by its code, since its local id differs between devices. The left join keeps
// an account without a parent in the result, with a null there.
const QString accountSeen =
    u"SELECT a.code, a.name, a.name_ar, a.type, a.nature, a.is_parent, a.default_for, a.sub_type, a.reconcile, "
    "a.deprecated, a.opening_balance, a.current_balance, a.active, p.code AS parent FROM accounts a "
    "LEFT JOIN accounts p ON p.id = a.parent_id WHERE a.code = ?"_qs;
// One row for each line of the voucher, with the voucher's own columns repeated. The account's
// code comes through a left join, so a line that lost its account still shows, with a null where
// the code was. Sorting by code keeps the order the same on devices whose ids differ.
const QString voucherSeen =
    u"SELECT v.type, v.status, v.description, v.total_amount, "
    "date(v.voucher_date, 'unixepoch', 'localtime') AS day, i.account_name, a.code AS account, i.debit, i.credit, "
    "i.description AS memo FROM vouchers v JOIN voucher_items i ON i.voucher_id = v.id "
    "LEFT JOIN accounts a ON a.id = i.account_id WHERE v.description = ? ORDER BY a.code"_qs;
// The parent is another row of the same table, joined by its local id and shown by name.
const QString categorySeen = u"SELECT c.name, c.name_ar, c.active, p.name AS parent FROM categories c "
                             "LEFT JOIN categories p ON p.id = c.parent_id WHERE c.name = ?"_qs;
const QString brandSeen = u"SELECT name, name_ar, active FROM brands WHERE name = ?"_qs;
const QString unitSeen = u"SELECT name, name_ar, short_name, active FROM units WHERE name = ?"_qs;
// A return by its notes, line by line; its party and its products by name. Its number is left
// out: the server numbers the documents, and the device's number stands only until the server's
// comes.
const QString salesReturnSeen =
    u"SELECT r.status, date(r.return_date, 'unixepoch', 'localtime') AS day, r.total_amount, "
    "r.tax_amount, r.reason, r.notes, r.refund_method, c.name AS customer, i.product_name, i.quantity, i.unit_price, "
    "i.purchase_price, i.tax, i.discount, i.total, p.name AS product FROM sales_returns r "
    "JOIN sales_return_items i ON i.sales_return_id = r.id LEFT JOIN contacts c ON c.id = r.contact_id "
    "LEFT JOIN products p ON p.id = i.product_id WHERE r.notes = ? ORDER BY i.product_name"_qs;
// Like the sales return, but without the refund method and the purchase price of a line.
const QString purchaseReturnSeen =
    u"SELECT r.status, date(r.return_date, 'unixepoch', 'localtime') AS day, r.total_amount, "
    "r.tax_amount, r.reason, r.notes, c.name AS supplier, i.product_name, i.quantity, i.unit_price, i.tax, "
    "i.discount, i.total, p.name AS product FROM purchase_returns r "
    "JOIN purchase_return_items i ON i.purchase_return_id = r.id LEFT JOIN contacts c ON c.id = r.contact_id "
    "LEFT JOIN products p ON p.id = i.product_id WHERE r.notes = ? ORDER BY i.product_name"_qs;
// A sale by the product it sold (one made for it), with the stock the sale left. A refund of it is
// seen the same way: the refund order itself stays on the device that made it (the server lists
// no refunds), the sale it refunds and the stock it gave back are what every device shows.
const QString orderSeen =
    u"SELECT o.order_amount, o.total_tax, o.total_discount, o.order_status, o.return_status, o.payment_method, "
    "o.paid_amount, c.name AS customer, i.product_name, i.quantity, i.price, i.purchase_price, i.tax, i.discount, "
    "p.name AS product, p.quantity AS stock FROM order_items i JOIN orders o ON o.id = i.order_id "
    "LEFT JOIN contacts c ON c.id = o.customer_id LEFT JOIN products p ON p.id = i.product_id "
    "WHERE i.product_name = ? AND coalesce(o.customer_id, '') NOT LIKE 'refund:%' ORDER BY o.order_amount"_qs;
// Just the name and the quantity: adjustments and opening quantities are judged by the stock they
// leave on the product.
const QString stockSeen = u"SELECT name, quantity FROM products WHERE name = ?"_qs;
// Both units are inner joins, so a conversion shows up only when the device has both of its units.
// The key is the name of the unit converted from.
const QString conversionSeen =
    u"SELECT f.name AS from_unit, t.name AS to_unit, u.conversion_factor FROM unit_conversions u "
    "JOIN units f ON f.id = u.from_unit_id JOIN units t ON t.id = u.to_unit_id WHERE f.name = ?"_qs;

struct Kind
{
    const char *what;
    // Run with the key that make returned: first on the maker right after making, then on both
    // devices after the syncs.
    QString seen;
    // Makes the record on the device (and may sync between steps); returns the key seen finds it by.
    std::function<QString(ShopDevice &)> make;
};

// Fills the fields with values other than empty or zero, so one lost on the way shows up in the
// comparison.
NewProduct aProduct(const QString &name, const QString &code)
{
    NewProduct p;
    p.name = name;
    p.nameAr = u"منتج تجربة"_qs;
    p.code = code;
    p.sellingPrice = 12.5;
    p.purchasePrice = 7.25;
    p.quantity = 30;
    p.tax = 15;
    p.discount = 1;
    p.reorderLevel = 4;
    // Midnight in local time, as the query turns the stored seconds back into a local date: both
    // ends have to use the same zone for the day to read 2027-06-30.
    p.expiryDate = DateTime::fromUnixSeconds(QDateTime(QDate(2027, 6, 30), QTime(0, 0)).toSecsSinceEpoch());
    p.expiryAlertDays = 10;
    return p;
}

// Gives an asset account with an opening balance of 250 unless the caller changes it afterwards;
// the expense account and the parent accounts below are made that way.
AccountFields anAccount(const QString &code, const QString &name, std::optional<QString> parent)
{
    AccountFields f;
    f.code = code;
    f.name = name;
    f.nameAr = u"حساب تجربة"_qs;
    f.type = u"asset"_qs;
    f.nature = u"debit"_qs;
    f.parentId = std::move(parent);
    f.openingBalance = 250;
    return f;
}

// A product the server knows, made for one kind's record; returns its local id.
QString aKnownProduct(ShopDevice &d, const QString &name, const QString &code)
{
    const QString id = await(d.service<ProductRepository>().create(aProduct(name, code)));
    // The sync happens while the record is still being made, so whatever is built on the product
    // goes out in a later cycle than the product itself.
    syncNow(d);
    return id;
}

QString aContact(ShopDevice &d, const QString &name, bool supplier, int n)
{
    ContactFields c;
    c.name = name;
    // The number is padded to two digits, so 3 gives 0555000003. The contact is not synced here; a
    // caller that needs the server to know it has to sync by itself.
    c.phone = u"05550000%1"_qs.arg(n, 2, 10, QLatin1Char('0'));
    c.isCustomer = !supplier;
    c.isSupplier = supplier;
    return await(d.service<ContactRepository>().create(c));
}

ReturnItemInput aReturnLine(const QString &productId, const QString &name, double quantity)
{
    // Price, tax and discount are the same for any quantity. No line total is set, though the
    // queries read one: it is left to what createReturn stores.
    ReturnItemInput line;
    line.productId = productId;
    line.productName = name;
    line.quantity = quantity;
    line.unitPrice = 12.5;
    line.purchasePrice = 7.25;
    line.tax = 1.88;
    line.discount = 0.5;
    return line;
}

// A return of the kind made by hand: n units of a product the server knows, for a customer or
// a supplier made for it; returns its notes.
QString aReturn(ShopDevice &d, ReturnKind kind, const QString &product, const QString &party, int n)
{
    // The number n sets most of what differs between two returns: with 1 the product code ends in
    // 01, the quantity is 2, the reason is "Damaged" and the day is 1 December; with 2 they are
    // 02, 3, "Wrong item" and 2 December. It is used as a day of the month, so it has to be a
    // valid one.
    ReturnDraft draft;
    draft.kind = kind;
    draft.items = {
        aReturnLine(aKnownProduct(d, product, u"62812345679%1"_qs.arg(n, 2, 10, QLatin1Char('0'))), product, n + 1)};
    // Made after the product's sync, so the server does not know this contact yet when the return
    // is created. The next push has to carry both and tie the return to the right party.
    draft.contactId = aContact(d, party, kind == ReturnKind::purchase, n);
    draft.notes = u"Round trip return of "_qs + product;
    draft.reason = n == 1 ? u"Damaged"_qs : u"Wrong item"_qs;
    draft.returnDate = DateTime::fromUnixSeconds(QDateTime(QDate(2026, 12, n), QTime(10, 0)).toSecsSinceEpoch());
    await(d.service<ReturnRepository>().createReturn(draft));
    // The return queries search by notes, so this text has to be unique among the returns.
    return *draft.notes;
}

// A sale of the product rung up on the till, paid in cash; returns the order's local id.
QString aSale(ShopDevice &d, const QString &productId, const QString &name, double quantity,
              std::optional<QString> customer = {})
{
    CartItem line;
    line.productId = productId;
    line.productName = name;
    line.price = 12.5;
    line.purchasePrice = 7.25;
    line.quantity = quantity;
    line.taxRate = 15;
    // The quantity aProduct gives, so the cart's limit agrees with the stock of the product being
    // sold.
    line.maxStock = 30;
    CartState cart;
    cart.items = {line};
    OrderSelections chosen;
    chosen.customerId = std::move(customer);
    // The amount handed over is the cart's own grand total, so it follows the quantity and the tax
    // without being worked out here. Without a customer the order's selection is left unset.
    return await(d.service<OrderService>().placeOrder(cart, cart.grandTotal(), chosen));
}

// The rows are made one after another on the same device and nothing is removed between them. A
// new row needs names, product codes and account codes that no other row uses, or its query could
// find another row's record.
std::vector<Kind> kinds()
{
    return {
        {"a product", productSeen,
         [](ShopDevice &d) {
             const QString name = u"Round trip cardamom 250g"_qs;
             NewProduct p = aProduct(name, u"6281234567890"_qs);
             // The category, brand and unit come first because the product takes their local ids.
             // None of them is synced before it, so the product goes out pointing at three records
             // the server has yet to learn of.
             p.categoryId = await(d.service<CategoryRepository>().create(u"Round trip spices"_qs));
             p.brandId = await(d.service<BrandRepository>().create(u"Round trip brand"_qs));
             p.unitId = await(d.service<UnitRepository>().create(u"Round trip box"_qs));
             await(d.service<ProductRepository>().create(p));
             return name;
         }},
        {"a product edited by its figures only", productSeen,
         [](ShopDevice &d) {
             const QString name = u"Round trip saffron 1g"_qs;
             const QString id = await(d.service<ProductRepository>().create(aProduct(name, u"6281234567891"_qs)));
             // The product reaches the server before it is edited, so the edit goes out as a
             // change to a known record and not as part of its making.
             syncNow(d);
             // Just these four figures are set. The name, the code and the expiry date are not
             // part of the edit and must still be there after the round trip.
             ProductChanges figures;
             figures.sellingPrice = 14;
             figures.purchasePrice = 8;
             figures.quantity = 25;
             figures.tax = 15;
             await(d.service<ProductRepository>().update(id, figures));
             return name;
         }},
        {"a variant", variantSeen,
         [](ShopDevice &d) {
             // Not synced before the variant is made, so the product and its variant are both new
             // to the server in the next push.
             const QString product =
                 await(d.service<ProductRepository>().create(aProduct(u"Round trip oud"_qs, u"6281234567892"_qs)));
             VariantFields v;
             v.name = u"Round trip oud 12ml"_qs;
             v.nameAr = u"عود ١٢ مل"_qs;
             v.code = u"OUD-12"_qs;
             v.barcode = u"6280000000012"_qs;
             v.sellingPrice = 90;
             v.purchasePrice = 40;
             v.quantity = 6;
             v.tax = 15;
             v.reorderLevel = 2;
             await(d.service<ProductVariantRepository>().create(product, v));
             return v.name;
         }},
        {"an account under a parent", accountSeen,
         [](ShopDevice &d) {
             AccountRepository &accounts = d.service<AccountRepository>();
             AccountFields parent = anAccount(u"1190"_qs, u"Round trip deposits"_qs, std::nullopt);
             parent.isParent = true;
             // Puts back to zero the 250 that anAccount gives, so the parent has no opening
             // balance of its own.
             parent.openingBalance = 0;
             // The child needs the parent's local id. Neither is synced in between, so the link
             // has to be carried over while both are new.
             const QString parentId = await(accounts.create(parent));
             await(accounts.create(anAccount(u"1191"_qs, u"Round trip deposit at the mall"_qs, parentId)));
             return u"1191"_qs;
         }},
        {"a journal voucher", voucherSeen,
         [](ShopDevice &d) {
             AccountRepository &accounts = d.service<AccountRepository>();
             const QString a = await(accounts.create(anAccount(u"1195"_qs, u"Round trip till"_qs, std::nullopt)));
             AccountFields expense = anAccount(u"5195"_qs, u"Round trip cleaning"_qs, std::nullopt);
             expense.type = u"expense"_qs;
             const QString b = await(accounts.create(expense));
             // The server knows both accounts before a voucher names them.
             syncNow(d);
             const QString description = u"Round trip cleaning paid from the till"_qs;
             // The debit of 40 on cleaning and the credit of 40 on the till balance. The expense
             // line is written first, but the query sorts by code, so 1195 is shown before 5195.
             await(d.service<VoucherRepository>().create(description,
                                                         {{b, u"Round trip cleaning"_qs, 40, 0, u"Windows"_qs, {}},
                                                          {a, u"Round trip till"_qs, 0, 40, u"Windows"_qs, {}}},
                                                         u"JV"_qs, DateTime::now()));
             return description;
         }},
        {"a category under a parent", categorySeen,
         [](ShopDevice &d) {
             CategoryRepository &categories = d.service<CategoryRepository>();
             // The parent is created first for its local id; both go out in the same push.
             const QString parent = await(categories.create(u"Round trip perfumes"_qs, u"عطور"_qs));
             await(categories.create(u"Round trip musk"_qs, u"مسك"_qs, parent));
             return u"Round trip musk"_qs;
         }},
        {"a brand", brandSeen,
         [](ShopDevice &d) {
             await(d.service<BrandRepository>().create(u"Round trip Alnakheel"_qs, u"النخيل"_qs));
             return u"Round trip Alnakheel"_qs;
         }},
        {"a unit", unitSeen,
         [](ShopDevice &d) {
             await(d.service<UnitRepository>().create(u"Round trip carton"_qs, u"كرتون"_qs, u"ctn"_qs));
             return u"Round trip carton"_qs;
         }},
        {"a service item", productSeen,
         [](ShopDevice &d) {
             // Seen through the product query, as a service item is kept as a row of products; its
             // "service" column is what tells it from goods.
             ServiceItemFields s;
             s.code = u"SRV-RT"_qs;
             s.name = u"Round trip gift wrapping"_qs;
             s.nameAr = u"تغليف هدايا"_qs;
             s.sellingPrice = 5;
             s.tax = 15;
             await(d.service<ServiceItemRepository>().create(s));
             return s.name;
         }},
        {"a sales return", salesReturnSeen,
         [](ShopDevice &d) {
             return aReturn(d, ReturnKind::sales, u"Round trip returned rose water"_qs,
                            u"Round trip returning customer"_qs, 1);
         }},
        {"a purchase return", purchaseReturnSeen,
         [](ShopDevice &d) {
             return aReturn(d, ReturnKind::purchase, u"Round trip returned amber"_qs, u"Round trip supplier"_qs, 2);
         }},
        {"a sale", orderSeen,
         [](ShopDevice &d) {
             const QString name = u"Round trip sold musk"_qs;
             const QString product = aKnownProduct(d, name, u"6281234567895"_qs);
             const QString customer = aContact(d, u"Round trip buying customer"_qs, false, 3);
             // Needed for the customer: aKnownProduct has already synced the product, but aContact
             // does not sync. After this the server knows both when the sale arrives.
             syncNow(d);
             aSale(d, product, name, 4, customer);
             return name;
         }},
        {"a sale refunded in full", orderSeen,
         [](ShopDevice &d) {
             const QString name = u"Round trip refunded incense"_qs;
             const QString product = aKnownProduct(d, name, u"6281234567896"_qs);
             // Rung up without a customer. The sale query wraps the customer in coalesce because
             // NULL NOT LIKE gives NULL in SQL, and a sale with no customer would otherwise drop
             // out of the result.
             const QString order = aSale(d, product, name, 2);
             // The sale is on the server before its refund is made, so the refund is of an order
             // both sides know.
             syncNow(d);
             RefundItem back;
             back.productId = product;
             back.productName = name;
             back.quantity = 2;
             back.unitPrice = 12.5;
             // The tax of one piece, not of the line: 15 percent of 12.5 is 1.875, from the rate
             // and price aSale uses.
             back.unitTax = 1.875;
             await(d.service<RefundRepository>().processRefund(order, {back}, RefundReason::defective,
                                                               u"Round trip refund"_qs));
             return name;
         }},
        {"a stock adjustment", stockSeen,
         [](ShopDevice &d) {
             const QString name = u"Round trip adjusted henna"_qs;
             StockAdjustment more;
             // Made and synced first, so the adjustment is a change of its own to a product the
             // server already has. Its reason and notes are not compared.
             more.productId = aKnownProduct(d, name, u"6281234567897"_qs);
             more.quantity = 5;
             more.reason = StockAdjustmentReason::correction;
             more.notes = u"Counted again"_qs;
             await(d.service<StockRepository>().adjustStock(more));
             return name;
         }},
        {"an opening quantity", stockSeen,
         [](ShopDevice &d) {
             const QString name = u"Round trip opening bakhoor"_qs;
             const QString product = aKnownProduct(d, name, u"6281234567898"_qs);
             // 42 where the product was made with 30, so an update that got lost would show as the
             // old figure.
             await(d.service<OpeningInventoryRepository>().updateQuantities({{product, 42}}));
             return name;
         }},
        {"a unit conversion", conversionSeen,
         [](ShopDevice &d) {
             UnitRepository &units = d.service<UnitRepository>();
             const QString dozen = await(units.create(u"Round trip dozen"_qs, u"دزينة"_qs, u"dz"_qs));
             const QString piece = await(units.create(u"Round trip piece"_qs, u"حبة"_qs, u"pc"_qs));
             // The conversion points at two units, and both are known to the server before it is
             // made.
             syncNow(d);
             await(d.service<UnitConversionRepository>().create(dozen, piece, 12));
             return u"Round trip dozen"_qs;
         }},
        {"a contact edited", contactSeen,
         [](ShopDevice &d) {
             ContactFields c;
             c.name = u"Round trip customer"_qs;
             c.phone = u"0500000001"_qs;
             c.email = u"customer@example.com"_qs;
             c.address = u"Olaya street"_qs;
             c.isCustomer = true;
             c.taxNumber = u"300000000000003"_qs;
             const QString id = await(d.service<ContactRepository>().create(c));
             syncNow(d);
             // The same fields are sent again with the phone and the supplier flag changed. The
             // e-mail has to stay as it was: the query finds the contact by it.
             c.phone = u"0500000002"_qs;
             c.isSupplier = true;
             await(d.service<ContactRepository>().update(id, c));
             return *c.email;
         }},
    };
}

// A field a user can empty: the record made with it filled, then edited with it emptied.
struct Clearable
{
    const char *what;
    // The table and column on the devices, the server's resource and member.
    QString table;
    // Can differ from the server's member below: a product's code is "code" on the device and
    // "product_code" on the server.
    QString column;
    QString resource;
    const char *member;
    // Makes the record with the field filled; returns its local id.
    std::function<QString(ShopDevice &)> make;
    // The edit that empties the field.
    std::function<void(ShopDevice &, const QString &id)> clear;
};

// Gives the same fields whenever it is called with the same name and number. The edit relies on
// this to rebuild the contact as it was made.
ContactFields aFullContact(const QString &name, int n)
{
    ContactFields c;
    c.name = name;
    c.phone = u"05000000%1"_qs.arg(n, 2, 10, QLatin1Char('0'));
    c.email = u"full%1@example.com"_qs.arg(n);
    c.address = u"Tahlia street %1"_qs.arg(n);
    c.isCustomer = true;
    c.taxNumber = u"3000000000000%1"_qs.arg(n, 2, 10, QLatin1Char('0'));
    return c;
}

// The contact edited as its form gives the edit: every field as it was, one emptied.
Clearable contactField(const char *what, const char *member, std::optional<QString> ContactFields::*field, int n)
{
    // Takes the member's name, so the contacts made for different fields do not share one.
    const QString name = u"Clearing "_qs + QString::fromLatin1(member);
    return {what,
            u"contacts"_qs,
            QString::fromLatin1(member),
            u"contact"_qs,
            member,
            [name, n](ShopDevice &d) { return await(d.service<ContactRepository>().create(aFullContact(name, n))); },
            [name, field, n](ShopDevice &d, const QString &id) {
                // Captured by value, as this runs long after the function that built it has
                // returned. Everything is rebuilt as it was and the one field is unset, so a
                // difference elsewhere would come from the sync and not from the edit.
                ContactFields c = aFullContact(name, n);
                c.*field = std::nullopt;
                await(d.service<ContactRepository>().update(id, c));
            }};
}

// The product edited as its form gives the edit: every field as loaded, one emptied.
Clearable productField(const char *what, const char *column, const char *member, int n,
                       std::function<void(ProductChanges &, const Product &)> empty)
{
    const QString name = u"Clearing "_qs + QString::fromLatin1(column);
    return {what,
            u"products"_qs,
            QString::fromLatin1(column),
            u"product"_qs,
            member,
            [name, n](ShopDevice &d) {
                // The number goes into the code, so products made for different fields do not
                // share one.
                return await(d.service<ProductRepository>().create(aProduct(name, u"62899000000%1"_qs.arg(n))));
            },
            [empty](ShopDevice &d, const QString &id) {
                // Read when the edit is made, after the first sync, so the edit starts from what
                // the device holds by then and not from what it was given at first.
                const Product p = *await(d.service<ProductRepository>().getById(id));
                ProductChanges c;
                c.sellingPrice = p.sellingPrice;
                c.purchasePrice = p.purchasePrice;
                c.quantity = p.quantity;
                c.tax = p.tax;
                c.name = p.name;
                c.nameAr = p.nameAr;
                c.code = p.code;
                c.expiryDate = p.expiryDate;
                // Has to run after the copying above, which would otherwise put the old value
                // back.
                empty(c, p);
                await(d.service<ProductRepository>().update(id, c));
            }};
}

VariantFields aFullVariant(const QString &name, int n)
{
    VariantFields v;
    v.name = name;
    v.nameAr = u"عبوة كاملة"_qs;
    v.code = u"FULL-%1"_qs.arg(n);
    v.barcode = u"628000000000%1"_qs.arg(n);
    v.sellingPrice = 30;
    v.purchasePrice = 18;
    v.quantity = 5;
    v.tax = 15;
    return v;
}

// The variant edited as its sheet gives the edit: every field as it was, one emptied to the
// empty text.
Clearable variantField(const char *what, const char *column, const char *member,
                       std::optional<QString> VariantFields::*field, int n)
{
    // Worded apart from the names productField makes: both have a row for "code" and one for
    // "name_ar".
    const QString name = u"Clearing a variant's "_qs + QString::fromLatin1(column);
    return {what,
            u"product_variants"_qs,
            QString::fromLatin1(column),
            u"product-variant"_qs,
            member,
            [name, n](ShopDevice &d) {
                // A variant needs a product to belong to, so one is made for it first, under its
                // own name and code. Unlike the other repositories here, create gives back the
                // variant itself, and the id is taken from it.
                const QString product = await(
                    d.service<ProductRepository>().create(aProduct(name + u" product"_qs, u"62899100000%1"_qs.arg(n))));
                return await(d.service<ProductVariantRepository>().create(product, aFullVariant(name, n))).id;
            },
            [name, field, n](ShopDevice &d, const QString &id) {
                VariantFields v = aFullVariant(name, n);
                // A present but empty text, not an unset one. The devices are still expected to
                // hold NULL after the round trip.
                v.*field = QString();
                await(d.service<ProductVariantRepository>().update(id, v));
            }};
}

// An account with a parent, a role and a sub type, edited as its form gives the edit: every field
// as it was, one emptied.
AccountFields aPlacedAccount(const QString &code, const std::optional<QString> &parent)
{
    AccountFields f = anAccount(code, u"Clearing account "_qs + code, parent);
    f.defaultFor = u"bank"_qs;
    f.subType = u"asset_bank"_qs;
    return f;
}

Clearable accountField(const char *what, const char *column, std::optional<QString> AccountFields::*field,
                       const QString &code)
{
    return {what,
            u"accounts"_qs,
            QString::fromLatin1(column),
            u"account"_qs,
            column,
            [code](ShopDevice &d) {
                AccountRepository &accounts = d.service<AccountRepository>();
                // The parent's code is the account's with a 0 added: 1181 goes under 11810.
                AccountFields parent = anAccount(code + u"0"_qs, u"Clearing parent "_qs + code, std::nullopt);
                parent.isParent = true;
                const QString parentId = await(accounts.create(parent));
                return await(accounts.create(aPlacedAccount(code, parentId)));
            },
            [code, field](ShopDevice &d, const QString &id) {
                // The parent's local id was known only while the account was being made, so it is
                // read back from the stored account. The edit then keeps the parent, unless the
                // parent is the field being emptied.
                AccountFields f = aPlacedAccount(code, await(d.service<AccountRepository>().getById(id))->parentId);
                f.*field = std::nullopt;
                await(d.service<AccountRepository>().update(id, f));
            }};
}

// The order of the rows counts: the test keeps its local and server ids in lists that run
// alongside this one. The numbers passed need to be unique just among rows of the same kind of
// record.
std::vector<Clearable> clearables()
{
    return {
        contactField("a contact's phone", "phone", &ContactFields::phone, 1),
        contactField("a contact's e-mail", "email", &ContactFields::email, 2),
        contactField("a contact's address", "address", &ContactFields::address, 3),
        contactField("a contact's tax number", "tax_number", &ContactFields::taxNumber, 4),
        productField("a product's expiry date", "expiry_date", "expiry_date", 1,
                     [](ProductChanges &c, const Product &p) {
                         c.expiryDate = std::nullopt;
                         // An unset date alone would look the same as a date the edit does not
                         // mention, as in the edit by figures only. The flag says that it is to be
                         // emptied, and it is set when there was a date to empty.
                         c.clearExpiryDate = p.expiryDate.has_value();
                     }),
        // The form gives an emptied text as the empty text.
        productField("a product's code", "code", "product_code", 2,
                     [](ProductChanges &c, const Product &) { c.code = QString(); }),
        productField("a product's Arabic name", "name_ar", "name_ar", 3,
                     [](ProductChanges &c, const Product &) { c.nameAr = QString(); }),
        productField("a product's expiry alert days", "expiry_alert_days", "expiry_alert_days", 4,
                     [](ProductChanges &c, const Product &p) {
                         c.expiryAlertDays = std::nullopt;
                         // Emptied by flag, like the expiry date. The copied fields do not include
                         // the alert days, so without the flag the edit would say nothing about
                         // them.
                         c.clearExpiryAlertDays = p.expiryAlertDays.has_value();
                     }),
        variantField("a variant's Arabic name", "name_ar", "name_ar", &VariantFields::nameAr, 1),
        variantField("a variant's code", "code", "product_code", &VariantFields::code, 2),
        variantField("a variant's barcode", "barcode", "barcode", &VariantFields::barcode, 3),
        accountField("an account's parent", "parent_id", &AccountFields::parentId, u"1181"_qs),
        accountField("an account's role", "default_for", &AccountFields::defaultFor, u"1182"_qs),
        accountField("an account's sub type", "sub_type", &AccountFields::subType, u"1183"_qs),
        {"an account's Arabic name", u"accounts"_qs, u"name_ar"_qs, u"account"_qs, "name_ar",
         [](ShopDevice &d) {
             // Made without a parent, a role or a sub type, so this row empties a field on an
             // account that has none of the three.
             return await(d.service<AccountRepository>().create(
                 anAccount(u"1197"_qs, u"Clearing an Arabic name"_qs, std::nullopt)));
         },
         [](ShopDevice &d, const QString &id) {
             AccountFields f = anAccount(u"1197"_qs, u"Clearing an Arabic name"_qs, std::nullopt);
             f.nameAr = std::nullopt;
             await(d.service<AccountRepository>().update(id, f));
         }},
    };
}

// The column of the row the server knows by that id, as text ("null" for NULL, "none" without
// such a row).
std::string columnOf(ShopDevice &device, const Clearable &field, const QString &serverId)
{
    // The table and column are put into the text because SQL cannot bind names; the id is bound.
    // The server's id is used since it is the one both devices share.
    const auto rows =
        rowsOn(device, u"SELECT "_qs + field.column + u" AS value FROM "_qs + field.table + u" WHERE server_id = ?"_qs,
               serverId);
    // A missing row has a word of its own, so a record that never arrived cannot pass for one
    // whose field was emptied.
    return rows.empty() ? std::string("none") : rows.front().at("value");
}

} // namespace

TEST(ClearedFieldsRoundTrip, aFieldTheUserEmptiedStaysEmptyOnTheServerAndOnEveryDeviceAfterTheNextPull)
{
    TestScope first;
    LoopbackServer server(first);
    ShopDevice maker(server);
    ShopDevice other(server);
    const std::vector<Clearable> table = clearables();
    std::vector<QString> ids;
    for (const Clearable &field : table)
        ids.push_back(field.make(maker));
    syncNow(maker);
    // Comes after the maker's sync, as the second device can get only what the server already has.
    syncNow(other);
    std::vector<QString> serverIds;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The server's id is on the maker's row only once it has synced, so it is looked up here
        // and not when the record is made.
        const auto known = rowsOn(maker, u"SELECT server_id FROM "_qs + table[i].table + u" WHERE id = ?"_qs, ids[i]);
        serverIds.push_back(QString::fromStdString(known.empty() ? std::string() : known.front().at("server_id")));
        // A field that never reached the second device would read as null from the start, and the
        // last check would then pass without proving anything.
        EXPECT_NE(columnOf(other, table[i], serverIds[i]), "null")
            << table[i].what << ": the second device has the field before it is emptied";
        // Emptied on the maker alone, after both devices have synced the filled record. The server
        // and the second device have to learn of it from the next syncs.
        table[i].clear(maker, ids[i]);
    }

    syncNow(maker);
    // The second cycle starts after the first has sent the edits, so a pull that brought the old
    // value back would show on the maker too. The second device comes last, when the server has
    // everything.
    syncNow(maker);
    syncNow(other);
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].what);
        const std::optional<json> record =
            server.server().pushStore().record(table[i].resource, serverIds[i].toLongLong());
        ASSERT_TRUE(record);
        // A member that is missing reads as null here, so on the server a missing member, a null
        // and an empty text all count as emptied. The devices are held to more: their column has
        // to be NULL.
        const json held = record->value(table[i].member, json());
        EXPECT_TRUE(held.is_null() || held == json("")) << "the server holds " << held.dump();
        EXPECT_EQ(columnOf(maker, table[i], serverIds[i]), "null") << "on the device that emptied it";
        EXPECT_EQ(columnOf(other, table[i], serverIds[i]), "null") << "on a second device";
    }
}

TEST(DeviceRecordsRoundTrip, whatADeviceMakesComesBackTheSameOnItAndOnASecondDevice)
{
    TestScope first;
    LoopbackServer server(first);
    ShopDevice maker(server);
    ShopDevice other(server);
    // Both devices start level with the shop before anything is made, so the later syncs are about
    // the new records.
    syncNow(maker);
    syncNow(other);
    const std::vector<Kind> table = kinds();
    std::vector<std::pair<QString, std::string>> made;
    for (const Kind &kind : table) {
        const QString key = kind.make(maker);
        // Taken on the maker before the closing syncs. This text is what both devices are measured
        // against, so the expected values are not written out anywhere.
        made.emplace_back(key, shown(rowsOn(maker, kind.seen, key)));
        // An empty text means that the query did not find the record. It has to fail here, because
        // three empty results would agree with one another below.
        EXPECT_FALSE(made.back().second.empty()) << kind.what;
    }

    syncNow(maker);
    // Gives the maker a cycle that begins when its records are already sent, so its rows are
    // compared after the server's version has had the chance to replace them.
    syncNow(maker);
    syncNow(other);
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].what);
        // Fails when a pull changed something on the device that had it right; the line after it
        // fails when something was lost on the way to the server or from it.
        EXPECT_EQ(shown(rowsOn(maker, table[i].seen, made[i].first)), made[i].second) << "on the device that made it";
        EXPECT_EQ(shown(rowsOn(other, table[i].seen, made[i].first)), made[i].second) << "on a second device";
    }
}
