#pragma once

#include "core/db/paged_list_model.h"
#include "features/supplier_payments/data/supplier_payments_filter_state.h"
#include "supplier_payments_table.h"

#include <QString>

#include <optional>

class AppScope;

// What a payment's card names besides the payment: its supplier and the invoice it pays.
struct SupplierPaymentNames
{
    std::optional<QString> supplier;
    std::optional<QString> invoiceNumber;
};

// The supplier payments the list's filter selects, in its order, read a page at a time with the
// page's supplier names and invoice numbers from one query each. Holds only the few pages last
// asked for; follows the payments, the suppliers, the invoices and the tables of the filter's
// scopes live, the rows shown staying until their new values arrive.
class SupplierPaymentListModel : public PagedListModel<SupplierPayment, SupplierPaymentNames>
{
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit SupplierPaymentListModel(AppScope &scope, QObject *parent = nullptr);
    ~SupplierPaymentListModel() override;

    const SupplierPaymentsFilterState &filter() const { return m_filter; }
    // Restarts the model; the rows held stay until the first page of the new selection arrives.
    void setFilter(SupplierPaymentsFilterState filter);

    // Display: the payment number; IdRole: the local id.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The row's payment, or null while its page is being read (the read is then asked for).
    const SupplierPayment *paymentAt(int row) const { return rowAt(row); }
    // None while the page is read; a name or number no row has stays none.
    SupplierPaymentNames namesAt(int row) const;

private:
    Query query() const override;

    SupplierPaymentsFilterState m_filter;
};
