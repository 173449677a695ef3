/*
 * Carries a variant from record to form and back. textsOf turns it into field texts, the
 * constructor puts these into controllers and fields, and on save the texts pass validate, become
 * VariantFields in fieldsOf and go to the repository. m_variant decides between adding and
 * editing, m_saving keeps out a second save, and m_saved is the result that showVariantEditSheet
 * hands back. open builds the form and gives it to a draggable sheet; save is a coroutine, so the
 * form may be gone when it resumes.
 */
#include "features/products/ui/widgets/variant_edit_sheet.h"

#include "features/products/ui/widgets/product_form_layout.h"
#include "features/products/ui/widgets/product_form_values.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFuture>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

namespace {
constexpr int saveButtonHeight = 48;
constexpr VSheet::DragRange sheetHeights{0.5, 0.85, 0.95};

// Gives nothing for a fraction, such as 2.5, or for a magnitude beyond the 32-bit maximum,
// 2147483647. The bound also keeps the cast to qint64 defined, and the floor test turns away NaN,
// which equals nothing. Negative whole numbers pass.
std::optional<qint64> variantWholeOf(const QString &text)
{
    const std::optional<double> value = NumberText::read(text);
    if (!value || std::floor(*value) != *value || std::abs(*value) > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint64(*value);
}

} // namespace

QCoro::Task<bool> VariantEditSheet::showVariantEditSheet(QWidget *context, AppScope &scope, QString productId,
                                                         std::optional<ProductVariant> variant)
{
    if (!context)
        co_return false;
    VariantEditSheet *form = open(context, scope, std::move(productId), std::move(variant));
    // The lambda reads wasSaved off the form when the sheet closes, so m_saved has to be set
    // before that.
    auto closed =
        untilSheetClosed<VariantEditSheet, bool>(form, [](const VariantEditSheet &f) { return f.wasSaved(); });
    co_return co_await closed;
}

VariantEditSheet *VariantEditSheet::open(QWidget *context, AppScope &scope, QString productId,
                                         std::optional<ProductVariant> variant)
{
    // Made inside the window first, so its texts follow the screen's direction; the sheet then
    // takes it into its panel.
    auto *form =
        new VariantEditSheet(scope, std::move(productId), std::move(variant), context ? context->window() : nullptr);
    VSheet::openDraggable(context, form, sheetHeights);
    // Set after the sheet takes the form, since a widget given a new parent is hidden and would
    // lose the focus.
    form->m_name->input()->setFocus();
    return form;
}

VariantEditSheet::Texts VariantEditSheet::textsOf(const std::optional<ProductVariant> &variant)
{
    Texts texts;
    if (!variant) {
        // Name, codes and prices stay empty, so the two prices of a new variant begin blank and
        // not as 0.00.
        texts.quantity = texts.tax = texts.discount = texts.lowStock = u"0"_qs;
        return texts;
    }
    texts.name = variant->name;
    texts.nameAr = variant->nameAr.value_or(QString());
    texts.code = variant->code.value_or(QString());
    texts.barcode = variant->barcode.value_or(QString());
    texts.sellingPrice = NumberText::writeFixed(variant->sellingPrice, 2);
    texts.purchasePrice = NumberText::writeFixed(variant->purchasePrice, 2);
    texts.quantity = NumberText::writeShort(variant->quantity);
    texts.tax = NumberText::write(variant->tax);
    texts.discount = NumberText::write(variant->discount);
    texts.lowStock = NumberText::writeShort(variant->reorderLevel);
    return texts;
}

bool VariantEditSheet::numberAccepted(const QString &text)
{
    // Tests readability alone; no range is applied here.
    return NumberText::readCell(text).readable();
}

bool VariantEditSheet::wholeNumberAccepted(const QString &text)
{
    // Blank passes because fieldsOf turns it into 0.
    return text.trimmed().isEmpty() || variantWholeOf(text).has_value();
}

// Meant for texts that validate has passed: here an unreadable number becomes 0 without a message.
VariantFields VariantEditSheet::fieldsOf(const Texts &texts)
{
    auto real = [](const QString &text) { return NumberText::read(text).value_or(0.0); };
    VariantFields fields;
    fields.name = texts.name.trimmed();
    // The sheet shows every text: one left empty is given as the empty text, which clears it.
    fields.nameAr = texts.nameAr.trimmed();
    fields.code = texts.code.trimmed();
    fields.barcode = texts.barcode.trimmed();
    fields.sellingPrice = real(texts.sellingPrice);
    fields.purchasePrice = real(texts.purchasePrice);
    fields.quantity = real(texts.quantity);
    fields.tax = real(texts.tax);
    fields.discount = real(texts.discount);
    // Read by the same function as the check, so the value saved is the one that was accepted.
    fields.reorderLevel = variantWholeOf(texts.lowStock).value_or(0);
    return fields;
}

// scope is held by reference and must outlive the form. The order of the steps matters:
// controllers before the fields that use them, and m_form before addField, which makes its fields
// children of it.
VariantEditSheet::VariantEditSheet(AppScope &scope, QString productId, std::optional<ProductVariant> variant,
                                   QWidget *parent)
    : QWidget(parent), m_scope(scope), m_productId(std::move(productId)), m_variant(std::move(variant))
{
    setObjectName(QStringLiteral("variantEditSheet"));
    const Texts start = textsOf(m_variant);
    m_nameCtrl = new VTextController(start.name, this);
    m_nameArCtrl = new VTextController(start.nameAr, this);
    m_codeCtrl = new VTextController(start.code, this);
    m_barcodeCtrl = new VTextController(start.barcode, this);
    m_sellingPriceCtrl = new VTextController(start.sellingPrice, this);
    m_purchasePriceCtrl = new VTextController(start.purchasePrice, this);
    m_quantityCtrl = new VTextController(start.quantity, this);
    m_taxCtrl = new VTextController(start.tax, this);
    m_discountCtrl = new VTextController(start.discount, this);
    m_lowStockCtrl = new VTextController(start.lowStock, this);

    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto check = [this](bool (*accepted)(const QString &)) { return ProductFormLayout::check(this, accepted); };

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    // Made without a parent: setWidget hands it to the scroll area, which then owns it.
    m_form = new QWidget;
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(14);
    scroll->setWidget(m_form);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new VIcon(VIcons::inventory, 24, AppTheme::of(this).colorScheme.primary, m_form));
    auto *title =
        new VText(isEdit() ? tr(u"Edit Variant"_qs, u"تعديل متغير"_qs) : tr(u"Add Variant"_qs, u"إضافة متغير"_qs),
                  AppTextStyle::fromMetrics(AppTypeScale::headlineSmall, {}), m_form);
    title->setObjectName(QStringLiteral("variantSheetTitle"));
    heading->addWidget(title, 1);
    column->addLayout(heading);

    const QString nameLabel = tr(u"Variant Name"_qs, u"اسم المتغير"_qs);
    // Qt's default tab order is the order of creation, so the fields are made in the order they
    // are shown.
    m_name = addField(QStringLiteral("variantNameField"), nameLabel + u" (EN) *"_qs, m_nameCtrl);
    m_name->setValidator(check(&ProductFormValues::nameAccepted));
    column->addWidget(m_name);
    VTextField *nameAr = addField(QStringLiteral("variantNameArField"), nameLabel + u" (AR)"_qs, m_nameArCtrl);
    nameAr->lineEdit()->setLayoutDirection(Qt::RightToLeft);
    column->addWidget(nameAr);

    VTextField *code =
        addField(QStringLiteral("variantCodeField"), tr(u"Variant Code"_qs, u"رمز المتغير"_qs), m_codeCtrl);
    VTextField *barcode =
        addField(QStringLiteral("variantBarcodeField"), tr(u"Barcode"_qs, u"الباركود"_qs), m_barcodeCtrl);
    column->addLayout(ProductFormLayout::pairRow(code, barcode));

    m_sellingPrice = addField(QStringLiteral("variantSellingPriceField"),
                              tr(u"Selling Price"_qs, u"سعر البيع"_qs) + u" *"_qs, m_sellingPriceCtrl);
    m_sellingPrice->setKeyboardType(VKeyboardType::decimal);
    m_sellingPrice->setValidator(check(&ProductFormValues::priceAccepted));
    m_purchasePrice = addField(QStringLiteral("variantPurchasePriceField"), tr(u"Purchase Price"_qs, u"سعر الشراء"_qs),
                               m_purchasePriceCtrl);
    m_purchasePrice->setKeyboardType(VKeyboardType::decimal);
    m_purchasePrice->setValidator(check(&VariantEditSheet::numberAccepted));
    column->addLayout(ProductFormLayout::pairRow(m_sellingPrice, m_purchasePrice));

    m_quantity = addField(QStringLiteral("variantQuantityField"), tr(u"Stock Quantity"_qs, u"الكمية في المخزون"_qs),
                          m_quantityCtrl);
    m_quantity->setKeyboardType(VKeyboardType::number);
    // Stock may have a fraction, so it takes the plain number check, unlike the low-stock level,
    // which must be whole.
    m_quantity->setValidator(check(&VariantEditSheet::numberAccepted));
    m_tax = addField(QStringLiteral("variantTaxField"), tr(u"Tax Rate (%)"_qs, u"نسبة الضريبة (%)"_qs), m_taxCtrl);
    m_tax->setKeyboardType(VKeyboardType::decimal);
    m_tax->setValidator(check(&VariantEditSheet::numberAccepted));
    column->addLayout(ProductFormLayout::pairRow(m_quantity, m_tax));

    m_discount =
        addField(QStringLiteral("variantDiscountField"), tr(u"Discount Amount"_qs, u"مبلغ الخصم"_qs), m_discountCtrl);
    m_discount->setKeyboardType(VKeyboardType::decimal);
    m_discount->setValidator(check(&VariantEditSheet::numberAccepted));
    m_lowStock =
        addField(QStringLiteral("variantLowStockField"), tr(u"Low Stock"_qs, u"مخزون منخفض"_qs), m_lowStockCtrl);
    m_lowStock->setKeyboardType(VKeyboardType::number);
    m_lowStock->setValidator(check(&VariantEditSheet::wholeNumberAccepted));
    column->addLayout(ProductFormLayout::pairRow(m_discount, m_lowStock));
    // Submitting the last field saves as the button does; save itself turns away a call that comes
    // while one is running.
    connect(m_lowStock, &VTextField::submitted, this, [this] { save(); });

    m_save = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::lg, m_form);
    m_save->setObjectName(QStringLiteral("variantSaveButton"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    m_save->setFixedHeight(saveButtonHeight);
    // Nothing awaits the task here; a QCoro task starts at once and runs on after its handle is
    // dropped.
    m_save->setOnPressed([this] { save(); });
    column->addSpacing(4);
    column->addWidget(m_save);
    column->addStretch(1);
}

// Needs m_form. The field is not placed in a layout: the caller does this, alone or through
// pairRow.
VTextField *VariantEditSheet::addField(const QString &objectName, const QString &label, VTextController *ctrl)
{
    auto *field = new VTextField(label, ctrl, m_form);
    field->setObjectName(objectName);
    field->setTextInputAction(VTextInputAction::next);
    return field;
}

QSize VariantEditSheet::sizeHint() const
{
    // A scroll area limits its own size hint, so the form inside it is asked instead.
    return m_form->sizeHint();
}

VariantEditSheet::Texts VariantEditSheet::texts() const
{
    // Filled by position, so the order must follow the members of Texts; all are QString, and a
    // swapped pair would still compile.
    return {m_nameCtrl->text(),         m_nameArCtrl->text(),        m_codeCtrl->text(),     m_barcodeCtrl->text(),
            m_sellingPriceCtrl->text(), m_purchasePriceCtrl->text(), m_quantityCtrl->text(), m_taxCtrl->text(),
            m_discountCtrl->text(),     m_lowStockCtrl->text()};
}

bool VariantEditSheet::validate()
{
    // Every field shows its message, not only the first that fails.
    bool ok = true;
    // validate() stands left of &&, so it runs even when ok is already false. The fields left out
    // have no validator.
    for (VTextField *field : {m_name, m_sellingPrice, m_purchasePrice, m_quantity, m_tax, m_discount, m_lowStock})
        ok = field->validate() && ok;
    return ok;
}

QCoro::Task<void> VariantEditSheet::save()
{
    // m_saving is raised before the first await, so a second submit during a write ends here.
    if (m_saving || !validate())
        co_return;
    QPointer<VariantEditSheet> self(this);
    m_saving = true;
    m_save->setLoading(true);
    // The texts are taken before any await, so typing during the write does not change what is
    // stored.
    const VariantFields fields = fieldsOf(texts());
    ProductVariantRepository &repository = m_scope.service<ProductVariantRepository>();
    QString failure;
    bool written = false;
    try {
        if (m_variant) {
            auto updated = repository.update(m_variant->id, fields);
            co_await updated;
        } else {
            auto created = repository.create(m_productId, fields);
            co_await created;
        }
        // Reached only when the write did not throw; both outcomes then pass the self test below.
        written = true;
    } catch (const std::exception &e) {
        failure = ResponsiveContext::failureText(self, e);
    }
    // The write has finished either way, but no member may be touched once the form is deleted.
    if (!self)
        co_return;
    // Back to idle in both cases, so a failed save can be tried again with the same texts.
    m_saving = false;
    m_save->setLoading(false);
    // The two messages of a save are English in both languages.
    if (!written) {
        qWarning().noquote() << "VariantEditSheet: save failed:" << failure;
        VToast::show(this, u"Error: "_qs + failure, {VToastKind::danger});
        co_return;
    }
    // Set ahead of closing, since the result of the sheet is read through wasSaved. saved() goes
    // out before the form is asked to close.
    m_saved = true;
    VToast::show(this, isEdit() ? u"Variant updated"_qs : u"Variant created"_qs, {VToastKind::ok});
    emit saved();
    closeHost();
}

void VariantEditSheet::closeHost()
{
    ProductFormLayout::closeSheet(this);
}
