#pragma once

#include "product_variants_table.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class AppScope;
class QWidget;

// The sheet that adds a variant to a product or edits one.
class VariantEditSheet
{
public:
    // Completes with true after a successful save; closing the sheet any other way gives false.
    static QCoro::Task<bool> showVariantEditSheet(QWidget *context, AppScope &scope, QString productId,
                                                  std::optional<ProductVariant> variant = {});
};
