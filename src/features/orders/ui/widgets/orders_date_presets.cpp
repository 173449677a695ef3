/*
 * Ties the orders feature to the shared list of shop periods.
 */
#include "features/orders/ui/widgets/orders_date_presets.h"

const FilterDatePresets &OrdersDatePresets::offered()
{
    return FilterDatePresets::shopPeriods();
}
