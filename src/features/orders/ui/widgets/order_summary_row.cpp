/*
 * Lays out a label and a formatted amount in one row, with the look settling size, weight, colour
 * and sign; the text accessors read back what is shown.
 */
#include "features/orders/ui/widgets/order_summary_row.h"

#include "core/utils/formatters.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>

OrderSummaryRow::OrderSummaryRow(const QString &label, double amount, Look look, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const AppTypeMetrics &metrics = look.large ? AppTypeScale::titleMedium : AppTypeScale::bodyMedium;
    // Large wins over bold. A weight of 0 goes to the label as it is, while the amount swaps it
    // for 600 and so still stands out in a plain row.
    const int weight = look.large ? 800 : (look.bold ? 700 : 0);
    m_label = OrderDetailLooks::text(label, metrics, this, weight);
    row->addWidget(m_label, 1);
    // The sign is put in front of the formatted text, so a discount of 5 is passed as 5, not as
    // −5.
    const QString text = (look.negative ? u"-"_qs : QString()) + Formatters::amount(amount);
    // A negative row is red even when the look names a colour.
    const std::optional<QColor> color = look.negative ? std::optional<QColor>(OrderDetailLooks::red) : look.color;
    m_amount = color ? OrderDetailLooks::coloured(text, metrics, *color, this, weight ? weight : 600)
                     : OrderDetailLooks::text(text, metrics, this, weight ? weight : 600);
    // Figures read left to right in both languages.
    m_amount->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(m_amount, 0, Qt::AlignVCenter);
}

QString OrderSummaryRow::label() const
{
    return m_label->text();
}

QString OrderSummaryRow::amountText() const
{
    return m_amount->text();
}
