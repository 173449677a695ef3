#pragma once

#include "features/accounts/data/account_statement_result.h"

#include <QWidget>

class VText;

// The figures over an account's statement: opening beside closing balance, then total debit
// (green) beside total credit (the error colour).
class BalanceSummaryCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr QColor debitColor{0x38, 0x8E, 0x3C};

    explicit BalanceSummaryCard(QWidget *parent = nullptr);

    void setResult(const AccountStatementResult &result);
    // The amount shown under a label, by object name ("openingBalance", "closingBalance",
    // "totalDebit", "totalCredit").
    QString amountText(const QString &item) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item
    {
        VText *label;
        VText *amount;
    };
    Item makeItem(const QString &name, const QString &english, const QString &arabic);
    void restyle();

    Item m_opening;
    Item m_closing;
    Item m_debit;
    Item m_credit;
    QWidget *m_rule1;
    QWidget *m_rule2;
    QWidget *m_divider;
};
