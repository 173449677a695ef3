/*
 * Implements the order filter as a value whose fields are described by one table. The codec table
 * gives each field its JSON key, member and group; reading and writing JSON, counting active
 * groups and the two emptiness tests all go through it. copyWith lists the fields by hand instead.
 * A new field therefore needs an entry in both places, or it would be missing from saved filters
 * and the count, or could not be changed.
 */
#include "features/orders/data/orders_filter_state.h"

#include "shared/filters/filter_change.h"
#include "shared/filters/filter_codec.h"

using nlohmann::ordered_json;

// The groups activeCount counts, each once however many of its fields are set.
namespace OrdersFilterGroups {
// Values run from 0 to 11 in declaration order. The enum is unscoped so that a name converts to
// int by itself, and the namespace keeps the names from spreading.
enum : int {
    orderNumberGroup,
    statusGroup,
    dateGroup,
    customerGroup,
    productGroup,
    paymentMethodsGroup,
    sourcesGroup,
    returnStatusGroup,
    syncGroup,
    couponGroup,
    amountGroup,
    sortGroup,
};
} // namespace OrdersFilterGroups

// A member function, because the table takes pointers to private fields. The table is built on
// first use and shared by all states. Fields with the same group count together: two customer_ids
// plus a customer_name make one active group.
const FilterCodec<OrdersFilterState> &OrdersFilterState::codec()
{
    using Codec = FilterCodec<OrdersFilterState>;
    using S = OrdersFilterState;
    using namespace OrdersFilterGroups;
    // The keys of the saved-filter JSON, in the order they are written.
    static const Codec table({
        Codec::text("order_number", &S::m_orderNumber, orderNumberGroup),
        Codec::nullableText("status", &S::m_status, statusGroup),
        Codec::date("date_from", "date_to", &S::m_dateRange, dateGroup),
        Codec::ids("customer_ids", &S::m_customerIds, customerGroup),
        Codec::text("customer_name", &S::m_customerName, customerGroup),
        Codec::ids("product_ids", &S::m_productIds, productGroup),
        Codec::text("product_name", &S::m_productName, productGroup),
        Codec::ids("category_ids", &S::m_categoryIds, productGroup),
        Codec::ids("brand_ids", &S::m_brandIds, productGroup),
        Codec::ids("unit_ids", &S::m_unitIds, productGroup),
        Codec::ids("payment_methods", &S::m_paymentMethods, paymentMethodsGroup),
        Codec::ids("sources", &S::m_sources, sourcesGroup),
        Codec::nullableText("return_status", &S::m_returnStatus, returnStatusGroup),
        Codec::enumeration("sync_flag", &S::m_syncFlag, syncGroup),
        Codec::enumeration("coupon_flag", &S::m_couponFlag, couponGroup),
        Codec::amount("amount_min", "amount_max", &S::m_amountRange, amountGroup),
        Codec::enumeration("sort", &S::m_sort, sortGroup),
    });
    return table;
}

const OrdersFilterState &OrdersFilterState::empty()
{
    static const OrdersFilterState state;
    return state;
}

OrdersFilterState OrdersFilterState::copyWith(const Changes &changes) const
{
    OrdersFilterState next = *this;
    FilterChange::take(next.m_orderNumber, changes.orderNumber);
    // The field is itself optional, so an absent entry has to mean unchanged and cannot also mean
    // null; clearStatus exists for that.
    if (changes.status)
        next.m_status = changes.status;
    FilterChange::take(next.m_dateRange, changes.dateRange);
    FilterChange::take(next.m_customerIds, changes.customerIds);
    FilterChange::take(next.m_customerName, changes.customerName);
    FilterChange::take(next.m_productIds, changes.productIds);
    FilterChange::take(next.m_productName, changes.productName);
    FilterChange::take(next.m_categoryIds, changes.categoryIds);
    FilterChange::take(next.m_brandIds, changes.brandIds);
    FilterChange::take(next.m_unitIds, changes.unitIds);
    FilterChange::take(next.m_paymentMethods, changes.paymentMethods);
    FilterChange::take(next.m_sources, changes.sources);
    if (changes.returnStatus)
        next.m_returnStatus = changes.returnStatus;
    FilterChange::take(next.m_syncFlag, changes.syncFlag);
    FilterChange::take(next.m_couponFlag, changes.couponFlag);
    FilterChange::take(next.m_amountRange, changes.amountRange);
    FilterChange::take(next.m_sort, changes.sort);
    // Run after the assignments above; done earlier, a value given in the same call would survive
    // the clear.
    if (changes.clearStatus)
        next.m_status.reset();
    if (changes.clearReturnStatus)
        next.m_returnStatus.reset();
    return next;
}

// Asks about the whole group, so a single brand id already makes this false, with no product
// picked or named.
bool OrdersFilterState::productIsEmpty() const
{
    return !codec().groupIsSet(*this, OrdersFilterGroups::productGroup);
}

bool OrdersFilterState::customerIsEmpty() const
{
    return !codec().groupIsSet(*this, OrdersFilterGroups::customerGroup);
}

int OrdersFilterState::activeCount() const
{
    return codec().activeCount(*this);
}

ordered_json OrdersFilterState::toMap() const
{
    return codec().toMap(*this);
}

QString OrdersFilterState::toJson() const
{
    return codec().toJson(*this);
}

OrdersFilterState OrdersFilterState::fromJson(const QString &text)
{
    return codec().fromJson(text);
}

OrdersFilterState OrdersFilterState::fromMap(const ordered_json &map)
{
    return codec().fromMap(map);
}
