#pragma once

#include <QScrollArea>

class CurrencyChoices;
class CurrencyRepository;
class QComboBox;
class VIconButton;
class VText;
class VTextController;
class VTextField;

// Converts an amount between two active currencies of the register. The choices are kept for the
// sign-in; while no listed source is chosen the first active currency is taken, and the second as
// the target. The result shows only above 0.
class CurrencyConverterTab : public QScrollArea
{
    Q_OBJECT

public:
    CurrencyConverterTab(CurrencyRepository &currencies, CurrencyChoices &choices, QWidget *parent = nullptr);

    VTextField *amountField() const { return m_amount; }
    QComboBox *fromBox() const { return m_from; }
    QComboBox *toBox() const { return m_to; }
    VIconButton *swapButton() const { return m_swap; }
    QWidget *resultBox() const { return m_resultBox; }
    VText *resultText() const { return m_result; }

private:
    void render();
    void fill(QComboBox *box, const std::optional<QString> &chosen);

    CurrencyRepository &m_currencies;
    CurrencyChoices &m_choices;
    VTextController *m_amountCtrl;
    VTextField *m_amount;
    QComboBox *m_from;
    QComboBox *m_to;
    VIconButton *m_swap;
    QWidget *m_resultBox;
    VText *m_result;
    bool m_rendering = false;
};
