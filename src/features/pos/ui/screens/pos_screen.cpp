/*
 * Builds the till screen, with the catalogue always present and the cart either beside it or
 * behind a badged button. Resizing and showing both end in one layout check, which adds or drops
 * the cart panel only when the width class changes. Typing goes to a filter shared through the
 * scope, while a tap on a card runs a coroutine that reads variants, may ask for a choice and a
 * server id, and then adds to the cart. That coroutine can outlast the screen, so it checks after
 * its waits that the screen is still there. The badge follows the cart's change signal.
 */
#include "features/pos/ui/screens/pos_screen.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/api/http_response.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/number_text.h"
#include "features/pos/data/pos_repository.h"
#include "features/pos/data/variant_lookup.h"
#include "features/pos/providers/pos_providers.h"
#include "features/pos/ui/widgets/cart_panel.h"
#include "features/pos/ui/widgets/category_tabs.h"
#include "features/pos/ui/widgets/product_grid.h"
#include "features/pos/ui/widgets/variant_selection_dialog.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_toast.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The cart button with the badge over its upper end corner.
class CartButtonHolder : public QWidget
{
public:
    static constexpr int overhang = 8;

    CartButtonHolder(VIconButton *button, CartBadge *badge, QWidget *parent)
        : QWidget(parent), m_button(button), m_badge(badge)
    {
        button->setParent(this);
        badge->setParent(this);
        // The holder is larger than the button by the overhang both ways, which leaves the badge
        // room to stick out without being clipped by its parent.
        setFixedSize(button->sizeHint() + QSize(overhang, overhang));
        place();
    }

    // Left to right, the button sits at the left and the badge ends at the right edge; right to
    // left mirrors both. With a holder 48 wide and a badge 18 wide, the badge starts at 30, or at
    // 0 when mirrored. The badge is resized first, since its width enters the sum.
    void place()
    {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        m_button->move(rtl ? overhang : 0, overhang);
        m_badge->adjustSize();
        const QSize badge = m_badge->size();
        const int x = rtl ? 0 : width() - badge.width();
        m_badge->move(std::max(0, x), 0);
        m_badge->raise();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    // Turning the direction round does not change the size, so no resize event would move the two
    // parts.
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            place();
        QWidget::changeEvent(event);
    }

private:
    VIconButton *m_button;
    CartBadge *m_badge;
};
} // namespace

// The order of building matters: the category list is made before the product list that takes it,
// the catalogue widget before the search bar that becomes its child, and the app bar before the
// badge and layout calls at the end, which use the button holder and the badge.
PosScreen::PosScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_searchController(new VTextController(this)),
      m_categories(new PosCategories(scope, this)), m_products(new PosProducts(scope, *m_categories, this))
{
    setObjectName(QStringLiteral("posScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    // The catalogue column both layouts share: search, tabs, a small gap and the grid.
    m_catalogue = new QWidget(this);
    m_catalogue->setObjectName(QStringLiteral("posCatalogue"));
    auto *catalogue = new QVBoxLayout(m_catalogue);
    catalogue->setContentsMargins(0, 0, 0, 0);
    catalogue->setSpacing(0);
    catalogue->addWidget(buildSearchBar());
    m_tabs = new CategoryTabs(scope, *m_categories, m_catalogue);
    catalogue->addWidget(m_tabs);
    catalogue->addSpacing(tabsGap);
    // The task returned by the tap is dropped here and runs on by itself, so nobody waits for it
    // or sees its end except through the toast.
    m_grid = new ProductGrid(
        scope, *m_products, [this](const Product &product) { onProductTap(product); }, m_catalogue);
    catalogue->addWidget(m_grid, 1);

    m_body = new QHBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    // With its own width hint ignored, the catalogue is sized by stretch alone. Beside the cart
    // panel, which is set up the same way with a stretch of 4, a row 1001 wide gives 600 to the
    // catalogue, 1 to the divider and 400 to the cart.
    m_catalogue->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_body->addWidget(m_catalogue, 6);
    column->addLayout(m_body, 1);

    connect(&scope.service<CartNotifier>(), &CartNotifier::changed, this, &PosScreen::refreshBadge);
    // The signal reports later changes only; a cart that already holds items needs this first
    // call.
    refreshBadge();
    applyLayout();
}

// Left to QObject, children are deleted in the order they were added, and both lists were made
// ahead of the catalogue whose widgets read them.
PosScreen::~PosScreen()
{
    // The grid and the tabs read the product and category lists: they go first.
    delete m_catalogue;
}

// Besides returning the bar, this fills in the cart button, the badge and their holder, which the
// layout and badge methods use without a null check.
QWidget *PosScreen::buildAppBar()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("posAppBar"));
    bar->setFixedHeight(appBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(side, 8, side, 8);
    row->setSpacing(8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addStretch(1);
    auto *title = new VText(ResponsiveContext::localized(this, u"Point of Sale"_qs, u"نقطة البيع"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), bar);
    title->setObjectName(QStringLiteral("posTitle"));
    title->setMaxLines(1);
    titles->addWidget(title);
    const AppTheme &light = AppTheme::of(Brightness::Light);
    const AppTheme &dark = AppTheme::of(Brightness::Dark);
    auto *subtitle = new VText(u"نقطة البيع · Cashier"_qs, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), bar);
    subtitle->setObjectName(QStringLiteral("posSubtitle"));
    // Both shades are handed over, one for each brightness, so the colour is not tied to the theme
    // in force while the bar is built.
    subtitle->setThemedColor(light.mode.text2, dark.mode.text2);
    subtitle->setMaxLines(1);
    titles->addWidget(subtitle);
    titles->addStretch(1);
    row->addLayout(titles, 1);

    auto *scan =
        new VIconButton(VIcons::scanner, ResponsiveContext::localized(this, u"Scan Barcode"_qs, u"مسح الباركود"_qs),
                        VButtonVariant::outlined, bar);
    scan->setObjectName(QStringLiteral("posScanButton"));
    scan->setOnPressed([this] { onScanBarcode(); });
    row->addWidget(scan, 0, Qt::AlignVCenter);

    m_cartButton = new VIconButton(VIcons::cart, ResponsiveContext::localized(this, u"Cart"_qs, u"السلة"_qs),
                                   VButtonVariant::outlined, bar);
    m_cartButton->setObjectName(QStringLiteral("posCartButton"));
    m_cartButton->setOnPressed([this] { openCartSheet(); });
    m_badge = new CartBadge(bar);
    m_cartHolder = new CartButtonHolder(m_cartButton, m_badge, bar);
    m_cartHolder->setObjectName(QStringLiteral("posCartButtonHolder"));
    row->addWidget(m_cartHolder, 0, Qt::AlignVCenter);
    return bar;
}

QWidget *PosScreen::buildSearchBar()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *holder = new QWidget(m_catalogue);
    m_search = new VSearchBar(m_searchController, holder);
    m_search->setObjectName(QStringLiteral("posSearchBar"));
    m_search->setHint(ResponsiveContext::localized(this, u"Search"_qs, u"بحث"_qs) + u" · "_qs +
                      ResponsiveContext::localized(this, u"Scan Barcode"_qs, u"مسح الباركود"_qs));
    holder->setLayout(VSearchBar::listRow(m_search, side));
    PosCatalogueFilter &filter = m_scope.service<PosCatalogueFilter>();
    // Any text typed drops the category and subcategory, so the search is not narrowed by them.
    // Emptying the field later does not bring them back. The filter is held by reference and
    // belongs to the scope, which has to outlive the screen.
    connect(m_search, &VSearchBar::changed, this, [&filter](const QString &text) {
        // As typed: a reader's code and a lone space are searches like any other text.
        filter.setSearchQuery(text);
        if (!text.isEmpty()) {
            filter.setSelectedCategory(std::nullopt);
            filter.setSelectedSubcategory(std::nullopt);
        }
    });
    return holder;
}

void PosScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// The constructor's check may run before the screen sits in its final window, so the choice of
// layout is checked again on showing.
void PosScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyLayout();
}

void PosScreen::applyLayout()
{
    const bool tablet = ResponsiveContext::isTablet(this);
    // Resizing within one width class changes nothing, which keeps the cart panel and whatever it
    // holds alive during a drag of the window edge. The separate flag is needed because the tablet
    // flag starts false, and a first phone layout would otherwise pass for already done.
    if (m_laidOut && tablet == m_tablet)
        return;
    m_laidOut = true;
    m_tablet = tablet;
    if (tablet)
        buildTabletLayout();
    else
        buildPhoneLayout();
}

void PosScreen::buildPhoneLayout()
{
    // The cart lives in its sheet here; the panel beside the grid goes.
    if (m_cartPanel) {
        // The divider and the panel are made and dropped as a pair, so testing the panel covers
        // both. They leave the row at once because the deferred delete keeps them alive until
        // control returns to the event loop. The null pointers let the tablet layout build a new
        // pair.
        m_body->removeWidget(m_divider);
        m_body->removeWidget(m_cartPanel);
        m_divider->deleteLater();
        m_cartPanel->deleteLater();
        m_divider = nullptr;
        m_cartPanel = nullptr;
    }
    m_cartHolder->show();
}

void PosScreen::buildTabletLayout()
{
    // The button would only open a second view of the cart that now stands beside the grid.
    m_cartHolder->hide();
    if (m_cartPanel)
        return;
    m_divider = new QWidget(this);
    m_divider->setObjectName(QStringLiteral("posDivider"));
    m_divider->setFixedWidth(1);
    m_divider->setAutoFillBackground(true);
    QPalette line = m_divider->palette();
    line.setColor(QPalette::Window, AppTheme::of(this).mode.border);
    m_divider->setPalette(line);
    m_cartPanel = new CartPanel(m_scope, this);
    m_cartPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_body->addWidget(m_divider);
    m_body->addWidget(m_cartPanel, 4);
}

void PosScreen::openCartSheet()
{
    // The sheet gets a new panel at each opening and never borrows the one beside the grid.
    auto *panel = new CartPanel(m_scope);
    VSheet::openDraggable(this, panel, {0.4, 0.75, 0.95});
}

void PosScreen::onScanBarcode()
{
    // Nothing comes back to the till: a scanned code is searched by typing it, as a reader does.
    if (Router *router = Router::of(this))
        router->pushNamed(u"scanner"_qs, {}, {{u"mode"_qs, u"pos"_qs}});
}

void PosScreen::refreshBadge()
{
    const double items = m_scope.service<CartNotifier>().state().itemCount();
    // Quantities can be fractional and the badge shows whole items, cut rather than rounded: 2.7
    // shows as 2.
    m_badge->setCount(int(std::trunc(items)));
    m_badge->setVisible(items > 0);
    // A new number can change the badge's width while the holder keeps its size, so the badge has
    // to be placed again by hand. The cast holds because the app bar builder assigns no other type
    // to this member.
    static_cast<CartButtonHolder *>(m_cartHolder)->place();
}

// The product is taken by value because the coroutine still needs it after its waits, when the
// caller's copy may be gone. The variants read from the database decide the path; the product's
// own flag is only logged.
QCoro::Task<void> PosScreen::onProductTap(Product product)
{
    QPointer<PosScreen> self(this);
    // Taken before the first wait, so later steps can reach the scope without going through the
    // screen.
    AppScope &scope = m_scope;
    std::vector<ProductVariant> variants;
    try {
        auto reading = scope.service<PosRepository>().getVariantsByProduct(product.id);
        variants = co_await reading;
    } catch (...) {
        const QString error = currentError();
        qWarning().noquote() << u"POS: variants of \"%1\" could not be read: %2"_qs.arg(product.name, error);
        // The failure is logged in any case, but the toast needs a living screen to appear over.
        if (self)
            VToast::show(
                self,
                ResponsiveContext::localized(self, u"Could not read the product: "_qs, u"تعذرت قراءة المنتج: "_qs) +
                    ResponsiveContext::failureText(self, error),
                {VToastKind::danger, VToastPosition::topLeft, VIcon::toIcon(VIcons::alert, AppColors::white)});
        co_return;
    }
    if (!self)
        co_return;
    qInfo().noquote() << u"POS: tapped \"%1\" hasVariants=%2, dbVariants=%3, qty=%4"_qs.arg(
        product.name, product.hasVariants ? u"true"_qs : u"false"_qs, QString::number(variants.size()),
        NumberText::write(product.quantity));

    CartNotifier &cart = scope.service<CartNotifier>();
    if (variants.empty()) {
        showCartResult(cart.addProduct(product), product.name, product.quantity);
        co_return;
    }

    auto choosing = showVariantSelectionDialog(this, scope, product);
    const std::optional<ProductVariant> chosen = co_await choosing;
    // Closing the dialog without a choice leaves the cart untouched.
    if (!self || !chosen)
        co_return;

    // A server id already on the variant is used as it is. Otherwise the server is asked first,
    // and the cart line and its toast wait for the answer. Not finding one does not stop the sale:
    // the variant is added with no server id.
    std::optional<QString> serverId;
    if (chosen->serverId && !chosen->serverId->isEmpty()) {
        serverId = chosen->serverId;
    } else {
        auto resolving = resolveVariantServerId(product, *chosen);
        serverId = co_await resolving;
        if (!self)
            co_return;
    }
    qInfo().noquote() << u"POS: selected variant \"%1\" id=%2 serverId=%3 qty=%4"_qs.arg(
        chosen->name, chosen->id, serverId.value_or(u"null"_qs), NumberText::write(chosen->quantity));
    const CartAddResult result = cart.addVariant(*chosen, product, serverId);
    // The toast names both, as in "Shirt - Large", and carries the variant's stock rather than the
    // product's.
    showCartResult(result, product.name + u" - "_qs + chosen->name, chosen->quantity);
}

// Finds the id by matching the variant's name in the server's list for the product, then saves it
// locally so that a later sale can skip the request. Exceptions end here as none, so the caller
// needs no handling of its own.
QCoro::Task<std::optional<QString>> PosScreen::resolveVariantServerId(Product product, ProductVariant variant)
{
    if (!product.serverId || product.serverId->isEmpty())
        co_return std::nullopt;
    // Nothing after the first wait touches the screen itself, only this scope and the coroutine's
    // own copies, so the id can still be saved when the screen has closed.
    AppScope &scope = m_scope;
    try {
        // A server id reaches the path only once checked, and never in the placeholder's form.
        const QString path = u"/product-variant/by-product/"_qs + Endpoints::serverPathId(*product.serverId);
        std::shared_ptr<HttpClient> client = scope.tenantHttpClient();
        auto asked = client->get(path);
        const HttpResponse reply = co_await asked;
        const std::optional<QString> found = serverIdOfVariantNamed(parseVariantsByProduct(reply.body), variant.name);
        if (!found) {
            qInfo().noquote() << u"POS: variant serverId not listed by the API for \"%1\""_qs.arg(variant.name);
            co_return std::nullopt;
        }
        // The write captures these copies by value and so does not depend on the coroutine's own
        // variables.
        const QString variantId = variant.id;
        const QString serverId = *found;
        // Only the server id: the row's version, sync mark and change time stay as they are.
        auto saving = scope.appDatabase().run([variantId, serverId](SqlConnection &c) {
            ProductVariantsCompanion known;
            known.serverId = serverId;
            c.update(known, u"id = ?"_qs, {variantId});
        });
        // The id is returned only after the write succeeds; if saving throws, the result is none
        // even though the server listed a match.
        co_await saving;
        qInfo().noquote() << u"POS: variant serverId resolved from API: "_qs + serverId;
        co_return serverId;
    } catch (...) {
        qWarning().noquote() << u"POS: variant serverId API resolve failed: "_qs + currentError();
        co_return std::nullopt;
    }
}

// Only the added case sets its own duration; the other two keep the default of the options. The
// stock figure is used in the last case alone.
void PosScreen::showCartResult(CartAddResult result, const QString &name, double stock)
{
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    const QString outOfStock = tr(u"Out of Stock"_qs, u"غير متوفر"_qs);
    VToastOptions options;
    options.position = VToastPosition::topLeft;
    QString message;
    switch (result) {
    case CartAddResult::added:
        message = tr(u"Added to cart"_qs, u"تمت الإضافة للسلة"_qs) + u": "_qs + name;
        options.kind = VToastKind::ok;
        options.icon = VIcon::toIcon(VIcons::check, AppColors::white);
        options.duration = addedToastDuration;
        break;
    case CartAddResult::outOfStock:
        message = name + u": "_qs + outOfStock;
        options.kind = VToastKind::danger;
        options.icon = VIcon::toIcon(VIcons::alert, AppColors::white);
        break;
    case CartAddResult::maxStockReached:
        // The stock in brackets is cut to a whole number, so 7.8 shows as (7).
        message = name + u": "_qs + outOfStock + u" ("_qs + QString::number(qint64(std::trunc(stock))) + u")"_qs;
        options.kind = VToastKind::warn;
        options.icon = VIcon::toIcon(VIcons::alert, AppColors::white);
        break;
    }
    VToast::show(this, message, options);
}
