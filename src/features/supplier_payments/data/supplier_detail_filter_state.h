#pragma once

#include "core/db/date_time.h"
#include "shared/filters/amount_range.h"
#include "shared/filters/amount_sort.h"
#include "shared/filters/date_range.h"
#include "shared/filters/filter_enum.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>

template <class State> class FilterCodec;

// The voucher type of a supplier's ledger lines to keep: payment vouchers ("PV") or journal
// vouchers ("JV").
enum class VoucherTypeFilter { any, pvOnly, jvOnly };

template <> struct FilterEnumNames<VoucherTypeFilter>
{
    static constexpr const char *typeName = "VoucherTypeFilter";
    static constexpr std::array<const char *, 3> names = {"any", "pvOnly", "jvOnly"};
};

// The side of a supplier's ledger lines to keep.
enum class TxnDirection { any, debitsOnly, creditsOnly };

template <> struct FilterEnumNames<TxnDirection>
{
    static constexpr const char *typeName = "TxnDirection";
    static constexpr std::array<const char *, 3> names = {"any", "debitsOnly", "creditsOnly"};
};

// Which of one supplier's ledger lines the supplier's page shows, and in which order (the sort
// is the page's to apply). It lives while the page is open and is never stored, so it is only
// written (toMap), never read back.
class SupplierDetailFilterState
{
public:
    struct Changes
    {
        std::optional<DateRange> dateRange{};
        std::optional<AmountRange> amountRange{};
        std::optional<VoucherTypeFilter> voucherTypes{};
        std::optional<TxnDirection> direction{};
        std::optional<AmountSort> sort{};
    };

    SupplierDetailFilterState() = default;
    static const SupplierDetailFilterState &empty();

    SupplierDetailFilterState copyWith(const Changes &changes) const;

    const DateRange &dateRange() const { return m_dateRange; }
    // On the line's amount: its debit when above 0, else its credit.
    const AmountRange &amountRange() const { return m_amountRange; }
    VoucherTypeFilter voucherTypes() const { return m_voucherTypes; }
    TxnDirection direction() const { return m_direction; }
    AmountSort sort() const { return m_sort; }

    bool isEmpty() const { return activeCount() == 0; }
    // The groups set, 0 to 5: date, amount, sort, direction, voucher type.
    int activeCount() const;

    // Whether one ledger line passes. The sort plays no part.
    bool matches(const DateTime &voucherDate, const QString &voucherType, double credit, double debit) const;
    // The amount the range and the sort look at.
    static double lineAmount(double credit, double debit) { return debit > 0 ? debit : credit; }

    nlohmann::ordered_json toMap() const;
    QString toJson() const;

private:
    static const FilterCodec<SupplierDetailFilterState> &codec();

    DateRange m_dateRange;
    AmountRange m_amountRange;
    VoucherTypeFilter m_voucherTypes = VoucherTypeFilter::any;
    TxnDirection m_direction = TxnDirection::any;
    AmountSort m_sort = AmountSort::none;
};
