/*
 * Builds and runs two short forms shown in a sheet, one that creates a product and one that
 * changes four figures of an existing product. Each opening function puts a form into a sheet,
 * suspends until that sheet closes, and then hands back what the form stored as its result. A
 * shared base lays out the heading, field rows and button, and drives the save: it validates,
 * awaits the form's own write, then reports a failure or closes the sheet. The concrete forms
 * supply only fields, validation, the write and the success text. Since a sheet can close while a
 * write is still running, code after an await checks that the form still exists before touching
 * it.
 */
#include "features/products/ui/widgets/quick_product_sheets.h"

#include "features/products/data/product_repository.h"
#include "features/products/ui/widgets/product_form_layout.h"
#include "features/products/ui/widgets/product_form_values.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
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
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPromise>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {
// Serves twice: it is the whole bottom margin of the form while no keyboard shows, and the
// distance kept above the keyboard while one does.
constexpr int keyboardGap = 16;

// The line set has no price tag and no percent sign; these are drawn on its 24-unit grid with
// its stroke, so they sit among the other field icons unnoticed.
void tagPath(QPainterPath &p)
{
    // The outline starts just below the top left corner and runs down, across the point and back
    // along the top. The final curve rounds that one corner and ends where the path began, so
    // closing it adds no visible edge. The small circle stays a ring because the path is stroked
    // without a fill.
    p.moveTo(3, 4.5);
    p.lineTo(3, 11);
    p.lineTo(13, 21);
    p.lineTo(21, 13);
    p.lineTo(11, 3);
    p.lineTo(4.5, 3);
    p.quadTo(3, 3, 3, 4.5);
    p.closeSubpath();
    p.addEllipse(QPointF(7.5, 7.5), 1.5, 1.5);
}

void percentPath(QPainterPath &p)
{
    p.moveTo(19, 5);
    p.lineTo(5, 19);
    p.addEllipse(QPointF(7, 7), 2.5, 2.5);
    p.addEllipse(QPointF(17, 17), 2.5, 2.5);
}

// Renders a path given in grid units into an icon holding four sizes, so that Qt can pick a close
// match instead of scaling a single picture. The draw function runs once and its path is reused
// for each size.
QIcon drawnIcon(void (*draw)(QPainterPath &), const QColor &color)
{
    QPainterPath path;
    draw(path);
    QIcon icon;
    for (int edge : {16, 20, 24, 32}) {
        // Twice the pixels with a device pixel ratio of 2: an edge of 16 gives a 32 by 32 bitmap
        // that is still laid out as 16, and stays sharp on high density screens. The painter
        // therefore works in logical units and needs no factor of 2 of its own.
        QPixmap pixmap(edge * 2, edge * 2);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal unit = edge / VIcons::grid;
        p.scale(unit, unit);
        // The painter's scale also multiplies the pen width, so the width is divided by the same
        // factor first. The stroke then comes out equally thick at every edge instead of growing
        // with the icon.
        p.setPen(QPen(color, AppStroke::icon / unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        // Painting has to end before the pixmap is handed to the icon, which takes its own copy of
        // it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QColor iconColor(const QWidget *widget)
{
    return AppTheme::of(widget).mode.text2;
}

} // namespace

// Without a context no sheet opens and the result is none at once. The scope is held by reference
// for as long as the form lives, so it must outlive the sheet and any save still running from it.
QCoro::Task<std::optional<QString>> QuickProductSheets::showQuickAddProduct(QWidget *context, AppScope &scope)
{
    if (!context)
        co_return std::nullopt;
    auto *content = QuickAddProductContent::open(context, scope);
    auto closed = untilSheetClosed<QuickAddProductContent, std::optional<QString>>(
        content, [](const QuickAddProductContent &c) { return c.createdId(); });
    co_return co_await closed;
}

// The product is taken by value because the caller's object may be gone while this coroutine is
// suspended; it is then moved on into the form.
QCoro::Task<std::optional<Product>> QuickProductSheets::showQuickEditProduct(QWidget *context, AppScope &scope,
                                                                             Product product)
{
    if (!context)
        co_return std::nullopt;
    auto *content = QuickEditProductContent::open(context, scope, std::move(product));
    auto closed = untilSheetClosed<QuickEditProductContent, std::optional<Product>>(
        content, [](const QuickEditProductContent &c) { return c.savedProduct(); });
    co_return co_await closed;
}

QuickProductSheetContent::QuickProductSheetContent(AppScope &scope, const QString &objectName, QWidget *parent)
    : QWidget(parent), m_scope(scope)
{
    setObjectName(objectName);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_form = new QWidget(this);
    outer->addWidget(m_form);
    m_column = new QVBoxLayout(m_form);
    const int side = int(ResponsiveContext::contentPadding(parent ? parent : this));
    m_column->setContentsMargins(side, 4, side, keyboardGap);
    m_column->setSpacing(14);
    // Applied once by hand because the signal below only reports later changes, and the keyboard
    // may already be up when the sheet opens.
    keepAboveKeyboard();
    connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this,
            &QuickProductSheetContent::keepAboveKeyboard);
}

QString QuickProductSheetContent::tr2(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

void QuickProductSheetContent::keepAboveKeyboard()
{
    // An on-screen keyboard covers the bottom of the window; the last control stays clear of it.
    const QInputMethod *input = QGuiApplication::inputMethod();
    // A keyboard 300 high gives a bottom margin of 316; a hidden one counts as 0, whatever
    // rectangle it last had, and the margin falls back to 16.
    const int covered = input && input->isVisible() ? int(input->keyboardRectangle().height()) : 0;
    QMargins margins = m_column->contentsMargins();
    margins.setBottom(keyboardGap + covered);
    m_column->setContentsMargins(margins);
}

void QuickProductSheetContent::buildHeading(const QString &title, const QString &subtitle)
{
    const AppTheme &theme = AppTheme::of(this);
    auto *heading = new VText(title, AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}).withWeight(600), m_form);
    heading->setObjectName(QStringLiteral("quickSheetTitle"));
    m_column->addWidget(heading);
    auto *second = new VText(
        subtitle,
        AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::withOpacity(theme.colorScheme.onSurface, 0.6)),
        m_form);
    second->setObjectName(QStringLiteral("quickSheetSubtitle"));
    second->setMaxLines(2);
    m_column->addWidget(second);
    m_column->addSpacing(6);
}

// Only makes the field; it has no place in the form until it is passed to addRow(). The keyboard
// action starts as "next", and each form changes its last field to "done".
VTextField *QuickProductSheetContent::addField(const QString &objectName, const QString &label,
                                               VTextController *controller, const QIcon &icon)
{
    auto *field = new VTextField(label, controller, m_form);
    field->setObjectName(objectName);
    field->setPrefixIcon(icon);
    field->setTextInputAction(VTextInputAction::next);
    return field;
}

// With no second field the first takes the full width; otherwise the two share one row.
void QuickProductSheetContent::addRow(VTextField *first, VTextField *second)
{
    if (!second) {
        m_column->addWidget(first);
        return;
    }
    m_column->addLayout(ProductFormLayout::pairRow(first, second));
}

// Call this last in a subclass constructor: the button lands under whatever rows exist by then. It
// must be called before any save, since m_save is null until here and setSaving() uses it
// unchecked.
void QuickProductSheetContent::finishForm()
{
    m_save = new VButton(tr2(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::md, m_form);
    m_save->setObjectName(QStringLiteral("quickSheetSaveButton"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    // The returned task is dropped on purpose-free grounds: the coroutine runs on by itself and
    // handles its own failures.
    m_save->setOnPressed([this] { save(); });
    m_column->addSpacing(4);
    m_column->addWidget(m_save);
}

QSize QuickProductSheetContent::sizeHint() const
{
    return m_form->sizeHint();
}

// Looks for the nearest sheet among the ancestors. A sheet can already count as closed while it
// and this form still exist, so a live pointer alone does not tell whether the user still sees the
// form. With no sheet above it, the answer is false.
bool QuickProductSheetContent::isShownInSheet() const
{
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (const auto *sheet = qobject_cast<const VSheet *>(w))
            return !sheet->isClosed();
    }
    return false;
}

void QuickProductSheetContent::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setLoading(saving);
}

QCoro::Task<void> QuickProductSheetContent::save()
{
    // The keyboard's done action comes here as the button does, so the one flag holds both back.
    if (m_saving || !validate())
        co_return;
    // The form can be deleted while the write is awaited. After that point no member may be used
    // until this pointer has been checked.
    QPointer<QuickProductSheetContent> self(this);
    setSaving(true);
    std::optional<QString> failure;
    try {
        auto written = write();
        co_await written;
    } catch (...) {
        // The failure is only turned into text here, while the exception is still current. Showing
        // it waits until the form is known to be alive and visible.
        failure = ResponsiveContext::currentFailure(self);
    }
    // A sheet closed meanwhile lets the save end unseen, even before the sheet is gone.
    if (!self || !isShownInSheet())
        co_return;
    // Releases the button before the outcome is handled, so after a failure the form stays open
    // with its entries and can be saved again.
    setSaving(false);
    if (failure) {
        qWarning().noquote() << "QuickProductSheets: save failed:" << *failure;
        VToast::show(this, tr2(u"Error"_qs, u"خطأ"_qs) + u": "_qs + *failure, {VToastKind::danger});
        co_return;
    }
    // The message belongs to the screen below, so it is shown once the sheet is on its way out.
    const QString done = successText();
    // The window is looked up before closing, while this form is still attached to it. The signal
    // goes out after write() has finished and before the close, so a listener can already read the
    // form's result.
    QWidget *screen = window();
    emit saved();
    ProductFormLayout::closeSheet(this);
    VToast::show(screen, done, {VToastKind::ok});
}

// Only the name and the selling price get a validator; the Arabic name and the code may be left
// empty. The controllers are children of the form and go with it.
QuickAddProductContent::QuickAddProductContent(AppScope &scope, QWidget *parent)
    : QuickProductSheetContent(scope, QStringLiteral("quickAddProductSheet"), parent),
      m_nameCtrl(new VTextController(this)), m_nameArCtrl(new VTextController(this)),
      m_priceCtrl(new VTextController(this)), m_codeCtrl(new VTextController(this))
{
    const QColor color = iconColor(this);
    auto check = [this](bool (*accepted)(const QString &)) { return ProductFormLayout::check(this, accepted); };
    buildHeading(tr2(u"Quick Add Product"_qs, u"إضافة منتج سريعة"_qs), tr2(u"Add Product"_qs, u"إضافة منتج"_qs));

    m_name = addField(QStringLiteral("quickAddNameField"), tr2(u"Product Name"_qs, u"اسم المنتج"_qs), m_nameCtrl,
                      VIcon::toIcon(VIcons::product, color));
    m_name->setValidator(check(&ProductFormValues::nameAccepted));
    addRow(m_name, nullptr);

    VTextField *nameAr =
        addField(QStringLiteral("quickAddNameArField"), tr2(u"Product Name (Arabic)"_qs, u"اسم المنتج (عربي)"_qs),
                 m_nameArCtrl, VIcon::toIcon(VIcons::translate, color));
    // Arabic is typed from right to left even when the rest of the screen runs from left to right.
    nameAr->lineEdit()->setLayoutDirection(Qt::RightToLeft);
    addRow(nameAr, nullptr);

    m_price = addField(QStringLiteral("quickAddPriceField"), tr2(u"Selling Price"_qs, u"سعر البيع"_qs), m_priceCtrl,
                       drawnIcon(&tagPath, color));
    m_price->setKeyboardType(VKeyboardType::decimal);
    m_price->setValidator(check(&ProductFormValues::priceAccepted));
    addRow(m_price, nullptr);

    VTextField *code =
        addField(QStringLiteral("quickAddCodeField"), tr2(u"Product Code / Barcode"_qs, u"كود المنتج / الباركود"_qs),
                 m_codeCtrl, VIcon::toIcon(VIcons::barcode, color));
    code->setTextInputAction(VTextInputAction::done);
    // The keyboard's done action on the last field takes the same path as the button, validation
    // included.
    connect(code, &VTextField::submitted, this, [this] { save(); });
    addRow(code, nullptr);
    finishForm();
}

QuickAddProductContent *QuickAddProductContent::open(QWidget *context, AppScope &scope)
{
    // Made inside the window first, so its texts follow the screen's direction; the sheet then
    // takes it into its panel.
    auto *content = new QuickAddProductContent(scope, context ? context->window() : nullptr);
    VSheet::open(context, content);
    // Focus is set once the sheet has taken the form in, so typing can start in the name field
    // straight away.
    content->m_name->input()->setFocus();
    return content;
}

bool QuickAddProductContent::validate()
{
    const bool nameOk = m_name->validate();
    // The price is checked on the left of the && so that it runs even when the name has failed.
    // With both fields empty, both get to show their message.
    return m_price->validate() && nameOk;
}

// All fields are read before the await, so closing the sheet cannot change what is written. A
// failure in create() passes through to save(), and the id stays unset.
QCoro::Task<void> QuickAddProductContent::write()
{
    QPointer<QuickAddProductContent> self(this);
    NewProduct product;
    product.name = m_nameCtrl->text().trimmed();
    product.nameAr = ProductFormValues::trimmedOrNone(m_nameArCtrl->text());
    product.code = ProductFormValues::trimmedOrNone(m_codeCtrl->text());
    product.sellingPrice = NumberText::read(m_priceCtrl->text()).value_or(0.0);
    auto created = m_scope.service<ProductRepository>().create(std::move(product));
    // The product exists from here on even if the form is gone; in that case there is just nowhere
    // left to keep its id.
    const QString id = co_await created;
    if (self)
        m_createdId = id;
}

QString QuickAddProductContent::successText() const
{
    return tr2(u"Product created successfully"_qs, u"تم إنشاء المنتج بنجاح"_qs);
}

// The order of the members matters: m_product is declared before the controllers, so it is filled
// first and they read their start texts from it. The parameter has been moved from by then and
// must not be used in their place.
QuickEditProductContent::QuickEditProductContent(AppScope &scope, Product product, QWidget *parent)
    : QuickProductSheetContent(scope, QStringLiteral("quickEditProductSheet"), parent), m_product(std::move(product)),
      m_sellingCtrl(new VTextController(startText(m_product.sellingPrice), this)),
      m_purchaseCtrl(new VTextController(startText(m_product.purchasePrice), this)),
      m_quantityCtrl(new VTextController(startText(m_product.quantity), this)),
      m_taxCtrl(new VTextController(startText(m_product.tax), this))
{
    const QColor color = iconColor(this);
    auto check = [this](bool (*accepted)(const QString &)) { return ProductFormLayout::check(this, accepted); };
    const bool rtl = ResponsiveContext::isRtl(this);
    // A right-to-left screen shows the Arabic name, unless it is missing or only blanks; then the
    // plain name stands in, as it does on other screens.
    const QString shownName =
        rtl && m_product.nameAr && !m_product.nameAr->trimmed().isEmpty() ? *m_product.nameAr : m_product.name;
    buildHeading(tr2(u"Quick Edit Product"_qs, u"تعديل منتج سريع"_qs), shownName);

    m_selling = addField(QStringLiteral("quickEditSellingPriceField"), tr2(u"Selling Price"_qs, u"سعر البيع"_qs),
                         m_sellingCtrl, drawnIcon(&tagPath, color));
    m_selling->setKeyboardType(VKeyboardType::decimal);
    m_selling->setValidator(check(&ProductFormValues::priceAccepted));
    m_purchase = addField(QStringLiteral("quickEditPurchasePriceField"), tr2(u"Purchase Price"_qs, u"سعر الشراء"_qs),
                          m_purchaseCtrl, VIcon::toIcon(VIcons::cart, color));
    m_purchase->setKeyboardType(VKeyboardType::decimal);
    addRow(m_selling, m_purchase);

    m_quantity = addField(QStringLiteral("quickEditQuantityField"), tr2(u"Stock Quantity"_qs, u"الكمية في المخزون"_qs),
                          m_quantityCtrl, VIcon::toIcon(VIcons::inventory, color));
    m_quantity->setKeyboardType(VKeyboardType::number);
    m_tax = addField(QStringLiteral("quickEditTaxField"), tr2(u"Tax Rate (%)"_qs, u"نسبة الضريبة (%)"_qs), m_taxCtrl,
                     drawnIcon(&percentPath, color));
    m_tax->setKeyboardType(VKeyboardType::decimal);
    m_tax->setTextInputAction(VTextInputAction::done);
    connect(m_tax, &VTextField::submitted, this, [this] { save(); });
    addRow(m_quantity, m_tax);
    // A typed "abc" must not save as 0: an empty figure is 0, an unreadable one is refused.
    for (VTextField *figure : {m_purchase, m_quantity, m_tax})
        figure->setValidator(check(&QuickEditProductContent::figureAccepted));
    finishForm();
}

QuickEditProductContent *QuickEditProductContent::open(QWidget *context, AppScope &scope, Product product)
{
    auto *content = new QuickEditProductContent(scope, std::move(product), context ? context->window() : nullptr);
    VSheet::open(context, content);
    content->m_selling->input()->setFocus();
    return content;
}

QString QuickEditProductContent::startText(double value)
{
    return NumberText::write(value);
}

// write() turns whatever it cannot read into 0, so it cannot tell an empty field from a mistyped
// one. This check has to separate the two beforehand.
bool QuickEditProductContent::figureAccepted(const QString &text)
{
    return NumberText::readCell(text).readable();
}

bool QuickEditProductContent::validate()
{
    bool ok = true;
    // The field is validated on the left of the && so that a failure does not skip the later ones.
    // If only the selling price fails, the other three are still checked and the result stays
    // false.
    for (VTextField *field : {m_selling, m_purchase, m_quantity, m_tax})
        ok = field->validate() && ok;
    return ok;
}

// Writes the figures, then reads the row back so that the caller gets the product as stored.
// Whatever is needed after the first await, such as the id, the expected copy and the repository,
// is held in locals, because the form may be gone by then.
QCoro::Task<void> QuickEditProductContent::write()
{
    QPointer<QuickEditProductContent> self(this);
    auto figure = [](const VTextController *ctrl) { return NumberText::read(ctrl->text()).value_or(0.0); };
    // All four figures are sent, edited or not; an untouched field sends the number read from its
    // start text.
    ProductChanges changes;
    changes.sellingPrice = figure(m_sellingCtrl);
    changes.purchasePrice = figure(m_purchaseCtrl);
    changes.quantity = figure(m_quantityCtrl);
    changes.tax = figure(m_taxCtrl);
    const QString id = m_product.id;
    // What the list shows if the row cannot be read back: the loaded row with the new figures.
    Product expected = m_product;
    expected.sellingPrice = changes.sellingPrice;
    expected.purchasePrice = changes.purchasePrice;
    expected.quantity = changes.quantity;
    expected.tax = changes.tax;
    // The loaded row's synced mark no longer holds once its figures have changed.
    expected.synced = false;
    ProductRepository &repository = m_scope.service<ProductRepository>();
    auto updated = repository.update(id, changes);
    // This await stands outside the try below, so a refused update reaches save() as a failure,
    // nothing is read back and no result is set.
    co_await updated;
    std::optional<Product> stored;
    try {
        auto reread = repository.getById(id);
        stored = co_await reread;
    } catch (...) {
        // The edit is written; only the copy handed back is the expected one instead.
        qWarning().noquote() << "QuickProductSheets: reading the saved product failed:" << currentError();
    }
    // An empty stored value, whether the read threw or found nothing, gives the expected copy. The
    // result is therefore set after every successful update as long as the form lives.
    if (self)
        m_saved = stored ? *stored : expected;
}

QString QuickEditProductContent::successText() const
{
    return tr2(u"Product saved successfully"_qs, u"تم حفظ المنتج بنجاح"_qs);
}
