/*
 * Builds the two bulk product grids, a new one per call. Both get only the scope, so no product or
 * selection can be passed in through the route.
 */
#include "app/catalogue/catalogue_routes.h"

#include "core/router/router.h"
#include "features/products/ui/screens/quick_product_edit_screen.h"
#include "features/products/ui/screens/quick_product_entry_screen.h"

QWidget *CatalogueRoutes::productQuickEntry(AppScope &scope, const RouteState &)
{
    return new QuickProductEntryScreen(scope);
}

QWidget *CatalogueRoutes::productQuickEdit(AppScope &scope, const RouteState &)
{
    return new QuickProductEditScreen(scope);
}
