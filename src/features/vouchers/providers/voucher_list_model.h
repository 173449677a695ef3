#pragma once

#include "core/db/paged_list_model.h"
#include "vouchers_table.h"

class AppScope;

// The vouchers of the list, newest created first, as VoucherListFilters narrow them, read a
// page at a time. The model knows how many vouchers match and holds only the few pages that
// were asked for last, so a list of any length costs the pages shown. It follows the table
// live: a write anywhere counts the vouchers again and reads the held pages anew, the rows
// already shown staying until their new values arrive.
class VoucherListModel : public PagedListModel<Voucher>
{
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit VoucherListModel(AppScope &scope, QObject *parent = nullptr);
    ~VoucherListModel() override;

    // Display: the voucher number; IdRole: its id. Invalid while the row's page is being read.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The row's voucher, or null while its page is being read (the read is then asked for).
    const Voucher *voucherAt(int row) const { return rowAt(row); }

private:
    Query query() const override;

    AppScope &m_scope;
};
