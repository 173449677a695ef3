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

// Which orders the order list shows and in which order; immutable, changed through copyWith.
// Its JSON text (toJson) is the saved-filter JSON of the screen key "orders": nineteen keys in a
// fixed order, so the same state always gives the same text and fromJson(toJson()) gives it back.
class OrdersFilterState
{
public:
    // One optional entry per field; a given entry replaces the field. clearStatus and
    // clearReturnStatus make those two null even when a value is given in the same call. Every
    // entry has its default, so designated initializers may name only the ones they change.
    struct Changes
    {
        std::optional<TextFilter> orderNumber{};
        std::optional<QString> status{};
        std::optional<DateRange> dateRange{};
        std::optional<QStringList> customerIds{};
        std::optional<TextFilter> customerName{};
        std::optional<QStringList> productIds{};
        std::optional<TextFilter> productName{};
        std::optional<QStringList> categoryIds{};
        std::optional<QStringList> brandIds{};
        std::optional<QStringList> unitIds{};
        std::optional<QStringList> paymentMethods{};
        std::optional<QStringList> sources{};
        std::optional<QString> returnStatus{};
        std::optional<TernaryFlag> syncFlag{};
        std::optional<TernaryFlag> couponFlag{};
        std::optional<AmountRange> amountRange{};
        std::optional<AmountSort> sort{};
        bool clearStatus = false;
        bool clearReturnStatus = false;
    };

    // The empty state: every field at its empty value.
    OrdersFilterState() = default;
    static const OrdersFilterState &empty();

    OrdersFilterState copyWith(const Changes &changes) const;

    const TextFilter &orderNumber() const { return m_orderNumber; }
    const std::optional<QString> &status() const { return m_status; }
    const DateRange &dateRange() const { return m_dateRange; }
    const QStringList &customerIds() const { return m_customerIds; }
    const TextFilter &customerName() const { return m_customerName; }
    const QStringList &productIds() const { return m_productIds; }
    const TextFilter &productName() const { return m_productName; }
    const QStringList &categoryIds() const { return m_categoryIds; }
    const QStringList &brandIds() const { return m_brandIds; }
    const QStringList &unitIds() const { return m_unitIds; }
    const QStringList &paymentMethods() const { return m_paymentMethods; }
    const QStringList &sources() const { return m_sources; }
    const std::optional<QString> &returnStatus() const { return m_returnStatus; }
    TernaryFlag syncFlag() const { return m_syncFlag; }
    TernaryFlag couponFlag() const { return m_couponFlag; }
    const AmountRange &amountRange() const { return m_amountRange; }
    AmountSort sort() const { return m_sort; }

    bool isEmpty() const { return activeCount() == 0; }
    // The groups set, 0 to 12: order number, status, date, customer, product group, payment
    // methods, sources, return status, sync flag, coupon flag, amount, sort.
    int activeCount() const;
    // Whether none of the product group (picked products, product name, categories, brands,
    // units) is set.
    bool productIsEmpty() const;
    bool customerIsEmpty() const;

    nlohmann::ordered_json toMap() const;
    QString toJson() const;
    // Stored text is never trusted: malformed JSON, a non-object or a key of the wrong type gives
    // the empty state; a value only out of range falls back for its key alone.
    static OrdersFilterState fromJson(const QString &text);
    // Throws FilterJsonError (or a JSON type error) on a key of the wrong type.
    static OrdersFilterState fromMap(const nlohmann::ordered_json &map);

private:
    static const FilterCodec<OrdersFilterState> &codec();

    TextFilter m_orderNumber;
    std::optional<QString> m_status;
    DateRange m_dateRange;
    QStringList m_customerIds;
    TextFilter m_customerName;
    QStringList m_productIds;
    TextFilter m_productName;
    QStringList m_categoryIds;
    QStringList m_brandIds;
    QStringList m_unitIds;
    QStringList m_paymentMethods;
    QStringList m_sources;
    std::optional<QString> m_returnStatus;
    TernaryFlag m_syncFlag = TernaryFlag::any;
    TernaryFlag m_couponFlag = TernaryFlag::any;
    AmountRange m_amountRange;
    AmountSort m_sort = AmountSort::none;
};
