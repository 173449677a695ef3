#pragma once

#include "shared/filters/amount_range.h"
#include "shared/filters/amount_sort.h"
#include "shared/filters/date_range.h"
#include "shared/filters/ternary_flag.h"
#include "shared/filters/text_filter.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

template <class State> class FilterCodec;

// Which supplier payments the payment list shows and in which order; immutable, changed through
// copyWith. Its JSON text (toJson) is the saved-filter JSON of the screen key
// "supplier_payments": eleven keys in a fixed order, so one state always gives one text.
class SupplierPaymentsFilterState
{
public:
    struct Changes
    {
        std::optional<TextFilter> number{};
        std::optional<DateRange> dateRange{};
        std::optional<QStringList> supplierIds{};
        std::optional<TextFilter> supplierName{};
        std::optional<QStringList> paymentMethods{};
        std::optional<TernaryFlag> linkFlag{};
        std::optional<TernaryFlag> syncFlag{};
        std::optional<AmountRange> amountRange{};
        std::optional<AmountSort> sort{};
    };

    SupplierPaymentsFilterState() = default;
    static const SupplierPaymentsFilterState &empty();

    SupplierPaymentsFilterState copyWith(const Changes &changes) const;

    // On the payment number or the cheque number.
    const TextFilter &number() const { return m_number; }
    const DateRange &dateRange() const { return m_dateRange; }
    const QStringList &supplierIds() const { return m_supplierIds; }
    const TextFilter &supplierName() const { return m_supplierName; }
    // "cash", "bank", "check".
    const QStringList &paymentMethods() const { return m_paymentMethods; }
    // yes: payments against an invoice; no: prepayments.
    TernaryFlag linkFlag() const { return m_linkFlag; }
    TernaryFlag syncFlag() const { return m_syncFlag; }
    const AmountRange &amountRange() const { return m_amountRange; }
    AmountSort sort() const { return m_sort; }

    bool isEmpty() const { return activeCount() == 0; }
    // The groups set, 0 to 8: number, date, supplier (ids and name together), methods, link,
    // sync, amount, sort.
    int activeCount() const;
    bool supplierIsEmpty() const;

    nlohmann::ordered_json toMap() const;
    QString toJson() const;
    // Stored text is never trusted: malformed JSON, a non-object or a key of the wrong kind gives
    // the empty state.
    static SupplierPaymentsFilterState fromJson(const QString &text);
    // Throws FilterJsonError (or a JSON type error) where fromJson falls back whole.
    static SupplierPaymentsFilterState fromMap(const nlohmann::ordered_json &map);

private:
    static const FilterCodec<SupplierPaymentsFilterState> &codec();

    TextFilter m_number;
    DateRange m_dateRange;
    QStringList m_supplierIds;
    TextFilter m_supplierName;
    QStringList m_paymentMethods;
    TernaryFlag m_linkFlag = TernaryFlag::any;
    TernaryFlag m_syncFlag = TernaryFlag::any;
    AmountRange m_amountRange;
    AmountSort m_sort = AmountSort::none;
};
