#pragma once

// The figures of today's banner (or of the month when today has no orders yet).
struct TodayOrderStats
{
    int orderCount = 0;
    double totalRevenue = 0.0;
    double averageOrder = 0.0;

    bool operator==(const TodayOrderStats &) const = default;
};
