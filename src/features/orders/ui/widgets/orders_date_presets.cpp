#include "features/orders/ui/widgets/orders_date_presets.h"

const FilterDatePresets &OrdersDatePresets::offered()
{
    using Period = FilterDatePresets::Period;
    static const FilterDatePresets presets(
        {
            {u"all"_qs, Period::all, u"All time"_qs, u"الكل"_qs},
            {u"today"_qs, Period::today, u"Today"_qs, u"اليوم"_qs},
            {u"week"_qs, Period::week, u"Week"_qs, u"الأسبوع"_qs},
            {u"month"_qs, Period::month, u"Month"_qs, u"الشهر"_qs},
            {u"last30"_qs, Period::last30, u"Last 30"_qs, u"30 يوم"_qs},
        },
        weekStart);
    return presets;
}
