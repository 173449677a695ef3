#pragma once

#include "vouchers_table.h"

#include <vector>

// One voucher with its lines in table order.
struct VoucherWithItems
{
    Voucher voucher;
    std::vector<VoucherItem> items;
};
