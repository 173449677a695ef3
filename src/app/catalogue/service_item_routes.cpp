#include "app/catalogue/catalogue_routes.h"

#include "app/app_routes.h"

QWidget *CatalogueRoutes::serviceItemList(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("ServiceItemListScreen"));
}

QWidget *CatalogueRoutes::serviceItemForm(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("AddEditServiceItemScreen"));
}
