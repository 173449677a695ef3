#pragma once

#include "shared/filters/amount_range.h"
#include "shared/filters/amount_sort.h"
#include "shared/filters/date_range.h"
#include "shared/filters/filter_enum.h"
#include "shared/filters/stock_flag.h"
#include "shared/filters/ternary_flag.h"
#include "shared/filters/text_filter.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

template <class State> class FilterCodec;

// The order of the products the invoice filter sheet offers: by name, or by how many invoice
// lines carry each, most or fewest first. It orders the sheet's list only, never the invoices.
enum class ProductPickSort { name, mostUsed, leastUsed };

template <> struct FilterEnumNames<ProductPickSort>
{
    static constexpr const char *typeName = "ProductPickSort";
    static constexpr std::array<const char *, 3> names = {"name", "mostUsed", "leastUsed"};
};

// Which purchase invoices the invoice list shows and in which order; immutable, changed through
// copyWith. Its JSON text (toJson) is the saved-filter JSON of the screen key
// "purchase_invoices": twenty-four keys in a fixed order, so one state always gives one text.
class PurchaseInvoicesFilterState
{
public:
    // One optional entry per field; a given entry replaces the field. clearStatus makes the
    // status null even when one is given in the same call.
    struct Changes
    {
        std::optional<QString> status{};
        std::optional<DateRange> dateRange{};
        std::optional<QStringList> supplierIds{};
        std::optional<TextFilter> supplierName{};
        std::optional<QStringList> productIds{};
        std::optional<TextFilter> productName{};
        std::optional<AmountRange> productSellingPrice{};
        std::optional<AmountRange> productPurchasePrice{};
        std::optional<QStringList> categoryIds{};
        std::optional<QStringList> brandIds{};
        std::optional<QStringList> unitIds{};
        std::optional<TernaryFlag> hasVariantsFlag{};
        std::optional<TernaryFlag> hasExpiryFlag{};
        std::optional<StockFlag> stockFlag{};
        std::optional<AmountRange> productQuantityRange{};
        std::optional<ProductPickSort> productPickSort{};
        std::optional<TextFilter> invoiceNumber{};
        std::optional<AmountSort> sort{};
        std::optional<AmountRange> amountRange{};
        bool clearStatus = false;
    };

    PurchaseInvoicesFilterState() = default;
    static const PurchaseInvoicesFilterState &empty();

    PurchaseInvoicesFilterState copyWith(const Changes &changes) const;

    const std::optional<QString> &status() const { return m_status; }
    const DateRange &dateRange() const { return m_dateRange; }
    const QStringList &supplierIds() const { return m_supplierIds; }
    const TextFilter &supplierName() const { return m_supplierName; }
    const QStringList &productIds() const { return m_productIds; }
    const TextFilter &productName() const { return m_productName; }
    const AmountRange &productSellingPrice() const { return m_productSellingPrice; }
    const AmountRange &productPurchasePrice() const { return m_productPurchasePrice; }
    const QStringList &categoryIds() const { return m_categoryIds; }
    const QStringList &brandIds() const { return m_brandIds; }
    const QStringList &unitIds() const { return m_unitIds; }
    TernaryFlag hasVariantsFlag() const { return m_hasVariantsFlag; }
    TernaryFlag hasExpiryFlag() const { return m_hasExpiryFlag; }
    StockFlag stockFlag() const { return m_stockFlag; }
    const AmountRange &productQuantityRange() const { return m_productQuantityRange; }
    ProductPickSort productPickSort() const { return m_productPickSort; }
    const TextFilter &invoiceNumber() const { return m_invoiceNumber; }
    AmountSort sort() const { return m_sort; }
    const AmountRange &amountRange() const { return m_amountRange; }

    bool isEmpty() const { return activeCount() == 0; }
    // The groups set, 0 to 7: status, date, supplier, products, invoice number, sort, amount.
    // The product list's own order and the modes of the text conditions never count.
    int activeCount() const;
    // No product condition: no picked product and none of the product's own conditions.
    bool productIsEmpty() const;
    bool supplierIsEmpty() const;

    nlohmann::ordered_json toMap() const;
    QString toJson() const;
    // Stored text is never trusted: malformed JSON, a non-object, a key of the wrong kind or a
    // date beyond what an instant can hold gives the empty state.
    static PurchaseInvoicesFilterState fromJson(const QString &text);
    // Throws FilterJsonError (or a JSON type error) where fromJson falls back whole.
    static PurchaseInvoicesFilterState fromMap(const nlohmann::ordered_json &map);

private:
    static const FilterCodec<PurchaseInvoicesFilterState> &codec();

    std::optional<QString> m_status;
    DateRange m_dateRange;
    QStringList m_supplierIds;
    TextFilter m_supplierName;
    QStringList m_productIds;
    TextFilter m_productName;
    AmountRange m_productSellingPrice;
    AmountRange m_productPurchasePrice;
    QStringList m_categoryIds;
    QStringList m_brandIds;
    QStringList m_unitIds;
    TernaryFlag m_hasVariantsFlag = TernaryFlag::any;
    TernaryFlag m_hasExpiryFlag = TernaryFlag::any;
    StockFlag m_stockFlag = StockFlag::any;
    AmountRange m_productQuantityRange;
    ProductPickSort m_productPickSort = ProductPickSort::name;
    TextFilter m_invoiceNumber;
    AmountSort m_sort = AmountSort::none;
    AmountRange m_amountRange;
};
