#pragma once

#include <QString>

// One record a pick list or a lookup list offers: its id and the label shown for it. Screens map
// their own records (customers, categories, ...) to these.
struct FilterPickItem
{
    QString id;
    QString label;
    bool operator==(const FilterPickItem &) const = default;
};
