/*
 * Runs the add-or-edit dialog for one purchase line as two stacked pages: a live product search
 * and a form. A choice from the list, a preselected product or a stored line ends in showForm,
 * after which units may load in the background; confirm checks the figures, stores the result and
 * closes the sheet, and show hands that result to its caller. Product, variant, units and chosen
 * unit are shared state that belongs together, so they are replaced or cleared together.
 * Coroutines can outlive the sheet, so each one that touches members after a wait first checks a
 * QPointer.
 */
#include "features/purchase_orders/ui/widgets/purchase_order_line_sheet.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/purchase_orders/ui/widgets/purchase_variant_picker.h"
#include "features/units/data/unit_l10n.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr VSheet::DragRange lineSheetHeights{0.5, 0.85, 0.95};

// Fixed two decimals with a dot and no digit grouping, whatever the locale: 2.5 becomes "2.50". It
// prefills the money fields, whose text confirm later reads back through lineFigure.
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// A figure of the line: empty counts as 0, anything else must read as a number.
std::optional<double> lineFigure(const QString &text)
{
    const NumberText::Cell cell = NumberText::readCell(text);
    if (!cell.readable())
        return std::nullopt;
    // Readable but without a value means the cell was empty. An empty price, tax or discount
    // therefore passes as 0, while an empty quantity becomes 0 and fails the minimum of 1 in
    // confirm.
    return cell.value.value_or(0.0);
}
} // namespace

QCoro::Task<std::optional<PurchaseOrderItemInput>>
PurchaseOrderLineSheet::show(QWidget *context, AppScope &scope, std::optional<PurchaseOrderItemInput> existing,
                             std::optional<Product> preselected)
{
    if (!context)
        co_return std::nullopt;
    // Parented to the window rather than to the context widget, so the sheet's lifetime is not
    // tied to a smaller widget that may go away first.
    auto *sheet = new PurchaseOrderLineSheet(scope, std::move(existing), std::move(preselected), context->window());
    VSheet::openDraggable(context, sheet, lineSheetHeights);
    // The result is read from the sheet as it closes. It is set only by confirm, so any other way
    // of closing yields none.
    auto closed = untilSheetClosed<PurchaseOrderLineSheet, std::optional<PurchaseOrderItemInput>>(
        sheet, [](const PurchaseOrderLineSheet &open) { return open.result(); });
    co_return co_await closed;
}

PurchaseOrderLineSheet::PurchaseOrderLineSheet(AppScope &scope, std::optional<PurchaseOrderItemInput> existing,
                                               std::optional<Product> preselected, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_editing(existing.has_value()), m_pages(new QStackedWidget(this)),
      m_quantity(new VTextController(u"1"_qs, this)), m_price(new VTextController(this)),
      m_tax(new VTextController(u"0"_qs, this)), m_discount(new VTextController(u"0"_qs, this))
{
    setObjectName(QStringLiteral("purchaseOrderLineSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *title = new VText(m_editing ? tr(u"Edit"_qs, u"تعديل"_qs) : tr(u"Add Item"_qs, u"إضافة عنصر"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), this);
    title->setObjectName(QStringLiteral("purchaseLineTitle"));
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 0, 16, 0);
    titleRow->addWidget(title);
    column->addLayout(titleRow);
    m_pages->addWidget(buildSearchPage());
    m_pages->addWidget(buildFormPage());
    column->addWidget(m_pages, 1);
    // Must follow both page builders, since it writes to the label that buildSearchPage creates.
    // The empty search fills the list before anything is typed.
    watchProducts(QString());
    // After the first frame, as a tap would.
    if (existing)
        QMetaObject::invokeMethod(
            this, [this, line = *existing] { restore(line); }, Qt::QueuedConnection);
    else if (preselected)
        QMetaObject::invokeMethod(
            this, [this, product = *preselected] { selectProduct(product); }, Qt::QueuedConnection);
}

// Defined here because the header only forward-declares QueryWatch, and unique_ptr needs the
// complete type to delete it.
PurchaseOrderLineSheet::~PurchaseOrderLineSheet() = default;

// Hides QObject::tr: it takes both languages and picks one by the parent's context, or by the
// sheet's own when it has no parent.
QString PurchaseOrderLineSheet::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(parentWidget() ? parentWidget() : this, english, arabic);
}

QString PurchaseOrderLineSheet::factorText(double factor)
{
    // The finite check matters because infinity equals its own truncation and would otherwise
    // reach the qint64 cast, which is undefined for it. A factor of 1.004 is not whole and shows
    // as "x1.00".
    const bool whole = std::isfinite(factor) && factor == std::trunc(factor);
    return u"x"_qs + (whole ? QString::number(qint64(factor)) : twoDecimals(factor));
}

QWidget *PurchaseOrderLineSheet::buildSearchPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(8);
    m_search = new VSearchBar(nullptr, page);
    m_search->setObjectName(QStringLiteral("purchaseLineSearch"));
    m_search->setHint(tr(u"Search"_qs, u"بحث"_qs));
    connect(m_search, &VSearchBar::changed, this, [this](const QString &text) { watchProducts(text); });
    column->addWidget(m_search);
    m_rows = new QStandardItemModel(this);
    m_list = new QListView(page);
    m_list->setObjectName(QStringLiteral("purchaseLineProducts"));
    m_list->setModel(m_rows);
    // Items of a QStandardItemModel are editable by default; without this a double click would
    // open a text editor on the row.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(2);
    // A row number is also the index into m_listed, as showProducts fills both in the same order.
    // selectProduct takes the product by value, so a list refresh during its waits cannot change
    // the one being chosen.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.row() >= 0 && std::size_t(index.row()) < m_listed.size())
            selectProduct(m_listed[std::size_t(index.row())]);
    });
    column->addWidget(m_list, 1);
    m_searchEmpty = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), page);
    m_searchEmpty->setObjectName(QStringLiteral("purchaseLineSearchEmpty"));
    m_searchEmpty->setAlignment(Qt::AlignCenter);
    m_searchEmpty->setThemedColor(AppTheme::of(Brightness::Light).mode.text2,
                                  AppTheme::of(Brightness::Dark).mode.text2);
    column->addWidget(m_searchEmpty);
    return page;
}

QWidget *PurchaseOrderLineSheet::buildFormPage()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(10);

    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    m_productTitle =
        new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(600), head);
    m_productTitle->setObjectName(QStringLiteral("purchaseLineProduct"));
    headRow->addWidget(m_productTitle, 1);
    auto *clear = new VIconButton(VIcons::close, QString(), VButtonVariant::ghost, head);
    clear->setObjectName(QStringLiteral("purchaseLineClearProduct"));
    clear->setOnPressed([this] { clearProduct(); });
    headRow->addWidget(clear);
    auto *card = new VCard(head, page);
    card->setPadding(QMargins(14, 10, 10, 10));
    column->addWidget(card);

    m_unitLoading =
        new VText(tr(u"Loading…"_qs, u"جارٍ التحميل…"_qs), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), page);
    m_unitLoading->setObjectName(QStringLiteral("purchaseLineUnitsLoading"));
    column->addWidget(m_unitLoading);
    m_unitLabel =
        new VText(tr(u"Unit"_qs, u"الوحدة"_qs), AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}), page);
    column->addWidget(m_unitLabel);
    m_unitBox = new QComboBox(page);
    m_unitBox->setObjectName(QStringLiteral("purchaseLineUnit"));
    // activated fires for a user's choice only, not for setCurrentIndex or a refill, so showUnits
    // can rebuild the box without overwriting m_unit. The item carries the unit id, which is
    // looked up in m_units to get the factor and name as well.
    connect(m_unitBox, &QComboBox::activated, this, [this](int index) {
        const QString id = m_unitBox->itemData(index).toString();
        for (const UnitOption &option : m_units)
            if (option.unitId == id) {
                m_unit = option;
                return;
            }
    });
    column->addWidget(m_unitBox);

    // The controllers belong to the sheet and are made before the fields, so code that fills or
    // reads the form works on them and not on the field widgets.
    auto field = [&](const QString &label, VTextController *controller, VKeyboardType keyboard, const QString &name) {
        auto *f = new VTextField(label, controller, page);
        f->setObjectName(name);
        f->setKeyboardType(keyboard);
        column->addWidget(f);
        return f;
    };
    m_quantityField =
        field(tr(u"Quantity"_qs, u"الكمية"_qs), m_quantity, VKeyboardType::decimal, u"purchaseLineQuantity"_qs);
    m_priceField =
        field(tr(u"Purchase Price"_qs, u"سعر الشراء"_qs), m_price, VKeyboardType::decimal, u"purchaseLinePrice"_qs);
    // Tax and discount get the signed keyboard because confirm accepts negative values for them,
    // unlike quantity and price.
    m_taxField = field(tr(u"Tax"_qs, u"الضريبة"_qs), m_tax, VKeyboardType::signedDecimal, u"purchaseLineTax"_qs);
    m_discountField =
        field(tr(u"Discount"_qs, u"الخصم"_qs), m_discount, VKeyboardType::signedDecimal, u"purchaseLineDiscount"_qs);

    m_confirm = new VButton(tr(u"Confirm"_qs, u"تأكيد"_qs), VButtonVariant::primary, VButtonSize::md, page);
    m_confirm->setObjectName(QStringLiteral("purchaseLineConfirm"));
    m_confirm->setDsIcon(VIcons::check);
    m_confirm->setFullWidth(true);
    m_confirm->setOnPressed([this] { confirm(); });
    column->addWidget(m_confirm);
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

// Replaces the running product query with one for the new text. The old watch is released before
// the new one starts, and the label reads as loading until showProducts is called. An empty search
// is passed as no filter rather than as an empty text.
void PurchaseOrderLineSheet::watchProducts(const QString &search)
{
    m_watch.reset();
    m_searchEmpty->setText(tr(u"Loading…"_qs, u"جارٍ التحميل…"_qs));
    m_searchEmpty->show();
    const std::optional<QString> text = search.isEmpty() ? std::nullopt : std::optional<QString>(search);
    m_watch = m_scope.service<ProductRepository>().watchAll(
        text, [this](const std::vector<Product> &rows) { showProducts(rows); });
}

// Runs on each delivery from the watch, so it rebuilds the whole list. m_listed and the model rows
// must stay in step, because a click is resolved by row number alone.
void PurchaseOrderLineSheet::showProducts(const std::vector<Product> &rows)
{
    m_listed = rows;
    m_rows->clear();
    const QString priceLabel = tr(u"Purchase Price"_qs, u"سعر الشراء"_qs);
    const QString stockLabel = tr(u"Stock"_qs, u"المخزون"_qs);
    for (const Product &product : m_listed) {
        auto *row =
            new QStandardItem(product.name + u'\n' + priceLabel + u": "_qs + Formatters::amount(product.purchasePrice) +
                              u"    "_qs + stockLabel + u": "_qs + NumberText::write(product.quantity));
        row->setSizeHint(QSize(0, 52));
        m_rows->appendRow(row);
    }
    // The same label served as the loading notice, so its text is replaced even when it is about
    // to be hidden.
    m_searchEmpty->setText(tr(u"No products found"_qs, u"لا توجد منتجات"_qs));
    m_searchEmpty->setVisible(m_listed.empty());
}

// Settles the variant first and touches the form only after the last wait, so a failed read, a
// dismissed picker or a closed sheet leaves the earlier choice as it was.
QCoro::Task<void> PurchaseOrderLineSheet::selectProduct(Product product)
{
    QPointer<PurchaseOrderLineSheet> self(this);
    bool hasVariants = product.hasVariants;
    // A product not flagged as having variants is still checked against the stored ones; finding
    // any sends it through the picker too.
    if (!hasVariants) {
        try {
            auto reading = m_scope.service<ProductVariantRepository>().getByProduct(product.id);
            hasVariants = !(co_await reading).empty();
        } catch (...) {
            co_return;
        }
        if (!self)
            co_return;
    }
    std::optional<ProductVariant> variant;
    if (hasVariants) {
        auto picking = PurchaseVariantPicker::pick(this, m_scope, product);
        variant = co_await picking;
        if (!self || !variant)
            co_return;
    }
    m_product = product;
    m_variant = variant;
    // The variant's own price and tax take precedence over the product's. Quantity and discount
    // are not touched, so what was typed for them carries over to the next product.
    m_price->setText(twoDecimals(variant ? variant->purchasePrice : product.purchasePrice));
    m_tax->setText(twoDecimals(variant ? variant->tax : product.tax));
    m_units.clear();
    m_unit.reset();
    showForm();
    // Not awaited: the form is usable while the units load. Without this call m_unit stays empty
    // and confirm writes no unit at all.
    if (product.multiUnitEnabled && product.unitId)
        loadUnits(product.id);
}

QCoro::Task<void> PurchaseOrderLineSheet::loadUnits(QString productId)
{
    QPointer<PurchaseOrderLineSheet> self(this);
    // A product chosen after this one started reading keeps its own units.
    const quint64 reading = ++m_unitReads;
    m_loadingUnits = true;
    showUnits();
    std::vector<UnitOption> options;
    try {
        auto units = ProductAvailableUnits::read(m_scope, productId);
        options = co_await units;
    } catch (...) {
        // A failed read counts as no units: the choice stays hidden and the line can still be
        // confirmed.
        options.clear();
    }
    // The pointer is tested first, since reading m_unitReads on a destroyed sheet would be
    // invalid.
    if (!self || reading != m_unitReads)
        co_return;
    m_units = std::move(options);
    // The first entry is the default, and the rest of the class treats it as the base unit: it is
    // listed without a factor and saved without an id.
    if (!m_units.empty())
        m_unit = m_units.front();
    m_loadingUnits = false;
    showUnits();
}

// Reopens a stored line. Figures come from the line, not from the product's current prices. If the
// product cannot be read or no longer exists, the sheet simply stays on the search page.
QCoro::Task<void> PurchaseOrderLineSheet::restore(PurchaseOrderItemInput line)
{
    QPointer<PurchaseOrderLineSheet> self(this);
    std::optional<Product> product;
    std::optional<ProductVariant> variant;
    try {
        auto reading = m_scope.service<ProductRepository>().getById(line.productId);
        product = co_await reading;
        if (product && line.variantId) {
            auto readingVariant = m_scope.service<ProductVariantRepository>().getById(*line.variantId);
            variant = co_await readingVariant;
        }
    } catch (...) {
        co_return;
    }
    if (!self || !product)
        co_return;
    m_product = product;
    m_variant = variant;
    m_quantity->setText(NumberText::write(line.quantity));
    m_price->setText(twoDecimals(line.unitPrice));
    m_tax->setText(twoDecimals(line.taxAmount));
    m_discount->setText(twoDecimals(line.discountAmount));
    m_units.clear();
    m_unit.reset();
    showForm();
    if (!product->multiUnitEnabled || !product->unitId)
        co_return;
    // Awaited here, unlike in selectProduct, because the stored unit can only be matched once
    // m_units is filled.
    auto loading = loadUnits(product->id);
    co_await loading;
    // A line without a unit id was saved in the base unit, which loadUnits has already chosen as
    // the first entry.
    if (!self || !line.unitId)
        co_return;
    const auto stored =
        std::find_if(m_units.begin(), m_units.end(), [&](const UnitOption &o) { return o.unitId == *line.unitId; });
    // Takes the stored unit if it is still offered, else the first one. With no units to offer,
    // the unit is rebuilt from the line itself, with factor 1 when none was stored, so confirming
    // keeps its id and name.
    if (stored != m_units.end())
        m_unit = *stored;
    else if (!m_units.empty())
        m_unit = m_units.front();
    else
        m_unit = UnitOption{line.conversionFactor.value_or(1.0), *line.unitId, line.unitName.value_or(QString())};
    showUnits();
}

void PurchaseOrderLineSheet::showForm()
{
    if (!m_product)
        return;
    m_productTitle->setText(m_variant ? m_product->name + u" - "_qs + m_variant->name : m_product->name);
    // Index 1 is the form, because the constructor adds the search page first; clearProduct
    // returns to index 0.
    m_pages->setCurrentIndex(1);
    showUnits();
}

// Redraws the unit area from m_loadingUnits, m_units and m_unit, so it must be called after these
// change while the form is showing. The box appears only with two or more units; a single unit
// stays chosen but hidden, and confirm still writes its name.
void PurchaseOrderLineSheet::showUnits()
{
    m_unitLoading->setVisible(m_loadingUnits);
    const bool choice = !m_loadingUnits && m_units.size() >= 2;
    m_unitLabel->setVisible(choice);
    m_unitBox->setVisible(choice);
    m_unitBox->clear();
    if (!choice)
        return;
    const bool rtl = ResponsiveContext::isRtl(this);
    for (std::size_t i = 0; i < m_units.size(); ++i) {
        const UnitOption &option = m_units[i];
        QString text = UnitL10n::localizedUnitName(option.unitName, rtl);
        // Only units after the first show their factor, so a list might read "Piece", then "Carton
        // x12".
        if (i > 0)
            text += u"  "_qs + factorText(option.factor);
        m_unitBox->addItem(text, option.unitId);
    }
    if (m_unit) {
        const int at = m_unitBox->findData(m_unit->unitId);
        if (at >= 0)
            m_unitBox->setCurrentIndex(at);
    }
}

void PurchaseOrderLineSheet::clearProduct()
{
    m_product.reset();
    m_variant.reset();
    m_units.clear();
    m_unit.reset();
    // Makes any unit read still under way stale. That read then returns before resetting
    // m_loadingUnits, which is why the flag is cleared here as well.
    ++m_unitReads;
    m_loadingUnits = false;
    m_pages->setCurrentIndex(0);
}

// Checks all four figures before returning, so every bad field is marked at once and corrected
// ones lose their mark. Quantity must be at least 1 and price at least 0; tax and discount only
// have to be numbers, so -5 is accepted.
void PurchaseOrderLineSheet::confirm()
{
    if (!m_product)
        return;
    const QString required = tr(u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    const std::optional<double> quantity = lineFigure(m_quantity->text());
    const std::optional<double> price = lineFigure(m_price->text());
    const std::optional<double> tax = lineFigure(m_tax->text());
    const std::optional<double> discount = lineFigure(m_discount->text());
    // Letters in a figure are marked on their field rather than taken as 0, so a mistyped price
    // never becomes a free line.
    m_quantityField->setErrorText(quantity && *quantity >= 1 ? std::nullopt : std::optional<QString>(required));
    m_priceField->setErrorText(price && *price >= 0 ? std::nullopt : std::optional<QString>(required));
    m_taxField->setErrorText(tax ? std::nullopt : std::optional<QString>(required));
    m_discountField->setErrorText(discount ? std::nullopt : std::optional<QString>(required));
    if (!quantity || *quantity < 1 || !price || *price < 0 || !tax || !discount)
        return;
    PurchaseOrderItemInput line;
    line.productId = m_product->id;
    if (m_variant) {
        line.variantId = m_variant->id;
        line.variantName = m_variant->name;
    }
    line.quantity = *quantity;
    line.unitPrice = *price;
    line.taxAmount = *tax;
    line.discountAmount = *discount;
    if (m_unit) {
        // The base unit is saved by name only. Any other unit also stores its id and factor: 3
        // cartons of x12 are saved as quantity 3 with factor 12, not as 36. A unit rebuilt by
        // restore with an empty m_units is not base, so it keeps its id.
        const bool base = !m_units.empty() && m_unit->unitId == m_units.front().unitId;
        line.unitName = m_unit->unitName;
        if (!base) {
            line.unitId = m_unit->unitId;
            line.conversionFactor = m_unit->factor;
        }
    }
    // The result has to be in place before the sheet closes, since closing is what makes show read
    // it.
    m_result = line;
    VSheet::closeHolding(this);
}
