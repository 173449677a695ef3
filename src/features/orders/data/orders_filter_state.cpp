#include "features/orders/data/orders_filter_state.h"

#include "shared/filters/filter_change.h"
#include "shared/filters/filter_json.h"

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {
// The keys of the saved-filter JSON, in the order they are written.
constexpr const char *kOrderNumber = "order_number";
constexpr const char *kStatus = "status";
constexpr const char *kDateFrom = "date_from";
constexpr const char *kDateTo = "date_to";
constexpr const char *kCustomerIds = "customer_ids";
constexpr const char *kCustomerName = "customer_name";
constexpr const char *kProductIds = "product_ids";
constexpr const char *kProductName = "product_name";
constexpr const char *kCategoryIds = "category_ids";
constexpr const char *kBrandIds = "brand_ids";
constexpr const char *kUnitIds = "unit_ids";
constexpr const char *kPaymentMethods = "payment_methods";
constexpr const char *kSources = "sources";
constexpr const char *kReturnStatus = "return_status";
constexpr const char *kSyncFlag = "sync_flag";
constexpr const char *kCouponFlag = "coupon_flag";
constexpr const char *kAmountMin = "amount_min";
constexpr const char *kAmountMax = "amount_max";
constexpr const char *kSort = "sort";
} // namespace

const OrdersFilterState &OrdersFilterState::empty()
{
    static const OrdersFilterState state;
    return state;
}

OrdersFilterState OrdersFilterState::copyWith(const Changes &changes) const
{
    OrdersFilterState next = *this;
    FilterChange::take(next.m_orderNumber, changes.orderNumber);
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
    if (changes.clearStatus)
        next.m_status.reset();
    if (changes.clearReturnStatus)
        next.m_returnStatus.reset();
    return next;
}

bool OrdersFilterState::productIsEmpty() const
{
    return m_productIds.isEmpty() && !m_productName.isActive() && m_categoryIds.isEmpty() && m_brandIds.isEmpty() &&
           m_unitIds.isEmpty();
}

bool OrdersFilterState::customerIsEmpty() const
{
    return m_customerIds.isEmpty() && !m_customerName.isActive();
}

int OrdersFilterState::activeCount() const
{
    const bool groups[] = {
        m_orderNumber.isActive(),
        m_status.has_value(),
        m_dateRange.isActive(),
        !customerIsEmpty(),
        !productIsEmpty(),
        !m_paymentMethods.isEmpty(),
        !m_sources.isEmpty(),
        m_returnStatus.has_value(),
        isActive(m_syncFlag),
        isActive(m_couponFlag),
        m_amountRange.isActive(),
        isActive(m_sort),
    };
    int count = 0;
    for (bool set : groups)
        count += set ? 1 : 0;
    return count;
}

ordered_json OrdersFilterState::toMap() const
{
    ordered_json map = ordered_json::object();
    map[kOrderNumber] = m_orderNumber.toMap();
    map[kStatus] = FilterJson::optionalTextToJson(m_status);
    m_dateRange.writeTo(map, kDateFrom, kDateTo);
    map[kCustomerIds] = FilterJson::idsToJson(m_customerIds);
    map[kCustomerName] = m_customerName.toMap();
    map[kProductIds] = FilterJson::idsToJson(m_productIds);
    map[kProductName] = m_productName.toMap();
    map[kCategoryIds] = FilterJson::idsToJson(m_categoryIds);
    map[kBrandIds] = FilterJson::idsToJson(m_brandIds);
    map[kUnitIds] = FilterJson::idsToJson(m_unitIds);
    map[kPaymentMethods] = FilterJson::idsToJson(m_paymentMethods);
    map[kSources] = FilterJson::idsToJson(m_sources);
    map[kReturnStatus] = FilterJson::optionalTextToJson(m_returnStatus);
    map[kSyncFlag] = FilterEnum::name(m_syncFlag);
    map[kCouponFlag] = FilterEnum::name(m_couponFlag);
    m_amountRange.writeTo(map, kAmountMin, kAmountMax);
    map[kSort] = FilterEnum::name(m_sort);
    return map;
}

QString OrdersFilterState::toJson() const
{
    return FilterJson::dump(toMap());
}

OrdersFilterState OrdersFilterState::fromJson(const QString &text)
{
    OrdersFilterState state;
    // A stored filter that cannot be read in full is no filter at all: the defaults stay.
    if (!FilterJson::read(text, [&state](const ordered_json &map) { state = fromMap(map); }))
        return empty();
    return state;
}

OrdersFilterState OrdersFilterState::fromMap(const ordered_json &map)
{
    const auto field = [&map](const char *key) -> const ordered_json & { return FilterJson::field(map, key); };
    OrdersFilterState s;
    s.m_orderNumber = TextFilter::fromMap(field(kOrderNumber));
    s.m_status = FilterJson::optionalTextFromJson(field(kStatus));
    s.m_dateRange = DateRange::readFrom(map, kDateFrom, kDateTo);
    s.m_customerIds = FilterJson::idsFromJson(field(kCustomerIds));
    s.m_customerName = TextFilter::fromMap(field(kCustomerName));
    s.m_productIds = FilterJson::idsFromJson(field(kProductIds));
    s.m_productName = TextFilter::fromMap(field(kProductName));
    s.m_categoryIds = FilterJson::idsFromJson(field(kCategoryIds));
    s.m_brandIds = FilterJson::idsFromJson(field(kBrandIds));
    s.m_unitIds = FilterJson::idsFromJson(field(kUnitIds));
    s.m_paymentMethods = FilterJson::idsFromJson(field(kPaymentMethods));
    s.m_sources = FilterJson::idsFromJson(field(kSources));
    s.m_returnStatus = FilterJson::optionalTextFromJson(field(kReturnStatus));
    s.m_syncFlag = FilterEnum::fromJson<TernaryFlag>(field(kSyncFlag));
    s.m_couponFlag = FilterEnum::fromJson<TernaryFlag>(field(kCouponFlag));
    s.m_amountRange = AmountRange::readFrom(map, kAmountMin, kAmountMax);
    s.m_sort = FilterEnum::fromJson<AmountSort>(field(kSort));
    return s;
}
