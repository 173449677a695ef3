#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

// How a new purchase invoice starts, as a bottom sheet of two rows: "Create Invoice", a direct
// invoice without an order, and "Purchase Orders", an invoice from an existing order. A tap
// closes the sheet, then runs that row's action.
class PurchaseInvoiceCreateOptions : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> direct;
        std::function<void()> fromOrder;
    };

    // Opens the sheet over the window of `context`.
    static PurchaseInvoiceCreateOptions *open(QWidget *context, Actions actions);

    explicit PurchaseInvoiceCreateOptions(Actions actions, QWidget *parent = nullptr);

    QAbstractButton *directRow() const { return m_direct; }
    QAbstractButton *fromOrderRow() const { return m_fromOrder; }

private:
    QAbstractButton *addRow(const QString &name, const QString &title, const QString &subtitle, const QColor &color,
                            bool invoiceIcon, std::function<void()> action);

    QAbstractButton *m_direct = nullptr;
    QAbstractButton *m_fromOrder = nullptr;
};
