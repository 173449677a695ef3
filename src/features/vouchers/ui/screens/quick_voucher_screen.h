#pragma once

#include "core/db/date_time.h"
#include "features/vouchers/ui/widgets/contact_picker_sheet.h"
#include "features/vouchers/ui/widgets/voucher_form_parts.h"

#include <QColor>
#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

struct Account;
class AccountSearchField;
class AmountInputField;
class AppScope;
class QCheckBox;
class VButton;
class VChip;
class VIconButton;
class VText;
class VTextController;
class VTextField;

// Everything in which a quick receipt and a quick payment differ; the screen is the same.
struct QuickVoucherKind
{
    struct Texts
    {
        QString english;
        QString arabic;
    };
    using SourceChip = VoucherSourceChips::Chip;

    QString type; // "RV" or "PV"
    QColor colour;
    std::vector<SourceChip> sources; // in the order offered
    QString counterpartRole;
    // Whether the counterpart's section comes before the source's.
    bool counterpartFirst;
    ContactPickerKind contacts;
    // A supplier picked in the sheet is handed over to the supplier payment sheet instead of
    // being attached to the voucher.
    bool handsOverSuppliers;
    Texts title, description, counterpartSection, sourceSection, contactSection, contactHint;

    static const QuickVoucherKind &receipt();
    static const QuickVoucherKind &payment();
};

// One amount between a cash side and the account the system fills in by its role, saved as a
// two-line voucher in one step.
class QuickVoucherScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxFormWidth = 640;
    // How long the hand-over notice shows before the supplier payment sheet opens.
    static constexpr int handOverDelayMs = 250;

    using Selected = VoucherAccountChoice;

    QuickVoucherScreen(AppScope &scope, const QuickVoucherKind &kind, std::optional<QString> contactId = {},
                       std::optional<QString> contactName = {}, QWidget *parent = nullptr);
    ~QuickVoucherScreen() override;

    const QuickVoucherKind &kind() const { return m_kind; }
    const std::optional<Selected> &source() const;
    const std::optional<Selected> &counterpart() const { return m_counterpart; }
    const std::optional<QString> &contactId() const { return m_contactId; }
    const std::optional<QString> &contactName() const { return m_contactName; }
    DateTime voucherDate() const;
    bool isExpert() const { return m_expert; }
    bool isSaving() const { return m_saving; }
    // Both default look-ups have answered.
    bool defaultsLoaded() const { return m_sourcesLoaded && m_counterpartLoaded; }
    bool canSave() const;

    // An amount as typed; what cannot be read is 0.
    static double amountFrom(const QString &text);

    VButton *saveButton() const { return m_save; }
    AmountInputField *amountField() const { return m_amount; }
    AccountSearchField *counterpartField() const { return m_counterpartField; }
    QWidget *expertNotice() const { return m_expertNotice; }
    // The chips shown now, in their order.
    std::vector<VChip *> sourceChips() const;
    VChip *sourceChip(QuickVoucherSource source) const;
    VText *sourceLine() const;
    QWidget *contactField() const;
    VText *contactText() const;
    VIconButton *contactClearButton() const;
    QWidget *dateField() const;
    VText *dateText() const;
    VTextField *narrationField() const { return m_narration; }
    QCheckBox *autoApproveSwitch() const { return m_autoApprove; }

    // What a tap on the contact field, away from its clear button, does.
    void openContactPicker() { pickContact(); }
    void openDatePicker();

private:
    QWidget *buildSectionLabel(const QuickVoucherKind::Texts &title, const QIcon &icon, QWidget *parent);
    QWidget *buildCounterpart(QWidget *parent);
    QWidget *buildAutoApprove(QWidget *parent);

    QCoro::Task<void> loadCounterpart();
    QCoro::Task<void> unlockCounterpart();
    QCoro::Task<void> pickContact();
    QCoro::Task<void> handOver(QString supplierId);
    QCoro::Task<void> save();

    void showContact();
    void refreshSave();
    void setSaving(bool saving);
    QString tr(const QuickVoucherKind::Texts &texts) const;

    AppScope &m_scope;
    const QuickVoucherKind &m_kind;
    std::optional<Selected> m_counterpart;
    std::optional<QString> m_contactId;
    std::optional<QString> m_contactName;
    bool m_sourcesLoaded = false;
    bool m_counterpartLoaded = false;
    bool m_expert = false;
    bool m_asking = false;
    bool m_picking = false;
    bool m_saving = false;

    VTextController *m_amountCtrl;
    VTextController *m_narrationCtrl;
    VIconButton *m_back = nullptr;
    VButton *m_save = nullptr;
    AmountInputField *m_amount = nullptr;
    QWidget *m_expertNotice = nullptr;
    AccountSearchField *m_counterpartField = nullptr;
    VoucherSourceChips *m_sources = nullptr;
    VoucherPickField *m_contactField = nullptr;
    VoucherDateField *m_dateField = nullptr;
    VTextField *m_narration = nullptr;
    QCheckBox *m_autoApprove = nullptr;
};
