/*
 * Builds the product export and import screens, a new one per call; neither reads the route state,
 * so nothing attached to the navigation reaches them.
 */
#include "app/catalogue/catalogue_routes.h"

#include "features/products/ui/screens/product_export_screen.h"
#include "features/products/ui/screens/product_import_screen.h"

QWidget *CatalogueRoutes::productExport(AppScope &scope, const RouteState &)
{
    return new ProductExportScreen(scope);
}

QWidget *CatalogueRoutes::productImport(AppScope &scope, const RouteState &)
{
    return new ProductImportScreen(scope);
}
