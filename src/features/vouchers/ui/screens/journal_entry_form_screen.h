#pragma once

#include "accounts_table.h"

#include <QCoroTask>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class ActiveCostCenterList;
class AppScope;
class JournalEntryState;
class JournalLineCard;
class JournalTypeChip;
class QBoxLayout;
class QLabel;
class VButton;
class VText;
class VTextController;
class VTextField;

// The form that enters a voucher of any type line by line. Choosing a receipt, payment or contra
// type fills the first two lines with the accounts holding the type's roles; those accounts stay
// locked behind the expert warning until the user confirms it. Saving writes a draft and opens
// its detail in place of the form. The entry lives and goes with the form.
class JournalEntryFormScreen : public QWidget
{
    Q_OBJECT

public:
    struct TypeOption
    {
        const char *code;
        const char *english;
        const char *arabic;
        QColor color;
    };
    static const std::vector<TypeOption> &typeOptions();
    // The roles whose accounts fill lines 1 and 2; none for a journal voucher.
    static std::optional<std::pair<QString, QString>> defaultRoles(const QString &type);

    // How the default accounts are found; the screen asks the account repository unless told
    // otherwise.
    using DefaultAccountLookup = std::function<QCoro::Task<std::optional<Account>>(QString role)>;

    explicit JournalEntryFormScreen(AppScope &scope, QWidget *parent = nullptr);
    ~JournalEntryFormScreen() override;

    void setDefaultAccountLookup(DefaultAccountLookup lookup) { m_lookup = std::move(lookup); }

    JournalEntryState &state() const { return *m_state; }
    bool isSaving() const { return m_saving; }
    bool isExpert() const { return m_expert; }

    JournalTypeChip *typeChip(const QString &code) const;
    VTextField *dateField() const { return m_date; }
    VTextField *descriptionField() const { return m_description; }
    QWidget *banner() const { return m_banner; }
    VButton *addLineButton() const { return m_addLine; }
    VButton *addLineBottomButton() const { return m_addLineBottom; }
    VButton *saveButton() const { return m_save; }
    std::vector<JournalLineCard *> cards() const { return m_cards; }
    VText *totalDebitText() const { return m_totalDebit; }
    VText *totalCreditText() const { return m_totalCredit; }
    QLabel *differenceText() const { return m_difference; }

    // A tap on a type chip.
    void chooseType(const QString &code);
    // The date field's tap.
    QCoro::Task<void> pickDate();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> applyDefaults(QString type, int generation);
    QCoro::Task<void> confirmExpert();
    QCoro::Task<void> save();
    void syncCards();
    void refreshTotals();
    void refreshSaveButton();
    void refreshBanner();
    void refreshDate();
    void setSaving(bool saving);
    QWidget *buildFooter();

    AppScope &m_scope;
    JournalEntryState *m_state;
    ActiveCostCenterList *m_costCenters;
    DefaultAccountLookup m_lookup;
    bool m_saving = false;
    bool m_expert = false;
    // Raised by every type change, so the look-ups of an earlier type fill nothing.
    int m_defaultsGeneration = 0;

    QWidget *m_back;
    VButton *m_save;
    std::vector<JournalTypeChip *> m_chips;
    VTextController *m_dateText;
    VTextField *m_date;
    VTextController *m_descriptionText;
    VTextField *m_description;
    QBoxLayout *m_dateRow;
    QFrame *m_banner;
    VButton *m_addLine;
    QBoxLayout *m_cardsLayout;
    std::vector<JournalLineCard *> m_cards;
    VButton *m_addLineBottom;
    VText *m_totalDebit;
    VText *m_totalCredit;
    QLabel *m_difference;
};
