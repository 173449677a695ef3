#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The one way numbers are read from what a user or a file typed, and written where a payload or
// a file carries them.
class NumberText
{
public:
    // The number a text holds, blanks around it ignored: "2.9", "-1", "+3", "1e3" and "٣٫٥"
    // (Arabic-Indic digits and separator) read; an empty text, a thousands separator, a second
    // point, "nan" or "inf" and anything after the number do not.
    static std::optional<double> read(QStringView text);
    // What a cell or a field gives: nothing when it is empty (after trimming), the number when
    // it reads, and a refusal otherwise, so an unreadable price is never taken as 0.
    struct Cell
    {
        bool empty = false;
        std::optional<double> value;
        bool readable() const { return empty || value.has_value(); }
    };
    static Cell readCell(QStringView text);

    // The shortest text that reads back as the same double, always with a fraction part: 10 as
    // "10.0", 0.1 as "0.1", 1e21 as "1e+21". This is the form JSON payloads carry, so files and
    // payloads write a value alike.
    static QString write(double value);
    // The same without a needless ".0": 10 as "10", 2.5 as "2.5"; what a form field is filled with.
    static QString writeShort(double value);
    // `decimals` places, as a price or an amount is typed (12.5 as "12.50" for two), unless they
    // would change the value: then writeShort, so opening and saving a form never rounds it.
    static QString writeFixed(double value, int decimals);
};
