#pragma once

#include "features/supplier_payments/data/supplier_dues_filter_state.h"
#include "shared/filters/ui/filter_active_chips.h"

#include <functional>

class AppScope;

// The row of removable chips over the supplier dues list: one chip for each part of the filter
// that is set, then "Clear all". Removing a chip hands a copy of the filter without that part to
// onChanged; the list applies it and sets it back.
class SupplierDuesActiveChips : public FilterActiveChips
{
    Q_OBJECT

public:
    explicit SupplierDuesActiveChips(AppScope &scope, QWidget *parent = nullptr);

    void setFilter(const SupplierDuesFilterState &filter);
    const SupplierDuesFilterState &filter() const { return m_filter; }

    std::function<void(SupplierDuesFilterState)> onChanged;

protected:
    std::vector<Chip> currentChips() override;
    void clearAll() override;

private:
    void emitChanged(const SupplierDuesFilterState &next);

    AppScope &m_scope;
    SupplierDuesFilterState m_filter;
};
