#include "app/catalogue/catalogue_routes.h"

#include "app/app_routes.h"

QWidget *CatalogueRoutes::unitList(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("UnitListScreen"));
}
