#pragma once

#include "shared/filters/ui/filter_button.h"

// The app-bar button that opens the orders filter.
class OrdersFilterAction : public FilterButton
{
public:
    explicit OrdersFilterAction(QWidget *parent = nullptr) : FilterButton(Style::bar, {}, parent)
    {
        setObjectName(QStringLiteral("ordersFilterAction"));
    }
};
