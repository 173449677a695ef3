/*
 * Builds the product list, which takes nothing from the route, and the detail screen, which takes
 * its product's id from the path.
 */
#include "app/catalogue/catalogue_routes.h"

#include "core/router/router.h"
#include "features/products/ui/screens/product_detail_screen.h"
#include "features/products/ui/screens/product_list_screen.h"

QWidget *CatalogueRoutes::productList(AppScope &scope, const RouteState &)
{
    return new ProductListScreen(scope);
}

QWidget *CatalogueRoutes::productDetail(AppScope &scope, const RouteState &state)
{
    // The id is passed on unchecked, even when empty.
    return new ProductDetailScreen(scope, state.param(QStringLiteral("id")));
}
