#pragma once

#include <QString>

#include <optional>
#include <vector>

// The dashboard's figures as the repository computes them from the local tables. Amounts are
// net: order amounts less approved sales returns.

struct DashboardStats
{
    // Today's order amounts less today's approved returns.
    double todaySales = 0;
    qint64 todayOrders = 0;
    // Active products.
    qint64 totalProducts = 0;
    // Contacts flagged as customers.
    qint64 totalCustomers = 0;

    bool operator==(const DashboardStats &) const = default;
};

struct DashboardStatsWithTrend
{
    DashboardStats stats;
    // Seven entries, oldest day first, today last.
    std::vector<double> salesSeries;
    std::vector<double> ordersSeries;
    // Per cent: today against the day before, from the series.
    double salesTrend = 0;
    double ordersTrend = 0;

    bool operator==(const DashboardStatsWithTrend &) const = default;
};

struct TopProductData
{
    QString name;
    std::optional<QString> nameAr;
    // Units sold: the product's summed quantity, cut toward zero.
    qint64 quantity = 0;
    double revenue = 0;

    bool operator==(const TopProductData &) const = default;
};

struct OrderStatusData
{
    QString status;
    qint64 count = 0;
    // 0 to 100.
    double percentage = 0;

    bool operator==(const OrderStatusData &) const = default;
};

// Net revenue of one day; its position in its list tells the day.
struct DailyRevenue
{
    double revenue = 0;

    bool operator==(const DailyRevenue &) const = default;
};

struct HourlyRevenue
{
    // 0 to 23.
    int hour = 0;
    double revenue = 0;

    bool operator==(const HourlyRevenue &) const = default;
};
