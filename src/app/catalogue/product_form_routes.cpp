#include "app/catalogue/catalogue_routes.h"

#include "app/app_routes.h"

QWidget *CatalogueRoutes::productForm(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("AddEditProductScreen"));
}
