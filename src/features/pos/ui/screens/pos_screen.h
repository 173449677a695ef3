#pragma once

#include "features/pos/providers/cart_provider.h"
#include "product_variants_table.h"
#include "products_table.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <optional>

class AppScope;
class CartBadge;
class CartPanel;
class CategoryTabs;
class PosCategories;
class PosProducts;
class ProductGrid;
class QHBoxLayout;
class VIconButton;
class VSearchBar;
class VTextController;

// The cashier's screen: the catalogue as a grid of cards, narrowed by a search or by a category
// and a subcategory, and the cart. A window at least 600 wide shows the cart beside the grid;
// a narrower one opens it as a sheet from the cart button of the bar. A tap on a card adds the
// product to the cart, or first asks which of its variants, and a toast says what the cart did.
//
// The search, the category and the subcategory outlive the screen; the search field starts
// empty each time the screen opens, while the grid still follows what was chosen before.
class PosScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int appBarHeight = 68;
    static constexpr int tabsGap = 4;
    static constexpr std::chrono::milliseconds addedToastDuration{1400};

    explicit PosScreen(AppScope &scope, QWidget *parent = nullptr);
    ~PosScreen() override;

    bool isTabletLayout() const { return m_tablet; }
    ProductGrid *grid() const { return m_grid; }
    CategoryTabs *tabs() const { return m_tabs; }
    VSearchBar *searchBar() const { return m_search; }
    // The cart beside the grid; null in the phone layout.
    CartPanel *cartPanel() const { return m_cartPanel; }
    VIconButton *cartButton() const { return m_cartButton; }
    CartBadge *cartBadge() const { return m_badge; }

    // What a tap on a card does: the product, or a variant chosen in the sheet, into the cart.
    QCoro::Task<void> onProductTap(Product product);
    // The chosen variant's server id as the server lists it under the product's, written to the
    // variant's row; none without a product server id, without a match, or on any failure.
    QCoro::Task<std::optional<QString>> resolveVariantServerId(Product product, ProductVariant variant);
    void showCartResult(CartAddResult result, const QString &name, double stock);
    void openCartSheet();
    void onScanBarcode();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildAppBar();
    QWidget *buildSearchBar();
    void applyLayout();
    void buildPhoneLayout();
    void buildTabletLayout();
    void refreshBadge();

    AppScope &m_scope;
    VTextController *m_searchController;
    PosCategories *m_categories;
    PosProducts *m_products;
    VSearchBar *m_search = nullptr;
    CategoryTabs *m_tabs = nullptr;
    ProductGrid *m_grid = nullptr;
    QWidget *m_catalogue = nullptr;
    QHBoxLayout *m_body = nullptr;
    QWidget *m_divider = nullptr;
    CartPanel *m_cartPanel = nullptr;
    QWidget *m_cartHolder = nullptr;
    VIconButton *m_cartButton = nullptr;
    CartBadge *m_badge = nullptr;
    bool m_tablet = false;
    bool m_laidOut = false;
};
