/*
 * Holds the dues list's filter as a value, tests suppliers already in memory against it and turns
 * it into JSON and back. Counting, writing and reading share one codec table, so they agree on
 * keys and groups. matches works on the fields directly and combines its tests with "and", so a
 * new field must be added there as well as in the table and copyWith.
 */
#include "features/supplier_payments/data/supplier_dues_filter_state.h"

#include "shared/filters/filter_change.h"
#include "shared/filters/filter_codec.h"

#include <cmath>

using nlohmann::ordered_json;

namespace SupplierDuesFilterGroups {
enum : int { supplierGroup, statusGroup, rangeGroup, sortGroup };
} // namespace SupplierDuesFilterGroups

namespace {

// Balances within a cent of zero are settled.
constexpr double settledWithin = 0.01;

// The three statuses do not overlap: 0.01 is settled, 0.02 is owes and -0.02 is overpaid.
bool balanceHasStatus(double balance, BalanceStatus status)
{
    switch (status) {
    case BalanceStatus::any:
        return true;
    case BalanceStatus::owes:
        return balance > settledWithin;
    case BalanceStatus::overpaid:
        return balance < -settledWithin;
    case BalanceStatus::settled:
        return std::abs(balance) <= settledWithin;
    }
    return true;
}

} // namespace

const FilterCodec<SupplierDuesFilterState> &SupplierDuesFilterState::codec()
{
    using Codec = FilterCodec<SupplierDuesFilterState>;
    using S = SupplierDuesFilterState;
    using namespace SupplierDuesFilterGroups;
    // Ids and name share a group, so setting both counts as one active filter.
    static const Codec table({
        Codec::ids("supplier_ids", &S::m_supplierIds, supplierGroup),
        Codec::text("supplier_name", &S::m_supplierName, supplierGroup),
        Codec::enumeration("balance_status", &S::m_balanceStatus, statusGroup),
        Codec::amount("out_min", "out_max", &S::m_outstandingRange, rangeGroup),
        Codec::enumeration("sort", &S::m_sort, sortGroup),
    });
    return table;
}

const SupplierDuesFilterState &SupplierDuesFilterState::empty()
{
    static const SupplierDuesFilterState state;
    return state;
}

SupplierDuesFilterState SupplierDuesFilterState::copyWith(const Changes &changes) const
{
    SupplierDuesFilterState next = *this;
    FilterChange::take(next.m_supplierIds, changes.supplierIds);
    FilterChange::take(next.m_supplierName, changes.supplierName);
    FilterChange::take(next.m_balanceStatus, changes.balanceStatus);
    FilterChange::take(next.m_outstandingRange, changes.outstandingRange);
    FilterChange::take(next.m_sort, changes.sort);
    return next;
}

int SupplierDuesFilterState::activeCount() const
{
    return codec().activeCount(*this);
}

bool SupplierDuesFilterState::matches(const QString &supplierId, const QString &supplierName, double balance) const
{
    // An empty id list means no restriction, not that nothing passes. With ids chosen, the name
    // filter below still has to match too.
    if (!m_supplierIds.isEmpty() && !m_supplierIds.contains(supplierId))
        return false;
    if (!m_supplierName.matches(supplierName))
        return false;
    // Range and status both apply to the signed balance: overpaid together with a lower bound of 0
    // lets nobody through.
    if (!m_outstandingRange.contains(balance))
        return false;
    return balanceHasStatus(balance, m_balanceStatus);
}

ordered_json SupplierDuesFilterState::toMap() const
{
    return codec().toMap(*this);
}

QString SupplierDuesFilterState::toJson() const
{
    return codec().toJson(*this);
}

// Reads by the keys in codec(), so renaming one there cuts off texts saved under the old name.
SupplierDuesFilterState SupplierDuesFilterState::fromJson(const QString &text)
{
    return codec().fromJson(text);
}

SupplierDuesFilterState SupplierDuesFilterState::fromMap(const ordered_json &map)
{
    return codec().fromMap(map);
}
