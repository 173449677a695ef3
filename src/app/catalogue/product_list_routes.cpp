#include "app/catalogue/catalogue_routes.h"

#include "app/app_routes.h"

QWidget *CatalogueRoutes::productList(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("ProductListScreen"));
}

QWidget *CatalogueRoutes::productDetail(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("ProductDetailScreen"));
}
