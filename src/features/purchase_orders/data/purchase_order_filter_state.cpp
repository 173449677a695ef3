/*
 * Ties the fields of the purchase order filter to their JSON keys and to the groups they count in,
 * through one table that codec() holds. Saving, loading, counting and the two group checks hand
 * the state to that table and so work from the same entries. copyWith stands apart and goes field
 * by field: a new field needs both an entry in the table and a line there, or it is lost on saving
 * or on change.
 */
#include "features/purchase_orders/data/purchase_order_filter_state.h"

#include "shared/filters/filter_change.h"
#include "shared/filters/filter_codec.h"

using nlohmann::ordered_json;

// The groups activeCount counts, each once however many of its fields are set.
namespace PurchaseOrderFilterGroups {
// Unscoped, so the names convert to plain int group numbers without a cast.
enum : int {
    poNumberGroup,
    statusGroup,
    invoiceStatusGroup,
    dateGroup,
    expectedDateGroup,
    supplierGroup,
    productGroup,
    amountGroup,
    syncGroup,
    sortGroup,
};
} // namespace PurchaseOrderFilterGroups

// Built on the first call and shared by later ones; a local static is initialised once even when
// threads arrive together. Being a member lets it take pointers to the private fields.
const FilterCodec<PurchaseOrdersFilterState> &PurchaseOrdersFilterState::codec()
{
    using Codec = FilterCodec<PurchaseOrdersFilterState>;
    using S = PurchaseOrdersFilterState;
    using namespace PurchaseOrderFilterGroups;
    // A preset naming a date no instant can hold is not a filter at all.
    constexpr auto strict = DateRange::OutOfRange::failsRead;
    // The keys of the saved-filter JSON, in the order they are written.
    static const Codec table({
        Codec::text("po_number", &S::m_poNumber, poNumberGroup),
        Codec::nullableText("status", &S::m_status, statusGroup),
        Codec::nullableText("invoice_status", &S::m_invoiceStatus, invoiceStatusGroup),
        Codec::date("date_from", "date_to", &S::m_dateRange, dateGroup, strict),
        Codec::date("exp_date_from", "exp_date_to", &S::m_expectedDateRange, expectedDateGroup, strict),
        Codec::ids("supplier_ids", &S::m_supplierIds, supplierGroup),
        Codec::text("supplier_name", &S::m_supplierName, supplierGroup),
        Codec::ids("product_ids", &S::m_productIds, productGroup),
        Codec::text("product_name", &S::m_productName, productGroup),
        Codec::ids("category_ids", &S::m_categoryIds, productGroup),
        Codec::ids("brand_ids", &S::m_brandIds, productGroup),
        Codec::ids("unit_ids", &S::m_unitIds, productGroup),
        Codec::amount("amount_min", "amount_max", &S::m_amountRange, amountGroup),
        Codec::enumeration("sync_flag", &S::m_syncFlag, syncGroup),
        Codec::enumeration("sort", &S::m_sort, sortGroup),
    });
    return table;
}

const PurchaseOrdersFilterState &PurchaseOrdersFilterState::empty()
{
    // One constant instance serves every call, so the reference stays valid after the call
    // returns.
    static const PurchaseOrdersFilterState state;
    return state;
}

PurchaseOrdersFilterState PurchaseOrdersFilterState::copyWith(const Changes &changes) const
{
    PurchaseOrdersFilterState next = *this;
    FilterChange::take(next.m_poNumber, changes.poNumber);
    // An absent entry means keep, so an entry can give a new text but cannot ask for null; that is
    // what clearStatus and clearInvoiceStatus are for.
    if (changes.status)
        next.m_status = changes.status;
    if (changes.invoiceStatus)
        next.m_invoiceStatus = changes.invoiceStatus;
    FilterChange::take(next.m_dateRange, changes.dateRange);
    FilterChange::take(next.m_expectedDateRange, changes.expectedDateRange);
    FilterChange::take(next.m_supplierIds, changes.supplierIds);
    FilterChange::take(next.m_supplierName, changes.supplierName);
    FilterChange::take(next.m_productIds, changes.productIds);
    FilterChange::take(next.m_productName, changes.productName);
    FilterChange::take(next.m_categoryIds, changes.categoryIds);
    FilterChange::take(next.m_brandIds, changes.brandIds);
    FilterChange::take(next.m_unitIds, changes.unitIds);
    FilterChange::take(next.m_amountRange, changes.amountRange);
    FilterChange::take(next.m_syncFlag, changes.syncFlag);
    FilterChange::take(next.m_sort, changes.sort);
    // Runs after the values are taken, so clearing wins: a status given together with clearStatus
    // ends as null.
    if (changes.clearStatus)
        next.m_status.reset();
    if (changes.clearInvoiceStatus)
        next.m_invoiceStatus.reset();
    return next;
}

// Picked suppliers and a supplier name share a group and count 1; an amount range added to them
// makes 2.
int PurchaseOrdersFilterState::activeCount() const
{
    return codec().activeCount(*this);
}

// One field of the group is enough to make this false: a picked brand, say, with no product
// chosen.
bool PurchaseOrdersFilterState::productIsEmpty() const
{
    return !codec().groupIsSet(*this, PurchaseOrderFilterGroups::productGroup);
}

bool PurchaseOrdersFilterState::supplierIsEmpty() const
{
    return !codec().groupIsSet(*this, PurchaseOrderFilterGroups::supplierGroup);
}

ordered_json PurchaseOrdersFilterState::toMap() const
{
    return codec().toMap(*this);
}

QString PurchaseOrdersFilterState::toJson() const
{
    return codec().toJson(*this);
}

PurchaseOrdersFilterState PurchaseOrdersFilterState::fromJson(const QString &text)
{
    return codec().fromJson(text);
}

PurchaseOrdersFilterState PurchaseOrdersFilterState::fromMap(const ordered_json &map)
{
    return codec().fromMap(map);
}
