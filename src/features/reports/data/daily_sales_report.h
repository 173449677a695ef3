#pragma once

#include "core/db/date_time.h"

#include <QString>

#include <vector>

// One payment method's orders on one day.
struct PaymentMethodBreakdown
{
    // As stored ("cash", "card", "bank_transfer" or another value); "cash" for an order that has
    // none, kept on a line of its own beside the orders stored as "cash".
    QString method;
    int count = 0;
    double total = 0;
};

struct DailySalesEntry
{
    // The calendar day at its local midnight.
    DateTime date;
    int orderCount = 0;
    // The day's order amounts less its approved returns, and the tax likewise.
    double totalSales = 0;
    double totalTax = 0;
    double totalDiscount = 0;
    double averageOrder = 0;
    std::vector<PaymentMethodBreakdown> paymentMethods;
};

struct DailySalesData
{
    // Newest day first.
    std::vector<DailySalesEntry> entries;
    double totalSales = 0;
    double totalTax = 0;
    int totalOrders = 0;
    double averageOrder = 0;
};
