/*
 * Builds the product form and runs it from opening to saving: the constructor lays out the bar and
 * a stack of two pages, starts the three choice watches and, given an id, reads that product into
 * the fields. Texts live in the controllers, choices in their widgets and the expiry date in a
 * member; fill() writes them and values() reads them back, so a new field belongs in both. m_load
 * and m_saving decide whether Save can run, and refreshSaveButtons() must follow a change to
 * either. The coroutines hold a QPointer to the screen and check it before they update the screen
 * after a wait.
 */
#include "features/products/ui/screens/add_edit_product_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/local_days.h"
#include "features/brands/data/brand_repository.h"
#include "features/categories/data/category_repository.h"
#include "features/products/data/product_repository.h"
#include "features/products/ui/widgets/product_form_choice.h"
#include "features/products/ui/widgets/product_form_layout.h"
#include "features/units/data/unit_l10n.h"
#include "features/units/data/unit_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The heights in paintEvent() are plain numbers that fit this edge: the glyph takes 30 to 62 and
// the caption 70 to 106 of the 120, so another edge needs them moved too.
constexpr int imageTileEdge = 120;

// The image tile: the form shows where a picture would go but never sets one.
class ImageTile : public QWidget
{
public:
    ImageTile(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
    {
        setFixedSize(imageTileEdge, imageTileEdge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Asked for at each paint, so the tile follows the theme in force at that moment.
        const AppTheme theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A 1-wide pen is drawn centred on its path. Set in by half a pixel, the path runs from
        // 0.5 to 119.5 and the border covers whole pixels; on the bare rectangle half of it would
        // fall outside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        painter.fillPath(path, theme.mode.sunken);
        painter.setPen(QPen(theme.mode.border, 1));
        painter.drawPath(path);
        // Centred by hand: 120 / 2 - 16 = 44, so the 32-wide glyph spans 44 to 76.
        const QRectF glyph(width() / 2.0 - 16, 30, 32, 32);
        VIcons::paint(painter, VIcons::upload, glyph, theme.mode.text2);
        const AppTextStyle style = AppTextStyle::fromMetrics(AppTypeScale::labelSmall, theme.mode.text2);
        painter.setFont(style.font());
        painter.setPen(style.color);
        painter.drawText(QRectF(6, 70, width() - 12, 36), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         m_caption);
    }

private:
    QString m_caption;
};

// Makes text for the read-only expiry field and nothing else. It is never parsed back: values()
// takes the date from m_expiryDate.
QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

// The order of the steps matters. The controllers exist before buildForm() hands them to fields,
// m_pages exists before buildForm() uses it as a parent, and the choices exist before
// watchChoices() fills them.
AddEditProductScreen::AddEditProductScreen(AppScope &scope, std::optional<QString> id, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(id)), m_nameCtrl(new VTextController(this)),
      m_nameArCtrl(new VTextController(this)), m_codeCtrl(new VTextController(this)),
      m_sellingPriceCtrl(new VTextController(this)), m_purchasePriceCtrl(new VTextController(this)),
      m_quantityCtrl(new VTextController(this)), m_taxCtrl(new VTextController(this)),
      m_discountCtrl(new VTextController(this)), m_reorderLevelCtrl(new VTextController(this)),
      m_expiryAlertDaysCtrl(new VTextController(this)), m_expiryTextCtrl(new VTextController(this))
{
    setObjectName(QStringLiteral("addEditProductScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The bar: back, the title, and Save at its end.
    auto *bar = new QHBoxLayout;
    const int side = int(ResponsiveContext::contentPadding(this));
    bar->setContentsMargins(side - 8, 10, side, 6);
    bar->setSpacing(8);
    m_back = VIconButton::back(tr2(u"Back"_qs, u"رجوع"_qs), this);
    m_back->setObjectName(QStringLiteral("productFormBackButton"));
    // Leaves at once and without a result; whatever was typed is dropped without a question.
    m_back->setOnPressed([this] { closeRoute(false); });
    bar->addWidget(m_back);
    // The title goes by the id, not by the row, so it reads "Edit Product" while the row is still
    // being read and also when there is none.
    m_title =
        new VText(isEditing() ? tr2(u"Edit Product"_qs, u"تعديل منتج"_qs) : tr2(u"Add Product"_qs, u"إضافة منتج"_qs),
                  AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this);
    m_title->setObjectName(QStringLiteral("productFormTitle"));
    m_title->setMaxLines(1);
    bar->addWidget(m_title, 1);
    m_saveTop = new VButton(tr2(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::md, this);
    m_saveTop->setObjectName(QStringLiteral("productSaveButton"));
    m_saveTop->setDsIcon(VIcons::check);
    bar->addWidget(m_saveTop);
    column->addLayout(bar);

    m_pages = new QStackedWidget(this);
    // The first page added to a QStackedWidget becomes the current one, so the form shows until
    // showMissing() switches away from it.
    m_pages->addWidget(buildForm());
    // Starts without a title; showMissing() sets the one that fits the reason.
    m_missing = new VEmptyState(QString(), m_pages);
    m_missing->setObjectName(QStringLiteral("productFormMissing"));
    m_missing->setDsIcon(VIcons::product);
    m_pages->addWidget(m_missing);
    column->addWidget(m_pages, 1);

    watchChoices();
    if (m_id) {
        // Marked before the read starts, so the row is read once whatever happens meanwhile.
        m_load = Load::reading;
        // The returned task is not kept. A QCoro task starts running when it is called and carries
        // on after its Task object is dropped.
        loadProduct();
    }
    // Needed for a new product too: neither Save button has a handler until this call gives it
    // one.
    refreshSaveButtons();
}

AddEditProductScreen::~AddEditProductScreen() = default;

QString AddEditProductScreen::tr2(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Sets up what the text fields have in common; icon, keyboard and validator are left to the
// caller. The controller belongs to the screen, not to the field, so the text can be read and
// written without a pointer to the field.
VTextField *AddEditProductScreen::addField(QWidget *form, const QString &objectName, const QString &label,
                                           VTextController *ctrl)
{
    auto *field = new VTextField(label, ctrl, form);
    field->setObjectName(objectName);
    field->setTextInputAction(VTextInputAction::next);
    return field;
}

// Builds the form from top to bottom and returns the scroll area that holds it. Fields that are
// validated or changed later are kept in members; the Arabic name and the code have no validator
// and are reached through their controllers alone, so they stay local.
QWidget *AddEditProductScreen::buildForm()
{
    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("productFormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selectors limit the rule to the scroll area and its viewport. A bare background rule
    // would also reach the widgets inside the form.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #qt_scrollarea_viewport { background: transparent; }"));

    // The content keeps to a readable width and sits in the middle of a wide window.
    auto *outer = new QWidget;
    outer->setObjectName(QStringLiteral("productFormOuter"));
    // The page shows the screen's background; the scroll area would paint its own.
    outer->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(outer);
    const int side = int(ResponsiveContext::contentPadding(this));
    // Room below the last button, so it scrolls clear of the round point-of-sale button.
    centre->setContentsMargins(side, 8, side, 72);
    auto *form = new QWidget(outer);
    form->setObjectName(QStringLiteral("productForm"));
    form->setMaximumWidth(maxContentWidth);
    // The column takes nearly all the width up to its maximum; beyond that the spacers share
    // what is left, so it stays centred.
    centre->addStretch(1);
    // With 1120 to share out, the form stops at 720 and each spacer gets about 200. With 600, the
    // 1 : 1000 : 1 split leaves each spacer less than one pixel.
    centre->addWidget(form, 1000, Qt::AlignTop);
    centre->addStretch(1);
    scroll->setWidget(outer);

    auto *col = new QVBoxLayout(form);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    // Read once while the form is built, unlike the tile above, which asks the theme at each
    // paint.
    const QColor iconColor = AppTheme::of(this).mode.text2;
    auto icon = [&](VIconData data) { return VIcon::toIcon(data, iconColor); };
    // Turns a plain text test of ProductFormValues into a field validator. It takes a bare
    // function pointer, so a test that needs captured state does not fit here.
    auto check = [this](bool (*accepted)(const QString &)) { return ProductFormLayout::check(this, accepted); };

    col->addWidget(new ImageTile(tr2(u"Product Image"_qs, u"صورة المنتج"_qs), form), 0, Qt::AlignHCenter);

    m_name = addField(form, QStringLiteral("productNameField"), tr2(u"Product Name"_qs, u"اسم المنتج"_qs), m_nameCtrl);
    m_name->setPrefixIcon(icon(VIcons::product));
    m_name->setRequired(true);
    m_name->setValidator(check(&ProductFormValues::nameAccepted));
    col->addWidget(m_name);

    auto *nameAr = addField(form, QStringLiteral("productNameArField"),
                            tr2(u"Product Name (Arabic)"_qs, u"اسم المنتج (عربي)"_qs), m_nameArCtrl);
    nameAr->setPrefixIcon(icon(VIcons::translate));
    col->addWidget(nameAr);

    auto *code = addField(form, QStringLiteral("productCodeField"),
                          tr2(u"Product Code / Barcode"_qs, u"كود المنتج / الباركود"_qs), m_codeCtrl);
    code->setPrefixIcon(icon(VIcons::barcode));
    col->addWidget(code);

    m_sellingPrice = addField(form, QStringLiteral("productSellingPriceField"),
                              tr2(u"Selling Price"_qs, u"سعر البيع"_qs), m_sellingPriceCtrl);
    m_sellingPrice->setKeyboardType(VKeyboardType::decimal);
    m_sellingPrice->setValidator(check(&ProductFormValues::sellingPriceAccepted));
    m_purchasePrice = addField(form, QStringLiteral("productPurchasePriceField"),
                               tr2(u"Purchase Price"_qs, u"سعر الشراء"_qs), m_purchasePriceCtrl);
    m_purchasePrice->setKeyboardType(VKeyboardType::decimal);
    m_purchasePrice->setValidator(check(&ProductFormValues::numberAccepted));
    col->addLayout(ProductFormLayout::pairRow(m_sellingPrice, m_purchasePrice));

    m_quantity = addField(form, QStringLiteral("productQuantityField"),
                          tr2(u"Stock Quantity"_qs, u"الكمية في المخزون"_qs), m_quantityCtrl);
    m_quantity->setKeyboardType(VKeyboardType::number);
    m_quantity->setValidator(check(&ProductFormValues::numberAccepted));
    m_tax =
        addField(form, QStringLiteral("productTaxField"), tr2(u"Tax Rate (%)"_qs, u"نسبة الضريبة (%)"_qs), m_taxCtrl);
    m_tax->setKeyboardType(VKeyboardType::decimal);
    m_tax->setValidator(check(&ProductFormValues::numberAccepted));
    col->addLayout(ProductFormLayout::pairRow(m_quantity, m_tax));

    m_reorderLevel = addField(form, QStringLiteral("productReorderLevelField"),
                              tr2(u"Low Stock Alert Qty"_qs, u"حد التنبيه للمخزون المنخفض"_qs), m_reorderLevelCtrl);
    m_reorderLevel->setHint(tr2(u"0 = use system default"_qs, u"0 = استخدم الإعداد الافتراضي"_qs));
    m_reorderLevel->setPrefixIcon(icon(VIcons::alert));
    m_reorderLevel->setKeyboardType(VKeyboardType::number);
    m_reorderLevel->setValidator(check(&ProductFormValues::wholeNumberAccepted));
    col->addWidget(m_reorderLevel);

    m_expiry = addField(form, QStringLiteral("productExpiryField"), tr2(u"Expiry Date"_qs, u"تاريخ الانتهاء"_qs),
                        m_expiryTextCtrl);
    m_expiry->setPrefixIcon(icon(VIcons::calendar));
    m_expiry->setHint(tr2(u"No Expiry"_qs, u"بدون تاريخ انتهاء"_qs));
    // With typing shut off, the date changes only through the picker, the clear button or fill().
    // All of them go through setExpiryDate(), so the shown text cannot drift from m_expiryDate.
    m_expiry->lineEdit()->setReadOnly(true);
    m_expiry->lineEdit()->setCursor(Qt::PointingHandCursor);
    // The inner line edit is the widget that receives the clicks and keys, so the filter sits on
    // it and not on the VTextField around it.
    m_expiry->lineEdit()->installEventFilter(this);
    m_expiryClear = new VIconButton(VIcons::close, tr2(u"Clear"_qs, u"مسح"_qs), VButtonVariant::ghost, m_expiry);
    m_expiryClear->setObjectName(QStringLiteral("productExpiryClearButton"));
    m_expiryClear->setEdge(28);
    m_expiryClear->setIconEdge(14);
    m_expiryClear->setOnPressed([this] { setExpiryDate(std::nullopt); });
    m_expiry->setSuffixWidget(m_expiryClear);
    m_alertDays = addField(form, QStringLiteral("productAlertDaysField"), tr2(u"Alert Days"_qs, u"أيام التنبيه"_qs),
                           m_expiryAlertDaysCtrl);
    m_alertDays->setHint(u"30"_qs);
    m_alertDays->setPrefixIcon(icon(VIcons::bell));
    m_alertDays->setKeyboardType(VKeyboardType::number);
    m_alertDays->setValidator(check(&ProductFormValues::wholeNumberAccepted));
    col->addLayout(ProductFormLayout::pairRow(m_expiry, m_alertDays));
    // Brings the text and the clear button into the "no date" state. It has to come after
    // m_expiryClear is created, because setExpiryDate() shows or hides that button.
    setExpiryDate(std::nullopt);

    // Whole-number fields keep only the digits typed into them.
    for (VTextField *digits : {m_reorderLevel, m_alertDays}) {
        connect(digits, &VTextField::changed, this, [digits](const QString &text) {
            const QString kept = ProductFormValues::digitsOnly(text);
            // This test also ends the recursion: if setText() reports a change of its own, the
            // second pass finds nothing left to strip and stops.
            if (kept != text)
                digits->controller()->setText(kept);
        });
    }

    // The multi-unit switch: its title and line at the start, the switch at the end.
    auto *multiRow = new QHBoxLayout;
    multiRow->setSpacing(12);
    auto *multiTexts = new QVBoxLayout;
    multiTexts->setSpacing(2);
    multiTexts->addWidget(new VText(tr2(u"Multi-Unit"_qs, u"الوحدات الإضافية"_qs),
                                    AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), form));
    auto *multiLine = new VText(tr2(u"Allow selling in alternative units"_qs, u"السماح بالبيع بوحدات بديلة"_qs),
                                AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), form);
    multiTexts->addWidget(multiLine);
    multiRow->addLayout(multiTexts, 1);
    m_multiUnit = new QCheckBox(form);
    m_multiUnit->setObjectName(QStringLiteral("productMultiUnitSwitch"));
    // The box carries no text of its own, since the title is a separate widget, so a screen reader
    // needs the name from here.
    m_multiUnit->setAccessibleName(tr2(u"Multi-Unit"_qs, u"الوحدات الإضافية"_qs));
    multiRow->addWidget(m_multiUnit, 0, Qt::AlignVCenter);
    col->addLayout(multiRow);

    m_discount = addField(form, QStringLiteral("productDiscountField"), tr2(u"Discount Amount"_qs, u"مبلغ الخصم"_qs),
                          m_discountCtrl);
    m_discount->setKeyboardType(VKeyboardType::decimal);
    m_discount->setValidator(check(&ProductFormValues::numberAccepted));
    m_discountType = new ProductFormChoice(tr2(u"Discount Type"_qs, u"نوع الخصم"_qs), std::nullopt, form);
    m_discountType->setObjectName(QStringLiteral("productDiscountTypeChoice"));
    // The second part of each entry, "flat" or "percent", is the value that values() hands on; the
    // first is only the label and follows the language.
    m_discountType->setEntries(
        {{tr2(u"Flat"_qs, u"ثابت"_qs), u"flat"_qs}, {tr2(u"Percentage"_qs, u"نسبة مئوية"_qs), u"percent"_qs}});
    // The same value is the fallback in values(); keep the two alike.
    m_discountType->setValue(u"flat"_qs);
    col->addLayout(ProductFormLayout::pairRow(m_discount, m_discountType));

    const QString brandLabel = tr2(u"Brand"_qs, u"العلامة التجارية"_qs);
    const QString unitLabel = tr2(u"Unit"_qs, u"الوحدة"_qs);
    m_category = new ProductFormChoice(tr2(u"Category"_qs, u"التصنيف"_qs), tr2(u"All"_qs, u"الكل"_qs), form);
    m_category->setObjectName(QStringLiteral("productCategoryChoice"));
    col->addWidget(m_category);
    m_brand = new ProductFormChoice(brandLabel, u"-- "_qs + brandLabel + u" --"_qs, form);
    m_brand->setObjectName(QStringLiteral("productBrandChoice"));
    col->addWidget(m_brand);
    m_unit = new ProductFormChoice(unitLabel, u"-- "_qs + unitLabel + u" --"_qs, form);
    m_unit->setObjectName(QStringLiteral("productUnitChoice"));
    col->addWidget(m_unit);

    // Does the same as the Save in the bar. Neither gets its handler where it is built:
    // refreshSaveButtons() sets both together, so they cannot disagree.
    m_saveBottom = new VButton(tr2(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::lg, form);
    m_saveBottom->setObjectName(QStringLiteral("productSaveBottomButton"));
    m_saveBottom->setDsIcon(VIcons::check);
    m_saveBottom->setFullWidth(true);
    col->addSpacing(4);
    col->addWidget(m_saveBottom);
    col->addStretch(1);
    return scroll;
}

// Starts one watch for each of the three choices and keeps its handle in a member, so the watches
// live as long as the screen. Each delivery builds the complete list anew and replaces the
// entries, so nothing is merged with what was there before.
void AddEditProductScreen::watchChoices()
{
    const bool rtl = ResponsiveContext::isRtl(this);
    // The choices offer every row, whatever search a list screen left behind.
    auto named = [rtl](const QString &name, const std::optional<QString> &nameAr) {
        // The Arabic name is used only in a right-to-left layout and only when it is filled in; a
        // category named "Milk" without one shows as "Milk" there too.
        return rtl && nameAr && !nameAr->isEmpty() ? *nameAr : name;
    };
    // The callbacks capture these guarded pointers and no pointer to the screen, so one that runs
    // after its choice is gone does nothing to it.
    QPointer<ProductFormChoice> category = m_category;
    QPointer<ProductFormChoice> brand = m_brand;
    QPointer<ProductFormChoice> unit = m_unit;
    // Makes the error callback for one choice. It keeps `what` as a bare pointer, so pass string
    // literals, which last as long as the program.
    auto failed = [](QPointer<ProductFormChoice> choice, const char *what) {
        return [choice, what](const QString &error) {
            qWarning().noquote() << "AddEditProductScreen: reading" << what << "failed:" << error;
            if (choice)
                choice->setFailed();
        };
    };
    // All three are marked before the first watch starts. Marked afterwards, a choice whose rows
    // came at once would be put back to reading.
    for (ProductFormChoice *choice : {m_category, m_brand, m_unit})
        choice->setReading();

    m_categoryWatch = m_scope.service<CategoryRepository>().watchAll(
        std::nullopt,
        [category, named](const std::vector<Category> &rows) {
            std::vector<ProductFormChoice::Entry> entries;
            for (const Category &row : rows)
                entries.push_back({named(row.name, row.nameAr), row.id});
            if (category)
                category->setEntries(entries);
        },
        failed(category, "categories"));
    m_brandWatch = m_scope.service<BrandRepository>().watchAll(
        std::nullopt,
        [brand, named](const std::vector<Brand> &rows) {
            std::vector<ProductFormChoice::Entry> entries;
            for (const Brand &row : rows)
                entries.push_back({named(row.name, row.nameAr), row.id});
            if (brand)
                brand->setEntries(entries);
        },
        failed(brand, "brands"));
    m_unitWatch = m_scope.service<UnitRepository>().watchAll(
        std::nullopt,
        [unit, rtl](const std::vector<Unit> &rows) {
            std::vector<ProductFormChoice::Entry> entries;
            for (const Unit &row : rows) {
                // Units get their name from UnitL10n instead of the `named` helper above.
                QString text = UnitL10n::localizedName(row, rtl);
                // The short name goes in brackets after the name, as in "Kilogram (kg)"; a missing
                // or empty one adds no brackets.
                if (row.shortName && !row.shortName->isEmpty())
                    text += u" ("_qs + *row.shortName + u')';
                entries.push_back({text, row.id});
            }
            if (unit)
                unit->setEntries(entries);
        },
        failed(unit, "units"));
}

// Ends in one of two states: loaded, with the fields filled, or missing, with the form replaced. A
// read that throws and an id without a row both end as missing and differ only in the title shown
// and the log line.
QCoro::Task<void> AddEditProductScreen::loadProduct()
{
    // Taken before the wait, because the user can leave the screen while the read is under way.
    QPointer<AddEditProductScreen> self(this);
    // A copy in the coroutine's own frame, so the log line below can use it after the wait without
    // reading a member.
    const QString id = *m_id;
    std::optional<Product> row;
    QString failure;
    try {
        auto read = m_scope.service<ProductRepository>().getById(id);
        row = co_await read;
    } catch (const std::exception &e) {
        failure = ResponsiveContext::failureText(self, e);
    }
    if (!self)
        co_return;
    // An empty failure text means that the read went through and found nothing; otherwise the
    // title is "Error: " followed by the text.
    if (!row) {
        if (!failure.isEmpty())
            qWarning().noquote() << "AddEditProductScreen: reading product" << id << "failed:" << failure;
        m_load = Load::missing;
        showMissing(failure.isEmpty() ? tr2(u"No data available"_qs, u"لا توجد بيانات"_qs)
                                      : tr2(u"Error"_qs, u"خطأ"_qs) + u": "_qs + failure);
        refreshSaveButtons();
        co_return;
    }
    // Kept as it was read, whatever is typed later. save() takes the id from it and passes it to
    // toChanges() as the row to compare with, and its presence is what makes save() update instead
    // of create.
    m_loaded = row;
    m_load = Load::loaded;
    fill(ProductFormValues::fromProduct(*row));
    refreshSaveButtons();
}

void AddEditProductScreen::fill(const ProductFormValues &values)
{
    m_nameCtrl->setText(values.name);
    m_nameArCtrl->setText(values.nameAr);
    m_codeCtrl->setText(values.code);
    m_sellingPriceCtrl->setText(values.sellingPrice);
    m_purchasePriceCtrl->setText(values.purchasePrice);
    m_quantityCtrl->setText(values.quantity);
    m_taxCtrl->setText(values.tax);
    m_discountCtrl->setText(values.discount);
    m_reorderLevelCtrl->setText(values.reorderLevel);
    m_expiryAlertDaysCtrl->setText(values.expiryAlertDays);
    m_discountType->setValue(values.discountType);
    // The choices get their entries from watches that run independently of this read, so a value
    // may be set here before its entry has arrived.
    m_category->setValue(values.categoryId);
    m_brand->setValue(values.brandId);
    m_unit->setValue(values.unitId);
    m_multiUnit->setChecked(values.multiUnitEnabled);
    // Goes through the setter and not straight to the member, so that the text and the clear
    // button follow.
    setExpiryDate(values.expiryDate);
}

// Collects the fields as they stand, without trimming, parsing or checking. It can be called at
// any time, so the result may hold text that validate() would refuse.
ProductFormValues AddEditProductScreen::values() const
{
    ProductFormValues values;
    values.name = m_nameCtrl->text();
    values.nameAr = m_nameArCtrl->text();
    values.code = m_codeCtrl->text();
    values.sellingPrice = m_sellingPriceCtrl->text();
    values.purchasePrice = m_purchasePriceCtrl->text();
    values.quantity = m_quantityCtrl->text();
    values.tax = m_taxCtrl->text();
    values.discount = m_discountCtrl->text();
    values.reorderLevel = m_reorderLevelCtrl->text();
    values.expiryAlertDays = m_expiryAlertDaysCtrl->text();
    values.discountType = m_discountType->value().value_or(u"flat"_qs);
    values.categoryId = m_category->value();
    values.brandId = m_brand->value();
    values.unitId = m_unit->value();
    // Taken from the member because the field's text has only the day, while the stored value also
    // has a time.
    values.expiryDate = m_expiryDate;
    values.multiUnitEnabled = m_multiUnit->isChecked();
    return values;
}

// The only place that writes m_expiryDate. It keeps the date, its text and the clear button in
// step; nullopt empties the field and hides the button.
void AddEditProductScreen::setExpiryDate(const std::optional<DateTime> &date)
{
    m_expiryDate = date;
    m_expiryTextCtrl->setText(date ? dayText(LocalDays::calendarDay(*date)) : QString());
    m_expiryClear->setVisible(date.has_value());
}

// Today is passed in and not read from the clock here, so the same arguments give the same range.
AddEditProductScreen::PickerRange AddEditProductScreen::pickerRange(const std::optional<QDate> &current,
                                                                    const QDate &today)
{
    return VDatePicker::expiryRange(current, today, today);
}

QCoro::Task<void> AddEditProductScreen::pickExpiryDate()
{
    // A further click or key press while the picker is open must not open a second one.
    if (m_pickerOpen)
        co_return;
    QPointer<AddEditProductScreen> self(this);
    m_pickerOpen = true;
    std::optional<QDate> current;
    // Reduced to a calendar day, so that the comparison after the wait is day against day and the
    // time plays no part.
    if (m_expiryDate)
        current = LocalDays::calendarDay(*m_expiryDate);
    const PickerRange range = pickerRange(current, QDate::currentDate());
    auto picking = VDatePicker::pick(this, range.initial, range.first, range.last);
    const std::optional<QDate> picked = co_await picking;
    if (!self)
        co_return;
    m_pickerOpen = false;
    // A day left as it was keeps the stored date-time; only a new day replaces it.
    if (picked && picked != current)
        setExpiryDate(LocalDays::midnight(*picked));
}

bool AddEditProductScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of the left button. The press is passed on, so the line edit still
    // handles it as usual.
    if (m_expiry && watched == m_expiry->lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        pickExpiryDate();
        return true;
    }
    if (m_expiry && watched == m_expiry->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Opens the picker from the keyboard. Returning true keeps the key from the line edit;
        // other keys, such as Tab, pass on, so moving between fields still works.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            pickExpiryDate();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool AddEditProductScreen::validate()
{
    // Every field shows its message, not only the first that fails.
    bool ok = true;
    // The call stands before `&& ok` so that it runs even after an earlier field has failed; the
    // other way round, the first failure would skip the rest. The list holds each field that was
    // given a validator, and a new one has to be added here to be checked on Save.
    for (VTextField *field :
         {m_name, m_sellingPrice, m_purchasePrice, m_quantity, m_tax, m_reorderLevel, m_alertDays, m_discount})
        ok = field->validate() && ok;
    return ok;
}

// Works out the state of both buttons afresh from m_load and m_saving. A new product (Load::none)
// and a loaded row give a working button unless a save is running.
void AddEditProductScreen::refreshSaveButtons()
{
    // An edit saves only once its row is there: an id without a row never becomes a new product.
    const bool waiting = m_load == Load::reading;
    const bool blocked = m_load == Load::missing;
    for (VButton *button : {m_saveTop, m_saveBottom}) {
        button->setLoading(m_saving || waiting);
        // The bar lies outside the stacked pages, so without this its Save would stay on view
        // beside the "missing" page.
        button->setVisible(!blocked);
        // The handler itself is taken away, so a press during a read or a save has nothing to
        // call.
        if (m_saving || waiting || blocked)
            button->setOnPressed({});
        else
            button->setOnPressed([this] { save(); });
    }
}

// Nothing switches back to the form afterwards, so this is the last state of the screen until it
// is closed.
void AddEditProductScreen::showMissing(const QString &title)
{
    m_missing->setTitle(title);
    m_pages->setCurrentWidget(m_missing);
}

// Checks the form, writes it, then reports and closes. A failed write leaves the screen open with
// its fields untouched, so Save can be pressed again.
QCoro::Task<void> AddEditProductScreen::save()
{
    // Repeats the conditions of refreshSaveButtons() because save() is public and can be called
    // without a button.
    if (m_saving || m_load == Load::reading || m_load == Load::missing)
        co_return;
    // Comes before m_saving is set, so a refused form has no flag to take back.
    if (!validate())
        co_return;
    QPointer<AddEditProductScreen> self(this);
    m_saving = true;
    refreshSaveButtons();
    // A snapshot from before the wait: what is typed while the write runs is not part of it.
    const ProductFormValues form = values();
    ProductRepository &repository = m_scope.service<ProductRepository>();
    std::optional<QString> savedId;
    QString failure;
    try {
        // m_loaded is set only by a successful read, so a new product takes the create branch. In
        // both branches savedId is filled only after the write has returned.
        if (m_loaded) {
            auto updated = repository.update(m_loaded->id, form.toChanges(*m_loaded));
            co_await updated;
            savedId = m_loaded->id;
        } else {
            auto created = repository.create(form.toNewProduct());
            savedId = co_await created;
        }
    } catch (const std::exception &e) {
        failure = ResponsiveContext::failureText(self, e);
    }
    if (!self)
        co_return;
    // Done for success and failure alike; otherwise the buttons would go on loading after an
    // error.
    m_saving = false;
    refreshSaveButtons();
    // An exception leaves savedId empty, and that, not the failure text, marks a failed save.
    if (!savedId) {
        qWarning().noquote() << "AddEditProductScreen: save failed:" << failure;
        VToast::show(this, tr2(u"Error"_qs, u"خطأ"_qs) + u": "_qs + failure, {VToastKind::danger});
        co_return;
    }
    VToast::show(this, tr2(u"Product saved successfully"_qs, u"تم حفظ المنتج بنجاح"_qs), {VToastKind::ok});
    // Sent before the route closes, while the screen is still in place; closing comes last because
    // it may take the screen away.
    emit saved(*savedId);
    closeRoute(true);
}

// Passes `true` to the route below after a save and an empty QVariant otherwise, so the opener can
// tell the two apart. Without a router around the screen it does nothing.
void AddEditProductScreen::closeRoute(bool saved)
{
    Router *router = Router::of(this);
    if (!router)
        return;
    // With no route beneath to return to, it goes to the product list instead, and the result is
    // not handed to anyone.
    if (router->canPop())
        router->pop(saved ? QVariant(true) : QVariant());
    else
        router->go(QStringLiteral("/products"));
}
