#pragma once

#include "features/products/ui/widgets/detail_row.h"

class AppScope;

// The product's category by its name (not its Arabic one); "—" while it is read and when none
// has the id.
class CategoryRow : public DetailRow
{
    Q_OBJECT

public:
    CategoryRow(AppScope &scope, const QString &categoryId, QWidget *parent = nullptr);

private:
    QCoro::Task<void> lookUp(AppScope &scope, QString id);
};
