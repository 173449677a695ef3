#include "app/catalogue/catalogue_routes.h"

#include "app/app_routes.h"

QWidget *CatalogueRoutes::productExport(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("ProductExportScreen"));
}

QWidget *CatalogueRoutes::productImport(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("ProductImportScreen"));
}
