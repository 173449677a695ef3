#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AmountInputField;
class AppScope;
class VButton;
class VoucherDateField;
class VoucherPickField;
class VoucherSourceChips;
class VStatusBadge;
class VText;
class VTextController;
class VTextField;
struct VoucherAccountChoice;

// One payment to one supplier as a payment voucher: the supplier (and what the shop owes it),
// the amount, the cash side it is paid from, the date and a narration. Saved as a cash payment
// against no invoice, written here and sent or queued; then the screen goes back to where it
// was opened from.
class SupplierPaymentScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxFormWidth = 640;

    explicit SupplierPaymentScreen(AppScope &scope, QWidget *parent = nullptr);
    ~SupplierPaymentScreen() override;

    const std::optional<QString> &supplierId() const { return m_supplierId; }
    const std::optional<QString> &supplierName() const { return m_supplierName; }
    const std::optional<VoucherAccountChoice> &paymentAccount() const;
    DateTime voucherDate() const;
    bool isSaving() const { return m_saving; }
    // A supplier and an account are chosen and the amount reads above 0.
    bool canSave() const;

    void setSupplier(const QString &id, const QString &name);
    void clearSupplier();
    QCoro::Task<void> pickSupplier();
    QCoro::Task<void> save();

    VButton *saveButton() const { return m_save; }
    AmountInputField *amountField() const { return m_amount; }
    VoucherPickField *supplierField() const { return m_supplierField; }
    VoucherSourceChips *accountChips() const { return m_accounts; }
    VoucherDateField *dateField() const { return m_dateField; }
    VTextField *narrationField() const { return m_narration; }
    // Shown while a supplier is chosen and its balance is known.
    QWidget *balanceCard() const { return m_balanceCard; }
    VText *balanceAmount() const { return m_balanceAmount; }
    VStatusBadge *balanceStatus() const { return m_balanceStatus; }

private:
    QWidget *buildBalanceCard(QWidget *parent);
    QCoro::Task<void> readBalance();
    void refreshSave();
    void setSaving(bool saving);

    AppScope &m_scope;
    std::optional<QString> m_supplierId;
    std::optional<QString> m_supplierName;
    bool m_saving = false;
    bool m_picking = false;
    int m_balanceReads = 0;

    VTextController *m_amountText;
    VTextController *m_narrationText;
    VButton *m_save = nullptr;
    AmountInputField *m_amount = nullptr;
    VoucherPickField *m_supplierField = nullptr;
    VoucherSourceChips *m_accounts = nullptr;
    VoucherDateField *m_dateField = nullptr;
    VTextField *m_narration = nullptr;
    QWidget *m_balanceCard = nullptr;
    QWidget *m_balanceLoading = nullptr;
    QWidget *m_balanceValue = nullptr;
    VText *m_balanceAmount = nullptr;
    VStatusBadge *m_balanceStatus = nullptr;
};
