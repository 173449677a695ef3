#pragma once

#include "features/purchase_invoices/data/purchase_invoices_filter_state.h"
#include "shared/filters/ui/filter_pick_item.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>

#include <functional>
#include <vector>

class AppDatabase;
class FilterProductBody;
class FilterRangeBody;
class FilterSingleChoiceBody;
class FilterTernaryToggle;
class VTextController;

// The product section of the purchase invoice filter sheet: the shared product body (name
// condition, pick list, categories, brands, units) with this list's own parts: the pick list's
// order (by name, most or least used on invoice lines), the selling price, purchase price and
// stock quantity ranges, the stock flag, and the variants and expiry flags. Every edit hands the
// sheet a copy of its working copy with that one field changed. The six range fields are filled
// from the working copy when the section opens and are rewritten only when the copy says another
// number than their text (Reset empties them; typing never moves the cursor).
class PurchaseInvoiceProductBody : public QWidget
{
    Q_OBJECT

public:
    using Update = std::function<void(const PurchaseInvoicesFilterState &)>;
    using UsageCounts = QHash<QString, int>;

    PurchaseInvoiceProductBody(AppDatabase &db, PurchaseInvoicesFilterState state, Update update,
                               QWidget *parent = nullptr);
    ~PurchaseInvoiceProductBody() override;

    void setState(const PurchaseInvoicesFilterState &state);

    // The products in the pick list's order: by name code unit by code unit, or by their count of
    // invoice lines, most or least first (a product without lines counts 0).
    static std::vector<FilterPickItem> sorted(std::vector<FilterPickItem> products, ProductPickSort sort,
                                              const UsageCounts &counts);
    // The row's summary: "2 picked · sell ✓ · low stk"; four parts or more as the first two and
    // "+" the rest; All with none. The pick order is not a condition and never shows.
    static QString summary(const PurchaseInvoicesFilterState &state, bool rtl);

    FilterProductBody *productBody() const { return m_base; }
    VTextController *field(int index) const { return m_fields[index]; } // sell, buy, qty; min then max

private:
    void patch(const PurchaseInvoicesFilterState &next);
    void commitRanges();
    void followFields();
    void reorder();
    QCoro::Task<void> readUsage(AppDatabase &db);

    PurchaseInvoicesFilterState m_state;
    Update m_update;
    FilterProductBody *m_base;
    FilterSingleChoiceBody *m_sort = nullptr;
    FilterSingleChoiceBody *m_stock = nullptr;
    FilterTernaryToggle *m_variants = nullptr;
    FilterTernaryToggle *m_expiry = nullptr;
    VTextController *m_fields[6] = {};
    UsageCounts m_counts;
    bool m_following = false;
};
