#pragma once

#include "features/purchase_invoices/data/purchase_invoice_detail_actions.h"
#include "shared/widgets/v_record_page.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class PurchaseInvoiceReturnBadge;
class PurchaseInvoiceStatusChip;
class VButton;

// One stored purchase invoice: its number, status, return mark, date and whether it still waits
// to be sent; its lines under their product and variant names; its totals and notes; and the
// actions its status allows: approve a draft (on the server, then here), print an approved one,
// start a purchase return from an approved one not returned in full. The page follows the
// invoice's row, its lines and the names they show, so an approval, a pull or a return shows at
// once. An invoice without lines here is refreshed from the server when the page opens.
class PurchaseInvoiceDetailScreen : public QWidget
{
    Q_OBJECT

public:
    using View = VRecordPage::State;

    PurchaseInvoiceDetailScreen(AppScope &scope, QString invoiceId, QWidget *parent = nullptr);
    ~PurchaseInvoiceDetailScreen() override;

    const QString &invoiceId() const { return m_id; }
    View view() const { return m_page->state(); }
    const std::optional<PurchaseInvoiceDetail> &shown() const { return m_shown; }
    bool isRefreshing() const { return m_refreshing; }
    VButton *refreshButton() const { return m_refresh; }
    // Null unless an invoice is shown (the badge also when it has no return).
    PurchaseInvoiceStatusChip *statusChip() const;
    PurchaseInvoiceReturnBadge *returnBadge() const;
    // The buttons of the shown invoice, in their order: Return, Print, Approve as its status allows.
    QList<VButton *> actionButtons() const;

    void reload();
    // The refresh of the bar's button and of an empty line list; ends at once while one runs.
    QCoro::Task<void> forceRefresh();
    QCoro::Task<void> approve();
    QCoro::Task<void> print();
    QCoro::Task<void> openReturn();

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> refreshIfNeeded();
    void showInvoice();
    QWidget *buildInvoice(const PurchaseInvoiceDetail &detail);
    QWidget *buildLines(const PurchaseInvoiceDetail &detail, QWidget *parent);
    QWidget *buildTotals(const PurchaseInvoice &invoice, QWidget *parent);
    QWidget *buildActions(const PurchaseInvoice &invoice, QWidget *parent);
    void showRefreshing();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    QString m_id;
    std::optional<PurchaseInvoiceDetail> m_shown;
    VRecordPage *m_page;
    VButton *m_refresh;
    PurchaseInvoiceStatusChip *m_chip = nullptr;
    PurchaseInvoiceReturnBadge *m_badge = nullptr;
    QList<VButton *> m_buttons;
    bool m_refreshing = false;
    bool m_approving = false;
};
