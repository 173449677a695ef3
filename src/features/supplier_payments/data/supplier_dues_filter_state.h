#pragma once

#include "shared/filters/amount_range.h"
#include "shared/filters/amount_sort.h"
#include "shared/filters/filter_enum.h"
#include "shared/filters/text_filter.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>

template <class State> class FilterCodec;

// The sign of a supplier's payable balance to keep: owes above 0.01, overpaid below -0.01,
// settled within 0.01 of zero (both edges included).
enum class BalanceStatus { any, owes, overpaid, settled };

template <> struct FilterEnumNames<BalanceStatus>
{
    static constexpr const char *typeName = "BalanceStatus";
    static constexpr std::array<const char *, 4> names = {"any", "owes", "overpaid", "settled"};
};

// Which suppliers the dues list shows and in which order. The dues are already in memory, so the
// state carries its own test (matches); the sort is the dues screen's to apply. Its JSON text is
// the saved-filter JSON of the screen key "supplier_dues": six keys in a fixed order.
class SupplierDuesFilterState
{
public:
    struct Changes
    {
        std::optional<QStringList> supplierIds{};
        std::optional<TextFilter> supplierName{};
        std::optional<BalanceStatus> balanceStatus{};
        std::optional<AmountRange> outstandingRange{};
        std::optional<AmountSort> sort{};
    };

    SupplierDuesFilterState() = default;
    static const SupplierDuesFilterState &empty();

    SupplierDuesFilterState copyWith(const Changes &changes) const;

    const QStringList &supplierIds() const { return m_supplierIds; }
    const TextFilter &supplierName() const { return m_supplierName; }
    BalanceStatus balanceStatus() const { return m_balanceStatus; }
    // Bounds on the signed balance: under a lower bound of 0 no overpaid supplier passes.
    const AmountRange &outstandingRange() const { return m_outstandingRange; }
    AmountSort sort() const { return m_sort; }

    bool isEmpty() const { return activeCount() == 0; }
    // The groups set, 0 to 4: supplier (ids and name together), balance status, range, sort.
    int activeCount() const;

    // Whether one supplier's dues line passes; balance is credit minus debit on the payable
    // account. The sort plays no part.
    bool matches(const QString &supplierId, const QString &supplierName, double balance) const;

    nlohmann::ordered_json toMap() const;
    QString toJson() const;
    // Malformed JSON, a non-object or a key of the wrong kind gives the empty state.
    static SupplierDuesFilterState fromJson(const QString &text);
    static SupplierDuesFilterState fromMap(const nlohmann::ordered_json &map);

private:
    static const FilterCodec<SupplierDuesFilterState> &codec();

    QStringList m_supplierIds;
    TextFilter m_supplierName;
    BalanceStatus m_balanceStatus = BalanceStatus::any;
    AmountRange m_outstandingRange;
    AmountSort m_sort = AmountSort::none;
};
