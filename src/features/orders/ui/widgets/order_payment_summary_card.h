#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class OrderAmountTile;
class OrderInfoChip;
class VText;

// How far the order is paid: its state in a pill (fully or partly paid, unpaid), the total,
// paid and remaining figures, a bar filled to the paid share and that share in percent.
class OrderPaymentSummaryCard : public QWidget
{
    Q_OBJECT

public:
    enum class State { fullyPaid, partiallyPaid, unpaid };

    // What the card works out of the order's total and paid amount: the remaining amount (never
    // below 0), the paid share (0 to 1; 0 when the total is not above 0.01) and the state.
    struct Figures
    {
        double remaining = 0;
        double ratio = 0;
        State state = State::unpaid;
    };
    static Figures figures(double total, double paid);
    // 100 × ratio with no decimal at 1 or more, one decimal otherwise, then "%": "100%", "37.5%".
    static QString percentText(double ratio);

    OrderPaymentSummaryCard(double total, double paid, QWidget *parent = nullptr);

    State state() const { return m_figures.state; }
    double ratio() const { return m_figures.ratio; }
    OrderInfoChip *statePill() const { return m_pill; }
    OrderAmountTile *remainingTile() const { return m_remaining; }
    QString percent() const;

private:
    Figures m_figures;
    OrderInfoChip *m_pill = nullptr;
    OrderAmountTile *m_remaining = nullptr;
    VText *m_percent = nullptr;
};
