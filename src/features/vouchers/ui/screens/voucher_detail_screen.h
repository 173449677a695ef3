#pragma once

#include "features/vouchers/data/voucher_with_items.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppScope;
class QScrollArea;
class VRecordPage;
class VoucherActionButtons;

// "Voucher Detail": one voucher with its lines and totals, and the actions it allows (approve or
// delete a draft, reverse an approved voucher), each after a confirmation. The voucher is read
// when the screen opens and again after an approval, a reversal or Retry.
class VoucherDetailScreen : public QWidget
{
    Q_OBJECT

public:
    enum class View { loading, error, missing, voucher, deleted };

    VoucherDetailScreen(AppScope &scope, QString id, QWidget *parent = nullptr);
    ~VoucherDetailScreen() override;

    const QString &voucherId() const { return m_id; }
    View view() const;
    bool isBusy() const { return m_busy; }
    const std::optional<VoucherWithItems> &shown() const { return m_shown; }
    VoucherActionButtons *actions() const;

    void reload();

private:
    void showVoucher();
    void setBusy(bool busy);
    QWidget *buildVoucher(const VoucherWithItems &voucher);

    enum class Action { approve, reverse, remove };
    QCoro::Task<void> run(Action action);

    AppScope &m_scope;
    QString m_id;
    bool m_busy = false;
    // The voucher was deleted from here: its notice says it is missing, and the screen leaves.
    bool m_deleted = false;
    std::optional<VoucherWithItems> m_shown;
    VRecordPage *m_page;
    VoucherActionButtons *m_actions = nullptr;
};
