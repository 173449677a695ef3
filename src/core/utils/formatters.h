#pragma once

#include <QString>

class DateTime;
class QDateTime;

// Display texts for dates and amounts. The patterns are fixed and do not follow the interface
// language: dates always read with Arabic-Indic digits on the Gregorian calendar, amounts always
// with Western digits, "," between thousands and "." before the decimals.
class Formatters
{
public:
    // "yyyy/MM/dd" and "yyyy/MM/dd HH:mm" of the value's own fields: a local value shows its local
    // time, a UTC value its UTC time; nothing is converted.
    static QString date(const DateTime &value);
    static QString date(const QDateTime &value);
    static QString dateTime(const DateTime &value);
    static QString dateTime(const QDateTime &value);

    // 1234.5 gives "1,234.50"; -12.5 with the symbol "SAR " gives "-SAR 12.50". decimals is the
    // number of fraction digits, taken between 0 and 15; halves round away from zero. The symbol
    // is written as given (no space added), after the "-" of a negative value. Not a number
    // gives "NaN", an infinite value "∞" after the sign and symbol.
    static QString amount(double value, int decimals = 2, const QString &symbol = QString());

    // Chart axis labels: "1.5K" from a thousand, "2.3M" from a million, a whole number below a
    // thousand; the prefix comes first, then the "-" of a negative value.
    static QString compactAmount(const QString &prefix, double value);
};
