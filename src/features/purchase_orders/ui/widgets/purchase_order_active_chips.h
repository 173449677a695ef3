#pragma once

#include "features/purchase_orders/data/purchase_order_filter_state.h"
#include "shared/filters/ui/filter_active_chips.h"

#include <functional>

class AppScope;

// The row of removable chips under the purchase order list's presets (PurchaseOrdersActiveChips):
// one chip for each part of the filter that is set, then "Clear all". Removing a chip hands a
// copy of the filter without that part to onChanged; the list applies it and sets it back.
class PurchaseOrdersActiveChips : public FilterActiveChips
{
    Q_OBJECT

public:
    explicit PurchaseOrdersActiveChips(AppScope &scope, QWidget *parent = nullptr);

    void setFilter(const PurchaseOrdersFilterState &filter);
    const PurchaseOrdersFilterState &filter() const { return m_filter; }

    std::function<void(PurchaseOrdersFilterState)> onChanged;

protected:
    std::vector<Chip> currentChips() override;
    void clearAll() override;

private:
    void emitChanged(const PurchaseOrdersFilterState &next);

    AppScope &m_scope;
    PurchaseOrdersFilterState m_filter;
};
