/*
 * Keeps a number, its decimals and its symbol, and rebuilds the shown text from all three whenever
 * a setter changes one, so text and fields stay in step.
 */
#include "shared/widgets/v_amount_text.h"

#include "core/utils/formatters.h"

VAmountText::VAmountText(double value, QWidget *parent) : VAmountText(value, 0, QString(), parent) {}

VAmountText::VAmountText(double value, int decimals, const QString &symbol, QWidget *parent)
    : VText(QString(), AppTextStyle::mono(13, 600).withLineHeight(1.4), parent), m_value(value), m_decimals(decimals),
      m_symbol(symbol)
{
    setThemedColor(AppColors::ink, AppColors::paper2);
    // Amounts keep their order whatever the interface language.
    setLayoutDirection(Qt::LeftToRight);
    // The base was given an empty string; the first text can be written only now that all three
    // fields are set.
    reformat();
}

void VAmountText::setValue(double value)
{
    m_value = value;
    reformat();
}

void VAmountText::setDecimals(int decimals)
{
    m_decimals = decimals;
    reformat();
}

void VAmountText::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    reformat();
}

void VAmountText::reformat()
{
    setText(Formatters::amount(m_value, m_decimals, m_symbol));
}
