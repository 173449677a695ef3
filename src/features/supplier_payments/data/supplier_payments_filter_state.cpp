/*
 * Copies, compares and serialises the state of the supplier payments filter. One static codec
 * table ties JSON keys to members and groups; counting, the supplier test and the conversions to
 * and from JSON all go through it. copyWith lists the members by hand, so a new field needs a row
 * in the table and a line there.
 */
#include "features/supplier_payments/data/supplier_payments_filter_state.h"

#include "shared/filters/filter_change.h"
#include "shared/filters/filter_codec.h"

using nlohmann::ordered_json;

namespace SupplierPaymentFilterGroups {
// Two table rows share supplierGroup, so picked ids and a typed name are tested as one.
enum : int { numberGroup, dateGroup, supplierGroup, methodGroup, linkGroup, syncGroup, amountGroup, sortGroup };
} // namespace SupplierPaymentFilterGroups

// A member function, so it may point at private members. The key texts are the saved form: after
// renaming one, filters saved before would no longer match it.
const FilterCodec<SupplierPaymentsFilterState> &SupplierPaymentsFilterState::codec()
{
    using Codec = FilterCodec<SupplierPaymentsFilterState>;
    using S = SupplierPaymentsFilterState;
    using namespace SupplierPaymentFilterGroups;
    static const Codec table({
        Codec::text("number", &S::m_number, numberGroup),
        Codec::date("date_from", "date_to", &S::m_dateRange, dateGroup),
        Codec::ids("supplier_ids", &S::m_supplierIds, supplierGroup),
        Codec::text("supplier_name", &S::m_supplierName, supplierGroup),
        Codec::ids("methods", &S::m_paymentMethods, methodGroup),
        Codec::enumeration("link_flag", &S::m_linkFlag, linkGroup),
        Codec::enumeration("sync_flag", &S::m_syncFlag, syncGroup),
        Codec::amount("amount_min", "amount_max", &S::m_amountRange, amountGroup),
        Codec::enumeration("sort", &S::m_sort, sortGroup),
    });
    return table;
}

// One shared default state; the reference stays valid while the program runs.
const SupplierPaymentsFilterState &SupplierPaymentsFilterState::empty()
{
    static const SupplierPaymentsFilterState state;
    return state;
}

SupplierPaymentsFilterState SupplierPaymentsFilterState::copyWith(const Changes &changes) const
{
    // Changes go into a copy, so holders of the current state see no difference.
    SupplierPaymentsFilterState next = *this;
    FilterChange::take(next.m_number, changes.number);
    FilterChange::take(next.m_dateRange, changes.dateRange);
    FilterChange::take(next.m_supplierIds, changes.supplierIds);
    FilterChange::take(next.m_supplierName, changes.supplierName);
    FilterChange::take(next.m_paymentMethods, changes.paymentMethods);
    FilterChange::take(next.m_linkFlag, changes.linkFlag);
    FilterChange::take(next.m_syncFlag, changes.syncFlag);
    FilterChange::take(next.m_amountRange, changes.amountRange);
    FilterChange::take(next.m_sort, changes.sort);
    return next;
}

int SupplierPaymentsFilterState::activeCount() const
{
    return codec().activeCount(*this);
}

// False as soon as either the ids or the name is set.
bool SupplierPaymentsFilterState::supplierIsEmpty() const
{
    return !codec().groupIsSet(*this, SupplierPaymentFilterGroups::supplierGroup);
}

ordered_json SupplierPaymentsFilterState::toMap() const
{
    return codec().toMap(*this);
}

QString SupplierPaymentsFilterState::toJson() const
{
    return codec().toJson(*this);
}

// Reads with the same table that toJson writes with, so both sides share their keys.
SupplierPaymentsFilterState SupplierPaymentsFilterState::fromJson(const QString &text)
{
    return codec().fromJson(text);
}

SupplierPaymentsFilterState SupplierPaymentsFilterState::fromMap(const ordered_json &map)
{
    return codec().fromMap(map);
}
