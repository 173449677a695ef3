#pragma once

#include "core/db/date_time.h"
#include "features/purchase_invoices/data/purchase_invoices_filter_state.h"
#include "shared/filters/ui/filter_active_chips.h"

#include <functional>

class AppScope;

// The row of removable chips over the purchase invoice list: one for each criterion of the
// filter that is set, in the filter's order, then "Clear all". Removing a chip hands a copy of the
// filter with only that field emptied to onChanged; the list applies it and sets it back. The
// product pick order is no criterion: a filter with nothing else set shows no row.
class PurchaseInvoicesActiveChips : public FilterActiveChips
{
    Q_OBJECT

public:
    using Clock = std::function<DateTime()>;

    explicit PurchaseInvoicesActiveChips(AppScope &scope, Clock clock = &DateTime::now, QWidget *parent = nullptr);

    void setFilter(const PurchaseInvoicesFilterState &filter);
    const PurchaseInvoicesFilterState &filter() const { return m_filter; }

    std::function<void(PurchaseInvoicesFilterState)> onChanged;

protected:
    std::vector<Chip> currentChips() override;
    void clearAll() override;

private:
    void emitChanged(const PurchaseInvoicesFilterState &next);

    AppScope &m_scope;
    Clock m_clock;
    PurchaseInvoicesFilterState m_filter;
};
