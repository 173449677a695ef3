#pragma once

#include "features/vouchers/providers/journal_entry_state.h"

#include <QWidget>

#include <functional>

class AccountSearchField;
class ActiveCostCenterList;
class AppScope;
class CostCenterDropdown;
class QLabel;
class QTimer;
class VIconButton;
class VTextController;
class VTextField;

// The card of one journal line: its account, debit or credit, description and cost centre.
// Cards are matched to lines by position; the form hands each card its line again after every
// change, and the card rewrites a text only where the line changed and the user is not typing
// in it. Edits come back through `edited` with the whole new line.
class JournalLineCard : public QWidget
{
    Q_OBJECT

public:
    // How long after a keystroke an amount field still counts as being typed in.
    static constexpr int editingHoldMs = 100;

    JournalLineCard(AppScope &scope, ActiveCostCenterList &costCenters, QWidget *parent = nullptr);

    // `lockedAction`, when set, runs on a tap on the account instead of the picker.
    void setLine(int index, const JournalEntryLine &line, bool removable, std::function<void()> lockedAction);
    int index() const { return m_index; }
    const JournalEntryLine &line() const { return m_line; }

    // Commas and white space are ignored; anything that does not read as a finite number is 0.
    static double amountFrom(const QString &text);
    // An amount as the fields write it: empty for 0, else the shortest decimal with a point
    // (100 as 100.0).
    static QString amountText(double amount);

    AccountSearchField *accountField() const { return m_account; }
    VTextField *debitField() const { return m_debit; }
    VTextField *creditField() const { return m_credit; }
    VTextField *descriptionField() const { return m_description; }
    CostCenterDropdown *costCenterDropdown() const { return m_costCenter; }
    VIconButton *removeButton() const { return m_remove; }

signals:
    void edited(int index, const JournalEntryLine &line);
    void removeRequested(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Amount
    {
        VTextField *field = nullptr;
        VTextController *text = nullptr;
        QTimer *hold = nullptr;
        bool editing = false;
    };
    void amountEdited(bool debitSide, const QString &text);
    void syncAmount(Amount &amount, double previous, double now);
    void emitEdited(const JournalEntryLine &line);

    int m_index = -1;
    bool m_hasLine = false;
    JournalEntryLine m_line;
    QLabel *m_number;
    VIconButton *m_remove;
    AccountSearchField *m_account;
    VTextField *m_debit;
    VTextField *m_credit;
    Amount m_debitAmount;
    Amount m_creditAmount;
    VTextController *m_descriptionText;
    VTextField *m_description;
    CostCenterDropdown *m_costCenter;
};
