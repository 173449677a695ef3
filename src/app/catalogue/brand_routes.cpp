/*
 * Builds a new brand list screen per call, ignoring the route state.
 */
#include "app/catalogue/catalogue_routes.h"

#include "features/brands/ui/screens/brand_list_screen.h"

QWidget *CatalogueRoutes::brandList(AppScope &scope, const RouteState &)
{
    return new BrandListScreen(scope);
}
