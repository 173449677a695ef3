#pragma once

#include "shared/widgets/v_text.h"

// An amount in monospaced figures, formatted with grouping commas and `decimals` places (none by
// default: 1234.5 reads "1,235"), the symbol written before the number. It always reads left to
// right with Western digits, also in the Arabic interface. A partial style (setStyle) is laid
// over its own.
class VAmountText : public VText
{
    Q_OBJECT

public:
    explicit VAmountText(double value, QWidget *parent = nullptr);
    VAmountText(double value, int decimals, const QString &symbol, QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);

private:
    // The value decides the text and the theme the colour; hide the setters that would bypass them.
    using VText::setText;
    using VText::setTextStyle;
    using VText::setThemedColor;
    void reformat();

    double m_value;
    int m_decimals;
    QString m_symbol;
};
