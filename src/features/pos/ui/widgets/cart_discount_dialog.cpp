/*
 * Asks for a money discount on one unit of a cart line and hands the result to a callback. The
 * opening function builds the form, places it in a confirm dialog and gives it the first focus. On
 * Save the text is read, limited by the unit price and passed on, so the callback never gets the
 * raw text.
 */
#include "features/pos/ui/widgets/cart_discount_dialog.h"

#include "core/utils/number_text.h"
#include "features/pos/data/cart_line_text.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

CartDiscountDialog::CartDiscountDialog(double discount, const QString &currencySymbol, QWidget *parent)
    : QWidget(parent), m_text(new VTextController(CartLineText::amountField(discount), this))
{
    setObjectName(QStringLiteral("cartDiscountDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_field = new VTextField(ResponsiveContext::localized(parent, u"Discount"_qs, u"الخصم"_qs), m_text, this);
    m_field->setObjectName(QStringLiteral("cartDiscountField"));
    m_field->setKeyboardType(VKeyboardType::decimal);
    m_field->setPrefixText(currencySymbol);
    column->addWidget(m_field);
}

VConfirmDialog *CartDiscountDialog::open(QWidget *context, double unitPrice, double discount,
                                         const QString &currencySymbol, std::function<void(double)> onSave)
{
    if (!context)
        return nullptr;
    auto tr = [context](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(context, english, arabic);
    };
    // The dialog takes the form over; until then it has no parent, and its caption follows the
    // interface's direction.
    auto *form = new CartDiscountDialog(discount, currencySymbol);
    VConfirmOptions options;
    options.confirmLabel = tr(u"Save"_qs, u"حفظ"_qs);
    options.cancelLabel = tr(u"Cancel"_qs, u"إلغاء"_qs);
    options.content = form;
    options.initialFocus = form->field()->input();
    // The field is read at the moment of Save, not when the dialog opens. The callback is moved
    // into this closure, which keeps it for as long as the dialog holds its options; an empty one
    // is skipped.
    options.onConfirm = [form, unitPrice, onSave = std::move(onSave)] {
        if (onSave)
            onSave(bounded(form->field()->text(), unitPrice));
        return true;
    };
    VConfirmDialog *dialog =
        VConfirmDialog::open(context, QString(), tr(u"Item Discount"_qs, u"خصم المنتج"_qs), options);
    // Typing replaces the amount shown rather than adding to it.
    if (QLineEdit *input = form->field()->lineEdit())
        input->selectAll();
    return dialog;
}

double CartDiscountDialog::bounded(const QString &typed, double unitPrice)
{
    const double amount = NumberText::read(typed).value_or(0.0);
    // This test comes before the clamp because std::clamp requires its lower limit not to exceed
    // the upper one. At a price of 20, typing 25 gives 20, typing -3 gives 0, and text that is not
    // a number gives 0.
    if (unitPrice < 0)
        return 0;
    return std::clamp(amount, 0.0, unitPrice);
}
