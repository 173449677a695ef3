#pragma once

#include "features/purchase_invoices/data/purchase_invoice_records.h"
#include "features/purchase_orders/data/purchase_order_records.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class AppScope;
class PoItemsNotifier;
class QComboBox;
class VButton;
class VText;
class VTextController;

// A supplier's invoice that no purchase order stands behind: the supplier, the lines (entered in
// the purchase line sheet), the amount paid now, the payment method and notes. The totals follow
// the lines as they are entered; Create numbers the invoice from the offline pool, raises the
// stock and queues it. A refusal keeps everything entered, so the user can correct it.
class DirectPurchaseInvoiceScreen : public QWidget
{
    Q_OBJECT

public:
    // The payment methods offered, in their order; the value is what the server is sent.
    static const QStringList &paymentMethods();
    static QString paymentMethodLabel(const QString &method, bool english);

    explicit DirectPurchaseInvoiceScreen(AppScope &scope, QWidget *parent = nullptr);
    ~DirectPurchaseInvoiceScreen() override;

    PoItemsNotifier &items() const { return *m_items; }
    bool isSaving() const { return m_saving; }
    const std::optional<QString> &supplierId() const { return m_supplierId; }
    const QString &paymentMethod() const { return m_method; }
    VTextController *paidController() const { return m_paid; }
    VTextController *notesController() const { return m_notes; }
    VText *supplierText() const { return m_supplierText; }
    QComboBox *methodChoice() const { return m_methodBox; }
    VButton *createButton() const { return m_create; }
    // The local id of the invoice the last save made.
    const std::optional<QString> &savedId() const { return m_savedId; }

    // The figures the page shows: the lines' sums, and what remains of the grand total after the
    // paid field's amount (0 when it is not a number), never below 0.
    double subtotal() const;
    double taxTotal() const;
    double discountTotal() const;
    double grandTotal() const;
    double paidEntered() const;
    double remaining() const;
    // The line as the service takes it.
    static PurchaseInvoiceLineItem invoiceLine(const PurchaseOrderItemInput &line);

    void setSupplier(const QString &id, const QString &name);
    void setPaymentMethod(const QString &method);

    QCoro::Task<void> pickSupplier();
    QCoro::Task<void> addItem();
    QCoro::Task<void> editItem(int index);
    QCoro::Task<void> save();

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void showSupplier();
    void showTotals();
    void showSaving();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    PoItemsNotifier *m_items;
    VTextController *m_paid;
    VTextController *m_notes;
    bool m_saving = false;
    std::optional<QString> m_supplierId;
    std::optional<QString> m_supplierName;
    QString m_method = QStringLiteral("cash");
    std::optional<QString> m_savedId;

    QWidget *m_body = nullptr;
    VText *m_supplierText = nullptr;
    VText *m_subtotalText = nullptr;
    VText *m_taxText = nullptr;
    VText *m_discountText = nullptr;
    VText *m_totalText = nullptr;
    VText *m_remainingText = nullptr;
    QComboBox *m_methodBox = nullptr;
    VButton *m_create = nullptr;
};
