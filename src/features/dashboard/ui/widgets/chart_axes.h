#pragma once

#include <QString>

#include <array>
#include <vector>

// The scale and the axis texts the revenue charts share. The vertical scale runs from 0 to a
// quarter above the largest value, so the highest point never touches the top, and the grid
// divides it in four.
class ChartAxes
{
public:
    // 1.25 times the largest value, at least 1. Negative values never lower it.
    static double maximum(const std::vector<double> &values);
    // Where the grid lines and the left labels stand: the four quarters of the scale.
    static std::array<double, 4> quarters(double maximum);
    // The left label of a value: empty at 0, else the compact amount after the symbol.
    static QString valueLabel(const QString &symbol, double value);

    // "12am", "3am" ... "9pm" on every third hour; empty between and outside the day.
    static QString hourLabel(int hour);
    // "Mon" to "Sun", or the Arabic names right to left; empty outside the week.
    static QString weekdayLabel(int index, bool rtl);
    // The first day, the last one and every fifth; empty between.
    static QString monthDayLabel(int day, int daysInMonth);
};
