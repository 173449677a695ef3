/*
 * Turns a filter state into SQL conditions, scopes and an order, and hands them to one shared
 * ScopedQuery that selects, counts or watches the matching invoices. The query's declaration is
 * fixed; what varies from call to call is the Filter that invoiceFilterOf assembles, so the list
 * and the count for one state apply the same conditions. The scopes invoiceScopesOf returns are
 * paired by position with those purchaseInvoicesQuery declares, so the two must be changed
 * together. The product usage counts stand apart: they read the invoice lines directly and take no
 * state.
 */
#include "features/purchase_invoices/data/purchase_invoices_filter_query.h"

#include "contacts_table.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "products_table.h"

namespace {

// The invoices, their lines and the two tables an invoice is narrowed through, in the order of
// the scopes a filter gives: suppliers first, then products.
const ScopedQuery &purchaseInvoicesQuery()
{
    // Built on the first call and then shared; the language makes the initialisation of a local
    // static thread-safe, so the first call may come from any thread.
    static const ScopedQuery query = [] {
        const TableInfo &invoices = PurchaseInvoicesTable::info();
        const TableInfo &items = PurchaseInvoiceItemsTable::info();
        const TableInfo &contacts = ContactsTable::info();
        const TableInfo &products = ProductsTable::info();
        ScopedQuery::Declaration declaration;
        declaration.table = ScopedQuery::table(invoices);
        // Named here rather than only under the product scope, so the lines count as a table read
        // even when no product condition is set.
        declaration.alsoRead = {ScopedQuery::table(items)};
        // Only suppliers answer a name: a customer of the same name sold the shop nothing.
        declaration.scopes.push_back({
            .table = ScopedQuery::table(contacts),
            .nameColumn = ScopedQuery::column(contacts, "name"),
            .fixedTerms = {ScopedQuery::column(contacts, "is_supplier") + QStringLiteral(" = 1")},
            .rowColumn = ScopedQuery::column(invoices, "supplier_id"),
        });
        // An invoice matches when any of its lines carries one of the products.
        declaration.scopes.push_back({
            .table = ScopedQuery::table(products),
            .nameColumn = ScopedQuery::column(products, "name"),
            .listColumns = {ScopedQuery::column(products, "category_id"), ScopedQuery::column(products, "brand_id"),
                            ScopedQuery::column(products, "unit_id")},
            .lines = ScopedQuery::Lines{ScopedQuery::table(items), ScopedQuery::column(items, "purchase_invoice_id")},
            .lineColumn = ScopedQuery::column(items, "product_id"),
        });
        return ScopedQuery(std::move(declaration));
    }();
    return query;
}

// Invoices of equal total go newest first in both directions: totals 50, 80 and 50 sorted
// ascending give the later 50, the earlier 50, then 80.
QString invoiceOrderBy(AmountSort sort)
{
    // Invoices of one total, and of one creation time, follow their ids, so no invoice shows on
    // two pages or on none.
    switch (sort) {
    case AmountSort::desc:
        return QStringLiteral("total DESC, created_at DESC, id DESC");
    case AmountSort::asc:
        return QStringLiteral("total ASC, created_at DESC, id DESC");
    case AmountSort::none:
        break;
    }
    return QStringLiteral("created_at DESC, id DESC");
}

// Both ends inclusive.
void addInvoiceBounds(ScopedQuery::Conditions &where, const QString &column, const AmountRange &range)
{
    // An end that is not set adds no condition. The test is for presence, not for the number, so a
    // bound of 0 still applies; a range of 10 to 20 adds two conditions, each with its value bound
    // to the placeholder.
    if (const auto &min = range.min())
        where.add(column + QStringLiteral(" >= ?"), *min);
    if (const auto &max = range.max())
        where.add(column + QStringLiteral(" <= ?"), *max);
}

// yes and no are whole SQL conditions without placeholders, so no value is passed along with them.
void addInvoiceFlag(ScopedQuery::Conditions &where, TernaryFlag flag, const QString &yes, const QString &no)
{
    if (flag != TernaryFlag::any)
        where.add(flag == TernaryFlag::yes ? yes : no);
}

// The conditions on a product's own columns; the name and the id lists are the scope's.
ScopedQuery::Conditions invoiceProductConditions(const PurchaseInvoicesFilterState &state)
{
    // Each add below depends on a field being set, so a state without product conditions returns
    // an empty Conditions.
    const TableInfo &products = ProductsTable::info();
    ScopedQuery::Conditions where;
    // Prices and quantity come from the product's own row, not from the invoice line: an old
    // invoice is matched by what the product costs now, not by what was paid then.
    addInvoiceBounds(where, ScopedQuery::column(products, "selling_price"), state.productSellingPrice());
    addInvoiceBounds(where, ScopedQuery::column(products, "purchase_price"), state.productPurchasePrice());
    const QString variants = ScopedQuery::column(products, "has_variants");
    addInvoiceFlag(where, state.hasVariantsFlag(), variants + QStringLiteral(" = 1"),
                   variants + QStringLiteral(" = 0"));
    const QString expiry = ScopedQuery::column(products, "expiry_date");
    // Asks only whether a date is recorded; a date already past counts as having an expiry.
    addInvoiceFlag(where, state.hasExpiryFlag(), expiry + QStringLiteral(" IS NOT NULL"),
                   expiry + QStringLiteral(" IS NULL"));
    // Each product is held against its own reorder level: at a level of 5, a quantity of 5 is low
    // and 6 is high. If either column is NULL the comparison is not true, and the product is
    // neither.
    const QString quantity = ScopedQuery::column(products, "quantity");
    const QString reorder = ScopedQuery::column(products, "reorder_level");
    // At the reorder level is already low.
    if (state.stockFlag() == StockFlag::low)
        where.add(quantity + QStringLiteral(" <= ") + reorder);
    else if (state.stockFlag() == StockFlag::high)
        where.add(quantity + QStringLiteral(" > ") + reorder);
    // Comes on top of the stock flag rather than replacing it.
    addInvoiceBounds(where, quantity, state.productQuantityRange());
    return where;
}

// The category, brand and unit lists must keep the order of listColumns in the declaration. All
// three are string lists, so a swap would still compile and compare ids with the wrong column.
std::vector<ScopedQuery::Scope> invoiceScopesOf(const PurchaseInvoicesFilterState &state)
{
    return {
        {state.supplierIds(), state.supplierName(), {}},
        {state.productIds(),
         state.productName(),
         {state.categoryIds(), state.brandIds(), state.unitIds()},
         invoiceProductConditions(state)},
    };
}

ScopedQuery::Filter invoiceFilterOf(const PurchaseInvoicesFilterState &state)
{
    const TableInfo &invoices = PurchaseInvoicesTable::info();
    ScopedQuery::Filter filter;
    filter.scopes = invoiceScopesOf(state);
    filter.orderBy = invoiceOrderBy(state.sort());
    // A reference into filter, so each condition added below lands in the returned value; a copy
    // here would lose them.
    ScopedQuery::Conditions &where = filter.conditions;
    where.add(ScopedQuery::column(invoices, "deleted_at") + QStringLiteral(" IS NULL"));
    // Tests whether a status is present, so an empty text that is present is still compared.
    if (state.status())
        where.add(ScopedQuery::column(invoices, "status") + QStringLiteral(" = ?"), *state.status());
    // Compared in whole seconds, as the column stores them.
    const QString date = ScopedQuery::column(invoices, "invoice_date");
    // The ends are instants and are not widened to whole days here: an end at midnight takes in
    // that second and nothing later in the day.
    if (const auto &start = state.dateRange().start())
        where.add(date + QStringLiteral(" >= ?"), start->toUnixSeconds());
    if (const auto &end = state.dateRange().end())
        where.add(date + QStringLiteral(" <= ?"), end->toUnixSeconds());
    addInvoiceBounds(where, ScopedQuery::column(invoices, "total"), state.amountRange());
    // The shop's own number or the supplier's; for notContains neither, a missing supplier
    // number containing nothing.
    where.addText(ScopedQuery::TextColumns{{ScopedQuery::column(invoices, "invoice_number"),
                                            ScopedQuery::column(invoices, "supplier_invoice_number")}},
                  state.invoiceNumber());
    return filter;
}

} // namespace

// Scopes alone are enough: the remaining conditions and the order name only the invoices' own
// columns and so bring in no further table.
QStringList PurchaseInvoicesFilterQuery::tablesRead(const PurchaseInvoicesFilterState &state)
{
    return purchaseInvoicesQuery().tablesRead({.scopes = invoiceScopesOf(state)});
}

PurchaseInvoicesFilterQuery::Select PurchaseInvoicesFilterQuery::build(SqlConnection &c,
                                                                       const PurchaseInvoicesFilterState &state)
{
    return purchaseInvoicesQuery().build(c, invoiceFilterOf(state));
}

std::vector<PurchaseInvoice> PurchaseInvoicesFilterQuery::run(SqlConnection &c,
                                                              const PurchaseInvoicesFilterState &state)
{
    // The template argument names the table whose rows become the returned PurchaseInvoice values.
    return purchaseInvoicesQuery().run<PurchaseInvoicesTable>(c, invoiceFilterOf(state));
}

int PurchaseInvoicesFilterQuery::count(SqlConnection &c, const PurchaseInvoicesFilterState &state)
{
    return purchaseInvoicesQuery().count(c, invoiceFilterOf(state));
}

std::unique_ptr<QueryWatch> PurchaseInvoicesFilterQuery::watchMatching(AppDatabase &db,
                                                                       PurchaseInvoicesFilterState state, Rows onRows,
                                                                       Failure onError)
{
    // The filter is derived from the state once, before the watch starts, so a changed state needs
    // a new watch. The caller owns the returned watch.
    return purchaseInvoicesQuery().watchMatching<PurchaseInvoicesTable>(db, invoiceFilterOf(state), std::move(onRows),
                                                                        std::move(onError));
}

std::unique_ptr<QueryWatch> PurchaseInvoicesFilterQuery::watchMatchCount(AppDatabase &db,
                                                                         PurchaseInvoicesFilterState state,
                                                                         Count onCount, Failure onError)
{
    return purchaseInvoicesQuery().watchMatchCount(db, invoiceFilterOf(state), std::move(onCount), std::move(onError));
}

// Counts lines, not invoices or quantities: two lines for product A and one for B give A 2 and B
// 1, even if both A lines sit on one invoice. A product on no line has no entry, so look it up
// with a default of 0.
QHash<QString, int> PurchaseInvoicesFilterQuery::productUsageCounts(SqlConnection &c)
{
    QHash<QString, int> counts;
    c.forEachRow(QStringLiteral("SELECT product_id, COUNT(*) AS usage FROM %1 GROUP BY product_id")
                     .arg(PurchaseInvoiceItemsTable::sqlName()),
                 {}, [&counts](const SqlRow &row) {
                     // GROUP BY gathers the lines without a product id into one group of their
                     // own, which is skipped because it belongs to no product.
                     if (!isNull(row.value(u"product_id")))
                         counts.insert(row.text(u"product_id"), int(row.integer(u"usage")));
                 });
    return counts;
}

QCoro::Task<QHash<QString, int>> PurchaseInvoicesFilterQuery::fetchProductUsageCounts(AppDatabase &db)
{
    // The lambda captures nothing, so the work given to the database holds no reference into this
    // coroutine.
    auto reading = db.run([](SqlConnection &c) { return productUsageCounts(c); });
    co_return co_await reading;
}
