/*
 * Holds one supplier page's filter as a value and tests ledger lines against it. The codec table
 * ties each field to its keys and its group, and counting and writing both go through it, while
 * matches reads the fields directly. A new criterion therefore needs an entry in the table, a line
 * in copyWith and a test in matches.
 */
#include "features/supplier_payments/data/supplier_detail_filter_state.h"

#include "shared/filters/filter_change.h"
#include "shared/filters/filter_codec.h"

using nlohmann::ordered_json;

namespace SupplierDetailFilterGroups {
enum : int { dateGroup, amountGroup, voucherTypeGroup, directionGroup, sortGroup };
} // namespace SupplierDetailFilterGroups

const FilterCodec<SupplierDetailFilterState> &SupplierDetailFilterState::codec()
{
    using Codec = FilterCodec<SupplierDetailFilterState>;
    using S = SupplierDetailFilterState;
    using namespace SupplierDetailFilterGroups;
    // Built on the first call and shared by every state, since its entries hold member pointers
    // and not values.
    static const Codec table({
        Codec::date("date_from", "date_to", &S::m_dateRange, dateGroup),
        Codec::amount("amount_min", "amount_max", &S::m_amountRange, amountGroup),
        Codec::enumeration("voucher_types", &S::m_voucherTypes, voucherTypeGroup),
        Codec::enumeration("direction", &S::m_direction, directionGroup),
        Codec::enumeration("sort", &S::m_sort, sortGroup),
    });
    return table;
}

const SupplierDetailFilterState &SupplierDetailFilterState::empty()
{
    static const SupplierDetailFilterState state;
    return state;
}

// Changes go into a copy; this state stays as it was.
SupplierDetailFilterState SupplierDetailFilterState::copyWith(const Changes &changes) const
{
    SupplierDetailFilterState next = *this;
    FilterChange::take(next.m_dateRange, changes.dateRange);
    FilterChange::take(next.m_amountRange, changes.amountRange);
    FilterChange::take(next.m_voucherTypes, changes.voucherTypes);
    FilterChange::take(next.m_direction, changes.direction);
    FilterChange::take(next.m_sort, changes.sort);
    return next;
}

int SupplierDetailFilterState::activeCount() const
{
    return codec().activeCount(*this);
}

bool SupplierDetailFilterState::matches(const DateTime &voucherDate, const QString &voucherType, double credit,
                                        double debit) const
{
    if (!m_dateRange.contains(voucherDate))
        return false;
    // A line with debit 30 and credit 50 is tested as 30; with debit 0 it is tested as 50.
    if (!m_amountRange.contains(lineAmount(credit, debit)))
        return false;
    if (m_voucherTypes == VoucherTypeFilter::pvOnly && voucherType != u"PV")
        return false;
    if (m_voucherTypes == VoucherTypeFilter::jvOnly && voucherType != u"JV")
        return false;
    // A line with both sides above 0 passes either direction, and one with both at 0 passes
    // neither.
    if (m_direction == TxnDirection::debitsOnly && !(debit > 0))
        return false;
    if (m_direction == TxnDirection::creditsOnly && !(credit > 0))
        return false;
    return true;
}

ordered_json SupplierDetailFilterState::toMap() const
{
    return codec().toMap(*this);
}

QString SupplierDetailFilterState::toJson() const
{
    return codec().toJson(*this);
}
