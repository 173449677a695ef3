#pragma once

#include "features/orders/data/orders_filter_state.h"
#include "shared/filters/ui/filter_active_chips.h"

#include <functional>

class AppScope;

// The row of removable chips under the order list's quick dates: one chip for each part of the
// filter that is set, then "Clear all". Removing a chip hands a copy of the filter without that
// part to onChanged, and the list applies it and sets it back.
class OrdersActiveChips : public FilterActiveChips
{
    Q_OBJECT

public:
    explicit OrdersActiveChips(AppScope &scope, QWidget *parent = nullptr);

    void setState(const OrdersFilterState &state);
    const OrdersFilterState &state() const { return m_state; }

    // Called with the new filter when a chip is removed.
    std::function<void(OrdersFilterState)> onChanged;

protected:
    std::vector<Chip> currentChips() override;
    void clearAll() override;

private:
    void emitChanged(const OrdersFilterState &next);

    AppScope &m_scope;
    OrdersFilterState m_state;
};
