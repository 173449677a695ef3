/*
 * Small helpers shared by the product's forms: a row of two equal inputs, a required-field check
 * and the closing of a sheet.
 */
#include "features/products/ui/widgets/product_form_layout.h"

#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_sheet.h"

#include <QHBoxLayout>

QHBoxLayout *ProductFormLayout::pairRow(QWidget *first, QWidget *second)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(first, 1, Qt::AlignTop);
    row->addWidget(second, 1, Qt::AlignTop);
    return row;
}

VTextField::Validator ProductFormLayout::check(const QWidget *form, bool (*accepted)(const QString &))
{
    const QString required = ResponsiveContext::localized(form, u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    // Captures the finished message by value, so the validator does not depend on the form widget
    // still existing.
    return [required, accepted](const QString &text) -> std::optional<QString> {
        return accepted(text) ? std::nullopt : std::optional<QString>(required);
    };
}

void ProductFormLayout::closeSheet(QWidget *content)
{
    VSheet::closeHolding(content);
}
