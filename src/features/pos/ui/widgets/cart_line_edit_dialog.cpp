/*
 * Keeps a quantity field and a line total field in step around a fixed unit price, with a note
 * below telling which of the two leads. An edit in either field runs its handler, which updates
 * the stored numbers, rewrites the other field's text through its controller and refreshes the
 * note. The link is one-sided once a quantity has been typed: from then on a total changes nothing
 * but the stored total. The static opener wraps the form in a confirm dialog and, on Save, passes
 * the stored quantity to the caller's function.
 */
#include "features/pos/ui/widgets/cart_line_edit_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/pos/data/cart_line_text.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Floor for a typed or worked out quantity, so an entry of 0 or less becomes 0.01 and not an empty
// line.
constexpr double smallestQuantity = 0.01;

// The tinted box the note sits in.
class NoteBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), AppRadius::smallTile, AppRadius::smallTile);
        painter.fillPath(path,
                         AppColors::pick(AppTheme::brightnessOf(this), AppColors::infoSoft, AppColors::infoSoftDark));
    }
};

// Takes the active language when there is one; otherwise it goes by layout direction, Arabic for
// right to left and English for the rest. The form keeps the reference it gets, so the object
// returned must outlive the dialog.
const AppLocalizations &messagesFor(const QWidget *context)
{
    if (const AppLocalizations *active = AppLocalizations::of())
        return *active;
    return AppLocalizations::lookup(ResponsiveContext::isRtl(context) ? u"ar"_qs : u"en"_qs);
}
} // namespace

CartLineEditDialog::CartLineEditDialog(const AppLocalizations &l10n, double unitPrice, double quantity, QWidget *parent)
    : QWidget(parent), m_l10n(l10n), m_price(unitPrice), m_quantity(quantity), m_total(unitPrice * quantity),
      m_quantityText(new VTextController(CartLineText::quantity(quantity), this)),
      m_totalText(new VTextController(CartLineText::amountField(m_total), this))
{
    setObjectName(QStringLiteral("cartLineEditDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *price = new VText(l10n.unitPriceLabel() + u": "_qs + Formatters::amount(unitPrice),
                            AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::muted), this);
    price->setObjectName(QStringLiteral("cartLineEditPrice"));
    price->setThemedColor(AppColors::ink2, AppColors::darkInk2);
    column->addWidget(price);

    m_quantityField = new VTextField(l10n.quantity(), m_quantityText, this);
    m_quantityField->setObjectName(QStringLiteral("cartLineEditQuantity"));
    m_quantityField->setKeyboardType(VKeyboardType::decimal);
    connect(m_quantityField, &VTextField::changed, this, &CartLineEditDialog::onQuantityChanged);
    column->addWidget(m_quantityField);

    m_totalField = new VTextField(l10n.totalLinePrice(), m_totalText, this);
    m_totalField->setObjectName(QStringLiteral("cartLineEditTotal"));
    m_totalField->setKeyboardType(VKeyboardType::decimal);
    connect(m_totalField, &VTextField::changed, this, &CartLineEditDialog::onTotalChanged);
    column->addWidget(m_totalField);

    auto *noteBox = new NoteBox(this);
    auto *noteColumn = new QVBoxLayout(noteBox);
    noteColumn->setContentsMargins(12, 10, 12, 10);
    m_note = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::info), noteBox);
    m_note->setObjectName(QStringLiteral("cartLineEditNote"));
    m_note->setThemedColor(AppColors::info, AppColors::infoBright);
    noteColumn->addWidget(m_note);
    column->addWidget(noteBox);
    // Needs m_note to exist, so it comes last. The mode is still none here, which shows the
    // quantity note.
    showNote();
}

VConfirmDialog *CartLineEditDialog::open(QWidget *context, double unitPrice, double quantity,
                                         std::function<void(double)> onSave)
{
    if (!context)
        return nullptr;
    const AppLocalizations &l10n = messagesFor(context);
    auto *form = new CartLineEditDialog(l10n, unitPrice, quantity);
    VConfirmOptions options;
    options.confirmLabel = l10n.save();
    options.cancelLabel = l10n.cancel();
    options.content = form;
    options.initialFocus = form->quantityField()->input();
    // The form is captured as a plain pointer, so it must still be alive when Save runs. The
    // quantity is read at that moment, after the last edit, and an empty onSave is skipped.
    options.onConfirm = [form, onSave = std::move(onSave)] {
        if (onSave)
            onSave(form->quantity());
        return true;
    };
    return VConfirmDialog::open(context, QString(), l10n.editCartItem(), options);
}

QString CartLineEditDialog::note() const
{
    return m_note->text();
}

void CartLineEditDialog::onQuantityChanged(const QString &text)
{
    // Blank or unreadable text stands for one of the unit.
    const double typed = NumberText::read(text).value_or(1.0);
    // The floor acts on the stored number, while the typed text stays as it is: with a price of 5,
    // typing 0 stores 0.01 and a total of 0.05.
    m_quantity = std::max(typed, smallestQuantity);
    m_mode = Mode::quantity;
    m_quantityTyped = true;
    m_total = m_price * m_quantity;
    m_totalText->setText(CartLineText::amountField(m_total));
    showNote();
}

void CartLineEditDialog::onTotalChanged(const QString &text)
{
    const double typed = std::max(NumberText::read(text).value_or(0.0), 0.0);
    m_total = typed;
    // With a quantity already typed, the new total is kept for lineTotal() but neither the
    // quantity nor the note follows, so the total may differ from price times quantity.
    if (m_quantityTyped)
        return;
    m_mode = Mode::price;
    // At a price of 4, a total of 10 gives a quantity of 2.5. A price of zero can't be divided by,
    // so the quantity stays as it was.
    if (m_price > 0) {
        const double worked = std::max(typed / m_price, smallestQuantity);
        // A total too large to divide leaves the quantity as it was.
        if (std::isfinite(worked))
            m_quantity = worked;
    }
    m_quantityText->setText(CartLineText::quantity(m_quantity));
    showNote();
}

void CartLineEditDialog::showNote()
{
    m_note->setText(m_mode == Mode::price ? m_l10n.priceFirstNote() : m_l10n.quantityFirstNote());
}
