#pragma once

#include "features/products/ui/widgets/detail_row.h"

class AppScope;

// The product's supplier by name, looked up in the contacts; "—" while it is read and when no
// contact has the id.
class SupplierRow : public DetailRow
{
    Q_OBJECT

public:
    SupplierRow(AppScope &scope, const QString &supplierId, QWidget *parent = nullptr);

private:
    QCoro::Task<void> lookUp(AppScope &scope, QString id);
};
