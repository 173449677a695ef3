#include "app/catalogue/catalogue_routes.h"

#include "app/app_routes.h"

QWidget *CatalogueRoutes::brandList(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("BrandListScreen"));
}
