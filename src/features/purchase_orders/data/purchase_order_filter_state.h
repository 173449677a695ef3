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

// Which purchase orders the purchase order list shows and in which order; immutable, changed
// through copyWith. Its JSON text (toJson) is the saved-filter JSON of the screen key
// "purchase_orders": eighteen keys in a fixed order, so one state always gives one text.
class PurchaseOrdersFilterState
{
public:
    // One optional entry per field; a given entry replaces the field. clearStatus and
    // clearInvoiceStatus make those two null even when a value is given in the same call.
    struct Changes
    {
        std::optional<TextFilter> poNumber{};
        std::optional<QString> status{};
        std::optional<QString> invoiceStatus{};
        std::optional<DateRange> dateRange{};
        std::optional<DateRange> expectedDateRange{};
        std::optional<QStringList> supplierIds{};
        std::optional<TextFilter> supplierName{};
        std::optional<QStringList> productIds{};
        std::optional<TextFilter> productName{};
        std::optional<QStringList> categoryIds{};
        std::optional<QStringList> brandIds{};
        std::optional<QStringList> unitIds{};
        std::optional<AmountRange> amountRange{};
        std::optional<TernaryFlag> syncFlag{};
        std::optional<AmountSort> sort{};
        bool clearStatus = false;
        bool clearInvoiceStatus = false;
    };

    PurchaseOrdersFilterState() = default;
    static const PurchaseOrdersFilterState &empty();

    PurchaseOrdersFilterState copyWith(const Changes &changes) const;

    const TextFilter &poNumber() const { return m_poNumber; }
    const std::optional<QString> &status() const { return m_status; }
    const std::optional<QString> &invoiceStatus() const { return m_invoiceStatus; }
    const DateRange &dateRange() const { return m_dateRange; }
    const DateRange &expectedDateRange() const { return m_expectedDateRange; }
    const QStringList &supplierIds() const { return m_supplierIds; }
    const TextFilter &supplierName() const { return m_supplierName; }
    const QStringList &productIds() const { return m_productIds; }
    const TextFilter &productName() const { return m_productName; }
    const QStringList &categoryIds() const { return m_categoryIds; }
    const QStringList &brandIds() const { return m_brandIds; }
    const QStringList &unitIds() const { return m_unitIds; }
    const AmountRange &amountRange() const { return m_amountRange; }
    TernaryFlag syncFlag() const { return m_syncFlag; }
    AmountSort sort() const { return m_sort; }

    bool isEmpty() const { return activeCount() == 0; }
    // The groups set, 0 to 10: PO number, status, invoice status, order date, expected date,
    // supplier, products, amount, sort, sync.
    int activeCount() const;
    bool productIsEmpty() const;
    bool supplierIsEmpty() const;

    nlohmann::ordered_json toMap() const;
    QString toJson() const;
    // Stored text is never trusted: malformed JSON, a non-object, a key of the wrong kind or a
    // date beyond what an instant can hold gives the empty state.
    static PurchaseOrdersFilterState fromJson(const QString &text);
    // Throws FilterJsonError (or a JSON type error) where fromJson falls back whole.
    static PurchaseOrdersFilterState fromMap(const nlohmann::ordered_json &map);

private:
    static const FilterCodec<PurchaseOrdersFilterState> &codec();

    TextFilter m_poNumber;
    std::optional<QString> m_status;
    std::optional<QString> m_invoiceStatus;
    DateRange m_dateRange;
    DateRange m_expectedDateRange;
    QStringList m_supplierIds;
    TextFilter m_supplierName;
    QStringList m_productIds;
    TextFilter m_productName;
    QStringList m_categoryIds;
    QStringList m_brandIds;
    QStringList m_unitIds;
    AmountRange m_amountRange;
    TernaryFlag m_syncFlag = TernaryFlag::any;
    AmountSort m_sort = AmountSort::none;
};
