#pragma once

#include "core/db/paged_list_model.h"
#include "features/purchase_invoices/data/purchase_invoices_filter_state.h"
#include "purchase_invoices_table.h"

#include <QString>

#include <optional>

class AppScope;

// The purchase invoices the list's filter selects, in its order, read a page at a time with each
// invoice's supplier name from one query over the page's suppliers. Holds only the few pages
// last asked for; follows the invoices, their lines, the suppliers and the tables of the filter's
// scopes live, the rows shown staying until their new values arrive. A read that fails puts the
// model in the error status (status(), error()) with no rows, until reload() reads again.
class PurchaseInvoiceListModel : public PagedListModel<PurchaseInvoice, std::optional<QString>>
{
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit PurchaseInvoiceListModel(AppScope &scope, QObject *parent = nullptr);
    ~PurchaseInvoiceListModel() override;

    const PurchaseInvoicesFilterState &filter() const { return m_filter; }
    // Restarts the model; the rows held stay until the first page of the new selection arrives.
    void setFilter(PurchaseInvoicesFilterState filter);

    // Display: the invoice number; IdRole: the local id.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The row's invoice, or null while its page is being read (the read is then asked for).
    const PurchaseInvoice *invoiceAt(int row) const { return rowAt(row); }
    // The supplier's name; none while the page is read, for an invoice without a supplier, or
    // when no contact has the invoice's supplier id.
    std::optional<QString> supplierNameAt(int row) const;

private:
    Query query() const override;

    PurchaseInvoicesFilterState m_filter;
};
