#pragma once

#include "orders_table.h"

#include <vector>

// One order with its lines, as the detail and refund screens read it.
struct OrderWithItems
{
    Order order;
    std::vector<OrderItem> items;
};
