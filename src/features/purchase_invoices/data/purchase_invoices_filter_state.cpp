/*
 * Implements the invoice filter's state around one static codec table, which ties each JSON key to
 * a field and to a counting group. Saving, loading, counting and the emptiness checks all go
 * through that table, while copyWith lists the fields by hand. A new field therefore needs a table
 * entry, an entry in Changes and a line in copyWith; without the table entry it would be neither
 * saved nor counted.
 */
#include "features/purchase_invoices/data/purchase_invoices_filter_state.h"

#include "shared/filters/filter_change.h"
#include "shared/filters/filter_codec.h"

using nlohmann::ordered_json;

// The groups activeCount counts, each once however many of its fields are set.
namespace PurchaseInvoiceFilterGroups {
// Unscoped, so the names convert to the plain numbers the codec is given. The counted groups run
// from 0 to 6, which is where the upper limit of 7 for activeCount comes from.
enum : int {
    statusGroup,
    dateGroup,
    supplierGroup,
    productGroup,
    invoiceNumberGroup,
    sortGroup,
    amountGroup,
    // The sheet's own product order restricts nothing.
    neverCounted = -1,
};
} // namespace PurchaseInvoiceFilterGroups

// Nineteen entries make the twenty-four keys, because the date range and the four amount ranges
// take two keys each. Moving an entry changes the saved text of every state. With the old price
// keys, a preset holding product_price_min 10 and product_sell_max 50 reads as a selling price of
// 10 to 50.
const FilterCodec<PurchaseInvoicesFilterState> &PurchaseInvoicesFilterState::codec()
{
    using Codec = FilterCodec<PurchaseInvoicesFilterState>;
    using S = PurchaseInvoicesFilterState;
    using namespace PurchaseInvoiceFilterGroups;
    // A preset naming a date no instant can hold is not a filter at all.
    constexpr auto strict = DateRange::OutOfRange::failsRead;
    // Older presets kept the selling-price bounds under another name; a bound the new key does
    // not give is read from the old one.
    constexpr Codec::LegacyKeys oldPriceKeys{"product_price_min", "product_price_max", true};
    // The keys of the saved-filter JSON, in the order they are written.
    static const Codec table({
        Codec::nullableText("status", &S::m_status, statusGroup),
        Codec::date("date_from", "date_to", &S::m_dateRange, dateGroup, strict),
        Codec::ids("supplier_ids", &S::m_supplierIds, supplierGroup, "supplier_id"),
        Codec::text("supplier_name", &S::m_supplierName, supplierGroup),
        Codec::ids("product_ids", &S::m_productIds, productGroup, "product_id"),
        Codec::text("product_name", &S::m_productName, productGroup),
        Codec::amount("product_sell_min", "product_sell_max", &S::m_productSellingPrice, productGroup, oldPriceKeys),
        Codec::amount("product_buy_min", "product_buy_max", &S::m_productPurchasePrice, productGroup),
        Codec::ids("category_ids", &S::m_categoryIds, productGroup),
        Codec::ids("brand_ids", &S::m_brandIds, productGroup),
        Codec::ids("unit_ids", &S::m_unitIds, productGroup),
        Codec::enumeration("has_variants", &S::m_hasVariantsFlag, productGroup),
        Codec::enumeration("has_expiry", &S::m_hasExpiryFlag, productGroup),
        Codec::enumeration("stock_flag", &S::m_stockFlag, productGroup),
        Codec::amount("qty_min", "qty_max", &S::m_productQuantityRange, productGroup),
        Codec::enumeration("product_sort", &S::m_productPickSort, neverCounted),
        Codec::text("invoice_number", &S::m_invoiceNumber, invoiceNumberGroup),
        Codec::enumeration("sort", &S::m_sort, sortGroup),
        Codec::amount("amount_min", "amount_max", &S::m_amountRange, amountGroup),
    });
    return table;
}

// Handed out by reference to one static object, so the reference stays valid for callers that keep
// it.
const PurchaseInvoicesFilterState &PurchaseInvoicesFilterState::empty()
{
    static const PurchaseInvoicesFilterState state;
    return state;
}

PurchaseInvoicesFilterState PurchaseInvoicesFilterState::copyWith(const Changes &changes) const
{
    PurchaseInvoicesFilterState next = *this;
    // An absent entry means "leave as it is", so it must not be assigned: that would erase the
    // current status. This is also why removing a status needs its own switch, clearStatus.
    if (changes.status)
        next.m_status = changes.status;
    FilterChange::take(next.m_dateRange, changes.dateRange);
    FilterChange::take(next.m_supplierIds, changes.supplierIds);
    FilterChange::take(next.m_supplierName, changes.supplierName);
    FilterChange::take(next.m_productIds, changes.productIds);
    FilterChange::take(next.m_productName, changes.productName);
    FilterChange::take(next.m_productSellingPrice, changes.productSellingPrice);
    FilterChange::take(next.m_productPurchasePrice, changes.productPurchasePrice);
    FilterChange::take(next.m_categoryIds, changes.categoryIds);
    FilterChange::take(next.m_brandIds, changes.brandIds);
    FilterChange::take(next.m_unitIds, changes.unitIds);
    FilterChange::take(next.m_hasVariantsFlag, changes.hasVariantsFlag);
    FilterChange::take(next.m_hasExpiryFlag, changes.hasExpiryFlag);
    FilterChange::take(next.m_stockFlag, changes.stockFlag);
    FilterChange::take(next.m_productQuantityRange, changes.productQuantityRange);
    FilterChange::take(next.m_productPickSort, changes.productPickSort);
    FilterChange::take(next.m_invoiceNumber, changes.invoiceNumber);
    FilterChange::take(next.m_sort, changes.sort);
    FilterChange::take(next.m_amountRange, changes.amountRange);
    // Has to follow the assignment of the status above; the other way round, a status given in the
    // same call would survive the clearing.
    if (changes.clearStatus)
        next.m_status.reset();
    return next;
}

// A picked category, a minimum purchase price and a sort by amount give 2, as the first two share
// the product group. A state that differs only in its product list order gives 0 and so passes as
// empty, though toJson still writes that order.
int PurchaseInvoicesFilterState::activeCount() const
{
    return codec().activeCount(*this);
}

// Goes by the group given in the codec table, so a field added there under productGroup is covered
// without a change here.
bool PurchaseInvoicesFilterState::productIsEmpty() const
{
    return !codec().groupIsSet(*this, PurchaseInvoiceFilterGroups::productGroup);
}

bool PurchaseInvoicesFilterState::supplierIsEmpty() const
{
    return !codec().groupIsSet(*this, PurchaseInvoiceFilterGroups::supplierGroup);
}

// ordered_json keeps keys in the order they were inserted, where the library's default json type
// would sort them by name.
ordered_json PurchaseInvoicesFilterState::toMap() const
{
    return codec().toMap(*this);
}

QString PurchaseInvoicesFilterState::toJson() const
{
    return codec().toJson(*this);
}

// The fallback is for the whole text: a valid status stored beside a date out of range is dropped
// with it, so no partly restored filter results.
PurchaseInvoicesFilterState PurchaseInvoicesFilterState::fromJson(const QString &text)
{
    return codec().fromJson(text);
}

// For callers that need to tell a broken preset from an empty one; they must be ready to catch.
PurchaseInvoicesFilterState PurchaseInvoicesFilterState::fromMap(const ordered_json &map)
{
    return codec().fromMap(map);
}
