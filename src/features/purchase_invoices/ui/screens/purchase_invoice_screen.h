#pragma once

#include "features/purchase_invoices/data/purchase_invoice_records.h"
#include "shared/widgets/v_record_page.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class VButton;
class VCard;
class VText;
class VTextController;
class VTextField;

// An approved purchase order turned into the supplier's invoice: what the order can be invoiced
// for now (its lines with their tax, the totals), the amount paid at once with what remains, and
// the accounting entry the invoice will make. Create asks first, then raises the stock and moves
// the order along; the page closes with the new invoice's id. While one creation runs the button
// is busy, so no second invoice can be started from it.
class PurchaseInvoiceScreen : public QWidget
{
    Q_OBJECT

public:
    using View = VRecordPage::State;

    PurchaseInvoiceScreen(AppScope &scope, QString purchaseOrderId, QWidget *parent = nullptr);
    ~PurchaseInvoiceScreen() override;

    const QString &purchaseOrderId() const { return m_id; }
    View view() const { return m_page->state(); }
    const QString &error() const { return m_page->error(); }
    const std::optional<PurchaseInvoiceSummary> &summary() const { return m_summary; }
    bool isCreating() const { return m_creating; }
    // The paid field's text as a number, 0 when it is none.
    double paidEntered() const;
    // The paid amount the pills show: the entered amount within 0 … the total.
    double paidShown() const;
    // Null unless the summary is shown.
    VTextController *paidController() const { return m_paid; }
    VButton *createButton() const;
    // The local id of the invoice the last creation made.
    const std::optional<QString> &createdId() const { return m_createdId; }

    void reload();
    QCoro::Task<void> createInvoice();

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> load();
    void showSummary();
    QWidget *buildContent(const PurchaseInvoiceSummary &summary);
    QWidget *buildBanner(QWidget *parent);
    QWidget *buildOrderCard(const PurchaseInvoiceSummary &summary, QWidget *parent);
    QWidget *buildItemsTable(const PurchaseInvoiceSummary &summary, QWidget *parent);
    QWidget *buildPaymentCard(QWidget *parent);
    QWidget *buildAccountingPreview(const PurchaseInvoiceSummary &summary, QWidget *parent);
    QWidget *buildBottomBar(const PurchaseInvoiceSummary &summary, QWidget *parent);
    void showPills();
    void showCreating();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    QString m_id;
    std::optional<PurchaseInvoiceSummary> m_summary;
    std::optional<QString> m_createdId;
    VRecordPage *m_page;
    VTextController *m_paid;
    VText *m_paidPill = nullptr;
    VText *m_remainingPill = nullptr;
    VCard *m_remainingCard = nullptr;
    VButton *m_create = nullptr;
    bool m_creating = false;
};
