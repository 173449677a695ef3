/*
 * Shows one product and keeps that view current. The constructor builds the title bar and a
 * QStackedWidget that starts on a busy page, then calls load(), which reads the product and ends
 * in showProduct() or showMessage(). The same load() runs again after a write to the products
 * table and after a variant is saved, with m_generation deciding which of several overlapping
 * reads may reach the screen. showProduct() builds the scrolling page once and afterwards refills
 * only m_productPart, so the activity tabs below it survive each reload.
 */
#include "features/products/ui/screens/product_detail_screen.h"

#include "core/api/image_loader.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/products/data/product_repository.h"
#include "features/products/ui/widgets/category_row.h"
#include "features/products/ui/widgets/detail_row.h"
#include "features/products/ui/widgets/metric_card.h"
#include "features/products/ui/widgets/outlined_card.h"
#include "features/products/ui/widgets/product_activity_tabs.h"
#include "features/products/ui/widgets/product_image.h"
#include "features/products/ui/widgets/stock_badge.h"
#include "features/products/ui/widgets/supplier_row.h"
#include "features/products/ui/widgets/tinted_pill.h"
#include "features/products/ui/widgets/variant_edit_sheet.h"
#include "features/products/ui/widgets/variants_section.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

// A product bought at 30 and sold at 50 gives (50 - 30) / 50 * 100 = 40. Selling below cost goes
// negative: bought at 50 and sold at 40 gives -25, which buildFigures() uses to pick the colour.
// The guard also keeps a zero price out of the division.
double ProductDetailScreen::marginOf(double sellingPrice, double purchasePrice)
{
    if (sellingPrice <= 0)
        return 0;
    return (sellingPrice - purchasePrice) / sellingPrice * 100;
}

// One decimal is kept, so 33.333 gives "33.3%". QString::number ignores the interface language, so
// the digits and the decimal point stay the same in Arabic.
QString ProductDetailScreen::marginText(double margin)
{
    return QString::number(margin, 'f', 1) + u'%';
}

// Comparing with the truncated value tells whole quantities from fractional ones: 12 gives "12"
// and 2.5 gives "2.50". The test uses the value before rounding, so 2.999 still takes the
// two-decimal form and reads "3.00".
QString ProductDetailScreen::quantityFigure(double quantity)
{
    return QString::number(quantity, 'f', quantity == std::trunc(quantity) ? 0 : 2);
}

QString ProductDetailScreen::rateText(double rate)
{
    return NumberText::write(rate) + u'%';
}

// The match is exact and case-sensitive. With "percent" a discount of 15 becomes "15.0%"; with
// another type, such as "flat", the same 15 goes through Formatters::amount as money.
QString ProductDetailScreen::discountText(const QString &discountType, double discount)
{
    return discountType == u"percent" ? rateText(discount) : Formatters::amount(discount);
}

ProductDetailScreen::ProductDetailScreen(AppScope &scope, QString productId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_productId(std::move(productId)), m_states(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("productDetailScreen"));
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QHBoxLayout;
    const int side = int(ResponsiveContext::contentPadding(this));
    bar->setContentsMargins(side - 8, 12, side - 4, 4);
    bar->setSpacing(4);
    auto *back = VIconButton::back(tr(u"Back"_qs, u"رجوع"_qs), this);
    back->setObjectName(QStringLiteral("productDetailBack"));
    // The router is looked up when the button is pressed, not when it is built, and without one
    // the press does nothing. The edit button below works the same way.
    back->setOnPressed([this] {
        if (Router *router = Router::of(this))
            router->back();
    });
    bar->addWidget(back);
    auto *title = new VText(tr(u"Product Details"_qs, u"تفاصيل المنتج"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this);
    title->setObjectName(QStringLiteral("productDetailTitle"));
    title->setMaxLines(1);
    bar->addWidget(title, 1);
    auto *edit = new VIconButton(VIcons::edit, tr(u"Edit"_qs, u"تعديل"_qs), VButtonVariant::ghost, this);
    edit->setObjectName(QStringLiteral("productEditButton"));
    edit->setOnPressed([this] {
        // Only the id travels to the edit route. This screen gets no result back from it and
        // learns of a saved edit through tablesChanged.
        if (Router *router = Router::of(this))
            router->pushNamed(u"product-edit"_qs, {{u"id"_qs, m_productId}});
    });
    bar->addWidget(edit);
    column->addLayout(bar);

    m_states->setObjectName(QStringLiteral("productDetailStates"));
    column->addWidget(m_states, 1);
    auto *busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("productDetailLoading"));
    // An equal minimum and maximum put QProgressBar into its busy mode, since a single read has no
    // measurable progress.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(64, 4);
    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(busy, 0, Qt::AlignCenter);
    // The first page added to a QStackedWidget becomes the current one, so the busy page shows
    // until load() switches to another.
    m_states->addWidget(loading);
    // The product as its row holds it now: an edit or a pull elsewhere shows here at once.
    connect(&scope.appDatabase(), &AppDatabase::tablesChanged, this, [this](const QSet<QString> &tables) {
        // Other tables are ignored here, which is why openVariantSheet() asks for its own reload
        // after a save.
        if (tables.contains(u"products"_qs))
            reload();
    });
    // This has to come last. A QCoro task starts running as soon as it is called, so load() may
    // need m_states before the constructor returns.
    load();
}

void ProductDetailScreen::reload()
{
    load();
}

// Reads the product and picks the page to show. The returned task is not awaited by the callers in
// this class, so failures are caught here and turned into a message instead of being thrown on. A
// reload does not go back to the busy page: what was shown stays until the new outcome is known.
QCoro::Task<void> ProductDetailScreen::load()
{
    // The screen can be closed while the read is suspended. The QPointer then turns null, whereas
    // a plain this would dangle.
    QPointer<ProductDetailScreen> self(this);
    // Each call takes the next number. If read 1 is still waiting when read 2 starts, m_generation
    // is 2, so read 1 finds 1 != 2 on waking and drops its result, even when it finishes last.
    const quint64 generation = ++m_generation;
    std::optional<Product> product;
    std::optional<QString> failure;
    try {
        auto read = m_scope.service<ProductRepository>().getById(m_productId);
        product = co_await read;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    // self is tested first because m_generation is a member and must not be read once the screen
    // is gone. An outdated failure is dropped here as well, so it cannot cover a newer product.
    if (!self || generation != m_generation)
        co_return;
    if (failure)
        co_return showMessage(u"productDetailError"_qs, *failure);
    // An empty optional means the read worked but found no product, for instance because it was
    // removed while the screen was open. It gets its own page name, apart from the error page.
    if (!product)
        co_return showMessage(u"productDetailMissing"_qs,
                              ResponsiveContext::localized(this, u"No data available"_qs, u"لا توجد بيانات"_qs));
    showProduct(*product);
}

// Puts a centred text on a page of its own and switches to it. The name goes on the label, not on
// the page, and tells an error from a missing product. The scroll page stays in m_states, so a
// later successful read can return to it.
void ProductDetailScreen::showMessage(const QString &name, const QString &text)
{
    auto *label = new VText(text, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, AppColors::muted));
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(label);
    column->addStretch(1);
    m_states->addWidget(box);
    m_states->setCurrentWidget(box);
}

// Runs after each successful read. The first call builds the scroll page; each call then empties
// m_productPart and fills it again from the product, in the order header, figures, variants,
// details.
void ProductDetailScreen::showProduct(const Product &product)
{
    // m_content doubles as the mark that the page exists. m_scroll, m_productPart and m_activity
    // are set in the same block, so the code below can rely on them.
    if (!m_content) {
        auto *scroll = new QScrollArea;
        m_scroll = scroll;
        scroll->setObjectName(QStringLiteral("productDetailScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_content = new QWidget;
        m_content->setObjectName(QStringLiteral("productDetailBody"));
        const int side = int(ResponsiveContext::contentPadding(this));
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(side, 8, side, 24);
        column->setSpacing(16);
        // A nested layout holds just the parts that depend on the product. Clearing it leaves its
        // neighbours in the outer column, the activity tabs and the stretch, in place.
        m_productPart = new QVBoxLayout;
        m_productPart->setSpacing(16);
        column->addLayout(m_productPart);
        // Read once per opening: a later reading of the product leaves the activity as it is.
        m_activity = new ProductActivityTabs(m_scope, m_productId, m_content);
        column->addWidget(m_activity);
        column->addStretch(1);
        scroll->setWidget(m_content);
        m_states->addWidget(scroll);
    }
    // takeAt() hands over the layout item but not the widget, which still belongs to m_content, so
    // both need deleting. It returns null once the layout is empty, which ends the loop.
    // deleteLater() waits for the event loop, so a widget whose handler is still running is not
    // destroyed under it.
    while (QLayoutItem *item = m_productPart->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_productPart->addWidget(buildHeader(product));
    m_productPart->addWidget(buildFigures(product));
    // A product with variants gets the section that lists them, and a chosen one is passed on to
    // the sheet. Without variants a single button opens the same sheet with no variant.
    if (product.hasVariants) {
        m_productPart->addWidget(new VariantsSection(
            m_scope, product.id, [this](std::optional<ProductVariant> v) { openVariantSheet(std::move(v)); },
            m_content));
    } else {
        auto *manage = new VButton(ResponsiveContext::localized(this, u"Manage Variants"_qs, u"إدارة المتغيرات"_qs),
                                   VButtonVariant::outlined, VButtonSize::md, m_content);
        manage->setObjectName(QStringLiteral("manageVariantsButton"));
        manage->setDsIcon(VIcons::inventory);
        manage->setFullWidth(true);
        manage->setOnPressed([this] { openVariantSheet(std::nullopt); });
        m_productPart->addWidget(manage);
    }
    m_productPart->addWidget(buildDetails(product));
    // Needed on reloads too, since the current page may be a message left by an earlier failed
    // read.
    m_states->setCurrentWidget(m_scroll);
}

QWidget *ProductDetailScreen::buildHeader(const Product &product)
{
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    auto *card = new OutlinedCard(m_content);
    card->setObjectName(QStringLiteral("productHeader"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(new ProductImage(m_scope.service<ImageLoader>(), product.image, 80, 12, VIcons::inventory, card), 0,
                   Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    const bool rtl = ResponsiveContext::isRtl(this);
    // The Arabic name is used only in a right-to-left interface and only if it holds more than
    // spaces; a nameAr of "  " falls back to name. Trimming serves the test alone, and the name is
    // shown as stored.
    const QString shownName =
        rtl && product.nameAr && !product.nameAr->trimmed().isEmpty() ? *product.nameAr : product.name;
    AppTextStyle nameStyle = AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {});
    nameStyle.weight = 700;
    auto *name = new VText(shownName, nameStyle, card);
    name->setObjectName(QStringLiteral("productDetailName"));
    texts->addWidget(name);
    auto *marks = new QHBoxLayout;
    marks->setSpacing(6);
    // The code is optional, and a product without one simply has no pill. The stretch after the
    // pills keeps them at their natural width at the start of the row.
    if (product.code) {
        auto *code = new TintedPill(*product.code, AppTheme::of(this).mode.text2, card);
        code->setObjectName(QStringLiteral("productDetailCode"));
        code->setLook({12, 500, 6, 8, 3, true});
        marks->addWidget(code);
    }
    if (product.hasVariants) {
        auto *pill = new TintedPill(tr(u"Has Variants"_qs, u"يحتوي متغيرات"_qs), AppColors::info, card);
        pill->setObjectName(QStringLiteral("hasVariantsPill"));
        marks->addWidget(pill);
    }
    marks->addStretch(1);
    texts->addLayout(marks);
    auto *stock = new QHBoxLayout;
    stock->addWidget(new StockBadge(product.quantity, product.reorderLevel, card));
    stock->addStretch(1);
    texts->addLayout(stock);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return card;
}

QWidget *ProductDetailScreen::buildFigures(const Product &product)
{
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    auto *box = new QWidget(m_content);
    box->setObjectName(QStringLiteral("productFigures"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const QString perUnit = tr(u"Per Unit"_qs, u"للوحدة"_qs);
    const double margin = marginOf(product.sellingPrice, product.purchasePrice);
    // Turns a running index into a two-column grid: index 2 lands in row 1, column 0 and index 3
    // in row 1, column 1.
    auto add = [&](int index, const QString &name, MetricCard *card) {
        card->setObjectName(name);
        grid->addWidget(card, index / 2, index % 2);
    };
    add(0, u"purchasePriceCard"_qs,
        new MetricCard(tr(u"Purchase Price"_qs, u"سعر الشراء"_qs), Formatters::amount(product.purchasePrice), perUnit,
                       AppColors::danger, std::nullopt, box));
    add(1, u"sellingPriceCard"_qs,
        new MetricCard(tr(u"Selling Price"_qs, u"سعر البيع"_qs), Formatters::amount(product.sellingPrice), perUnit,
                       AppColors::accent, std::nullopt, box));
    // The second line is the value of the stock at cost, not at the selling price: 12 units bought
    // at 30 show 360.
    add(2, u"stockQuantityCard"_qs,
        new MetricCard(tr(u"Stock Quantity"_qs, u"الكمية في المخزون"_qs), quantityFigure(product.quantity),
                       Formatters::amount(product.quantity * product.purchasePrice), AppColors::info, std::nullopt,
                       box));
    // A margin of exactly 0 still counts as not losing and keeps the accent colour; only a
    // negative one turns to danger.
    add(3, u"profitMarginCard"_qs,
        new MetricCard(tr(u"Profit Margin"_qs, u"هامش الربح"_qs), marginText(margin), QString(),
                       margin >= 0 ? AppColors::accent : AppColors::danger, std::nullopt, box));
    return box;
}

QWidget *ProductDetailScreen::buildDetails(const Product &product)
{
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    auto *card = new OutlinedCard(m_content);
    card->setObjectName(QStringLiteral("productDetails"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(0);
    // Appends one label and value line. The order of the calls below is the order on the card.
    auto row = [&](const QString &name, const QString &label, const QString &value) {
        auto *line = new DetailRow(label, value, card);
        line->setObjectName(name);
        column->addWidget(line);
    };
    row(u"purchasePriceRow"_qs, tr(u"Purchase Price"_qs, u"سعر الشراء"_qs), Formatters::amount(product.purchasePrice));
    row(u"sellingPriceRow"_qs, tr(u"Selling Price"_qs, u"سعر البيع"_qs), Formatters::amount(product.sellingPrice));
    row(u"taxRow"_qs, tr(u"Tax"_qs, u"الضرائب"_qs), rateText(product.tax));
    row(u"discountRow"_qs, tr(u"Discount"_qs, u"الخصم"_qs), discountText(product.discountType, product.discount));
    // Supplier and category are optional, and a missing id leaves its row out instead of showing
    // an empty one. These rows receive the scope and the id, unlike the plain rows, which get
    // finished text.
    if (product.supplierId)
        column->addWidget(new SupplierRow(m_scope, *product.supplierId, card));
    if (product.categoryId)
        column->addWidget(new CategoryRow(m_scope, *product.categoryId, card));
    return card;
}

// Opens the sheet for the given variant, or with none when the "Manage Variants" button calls it,
// and waits for it to close.
QCoro::Task<void> ProductDetailScreen::openVariantSheet(std::optional<ProductVariant> variant)
{
    QPointer<ProductDetailScreen> self(this);
    auto opened = VariantEditSheet::showVariantEditSheet(this, m_scope, m_productId, std::move(variant));
    const bool saved = co_await opened;
    // The screen may have gone while the sheet was open, hence the second test. If the save also
    // writes the products table, two reads overlap and the generation check in load() keeps the
    // newer one.
    if (saved && self)
        reload();
}
