#include "app/catalogue/catalogue_routes.h"

#include "app/app_routes.h"

QWidget *CatalogueRoutes::categoryList(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("CategoryListScreen"));
}

QWidget *CatalogueRoutes::categoryForm(AppScope &, const RouteState &)
{
    return AppRoutes::placeholderPage(QStringLiteral("AddEditCategoryScreen"));
}
