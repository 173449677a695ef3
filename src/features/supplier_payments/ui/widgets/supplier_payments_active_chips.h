#pragma once

#include "features/supplier_payments/data/supplier_payments_filter_state.h"
#include "shared/filters/ui/filter_active_chips.h"

#include <functional>

class AppScope;

// The row of removable chips under the supplier payment list's saved filters: one chip for each
// part of the filter that is set, then "Clear all". Removing a chip hands a copy of the filter
// without that part to onChanged; the list applies it and sets it back.
class SupplierPaymentsActiveChips : public FilterActiveChips
{
    Q_OBJECT

public:
    explicit SupplierPaymentsActiveChips(AppScope &scope, QWidget *parent = nullptr);

    void setFilter(const SupplierPaymentsFilterState &filter);
    const SupplierPaymentsFilterState &filter() const { return m_filter; }

    std::function<void(SupplierPaymentsFilterState)> onChanged;

protected:
    std::vector<Chip> currentChips() override;
    void clearAll() override;

private:
    void emitChanged(const SupplierPaymentsFilterState &next);

    AppScope &m_scope;
    SupplierPaymentsFilterState m_filter;
};
