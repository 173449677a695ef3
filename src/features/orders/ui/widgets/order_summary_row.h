#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class VText;

// One line of a money summary: the label at the start, the amount at the end. A negative row
// (a discount) writes the amount after "-" in the red accent.
class OrderSummaryRow : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        bool negative = false;
        bool bold = false;
        bool large = false;
        std::optional<QColor> color{};
    };

    OrderSummaryRow(const QString &label, double amount, Look look, QWidget *parent = nullptr);

    QString label() const;
    QString amountText() const;
    VText *amount() const { return m_amount; }

private:
    VText *m_label;
    VText *m_amount;
};
