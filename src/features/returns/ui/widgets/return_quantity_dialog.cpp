/*
 * Asks for a quantity and a price and turns them into a return line. ask places the form in a
 * confirm dialog whose confirm callback calls line(); that hands both texts to lineFor, which
 * reads them through numberFrom and refuses anything not above 0. The callback stores the line in
 * an optional shared with the coroutine, so the result does not depend on the form still existing
 * when the wait ends.
 */
#include "features/returns/ui/widgets/return_quantity_dialog.h"

#include "core/utils/number_text.h"
#include "features/returns/ui/widgets/return_product_picker_sheet.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

QCoro::Task<std::optional<ReturnItemInput>> ReturnQuantityDialog::ask(QWidget *context, Product product,
                                                                      ReturnKind kind)
{
    if (!context)
        co_return std::nullopt;
    // The form gets a copy, since product.name is still needed for the dialog below.
    auto *form = new ReturnQuantityDialog(product, kind, context->window());
    QPointer<ReturnQuantityDialog> open(form);
    // The line is read when "Add" is pressed, while the dialog and its fields still live.
    auto line = std::make_shared<std::optional<ReturnItemInput>>();
    VConfirmOptions options;
    options.confirmLabel = ResponsiveContext::localized(context, u"Add"_qs, u"إضافة"_qs);
    options.cancelLabel = ResponsiveContext::localized(context, u"Cancel"_qs, u"إلغاء"_qs);
    options.content = form;
    options.initialFocus = form->quantityField()->input();
    options.onConfirm = [open, line] {
        if (!open)
            return false;
        *line = open->line();
        return line->has_value();
    };
    auto asking = VConfirmDialog::show(context, QString(), product.name, options);
    const bool added = co_await asking;
    // A dialog that was not confirmed gives none, whatever the fields held.
    co_return added ? *line : std::nullopt;
}

ReturnQuantityDialog::ReturnQuantityDialog(Product product, ReturnKind kind, QWidget *parent)
    : QWidget(parent), m_product(std::move(product)), m_kind(kind), m_quantity(new VTextController(u"1"_qs, this)),
      m_price(new VTextController(NumberText::writeFixed(ReturnProductPickerSheet::priceOf(m_product, kind), 2), this))
{
    setObjectName(QStringLiteral("returnQuantityDialog"));
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto field = [&](const QString &label, VTextController *controller, const QString &name) {
        auto *input = new VTextField(label, controller, this);
        input->setObjectName(name);
        input->setHint(label);
        input->setKeyboardType(VKeyboardType::decimal);
        column->addWidget(input);
        return input;
    };
    m_quantityField = field(tr(u"Quantity"_qs, u"الكمية"_qs), m_quantity, u"returnQuantityField"_qs);
    m_priceField = field(tr(u"Price"_qs, u"السعر"_qs), m_price, u"returnPriceField"_qs);
}

double ReturnQuantityDialog::numberFrom(const QString &text)
{
    // A comma is no decimal sign here and no thousands mark either: "1,5" is not a number.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0;
}

std::optional<ReturnItemInput> ReturnQuantityDialog::lineFor(const Product &product, ReturnKind kind,
                                                             const QString &quantityText, const QString &priceText)
{
    const double quantity = numberFrom(quantityText);
    const double price = numberFrom(priceText);
    if (!(quantity > 0) || !(price > 0))
        return std::nullopt;
    // With a tax of 1.5 a unit and a quantity of 3 the line carries 4.5; changing the price in the
    // dialog does not alter it.
    const double tax = kind == ReturnKind::sales ? product.tax * quantity : 0.0;
    // The values are matched to the struct's fields by position, so their order must follow its
    // declaration. The fifth is the product's own purchase price for both kinds, not the typed
    // price.
    return ReturnItemInput{product.id, product.name, quantity, price, product.purchasePrice, tax, 0.0};
}

std::optional<ReturnItemInput> ReturnQuantityDialog::line() const
{
    return lineFor(m_product, m_kind, m_quantity->text(), m_price->text());
}
