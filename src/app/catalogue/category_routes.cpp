/*
 * Builds the category list and the one form that serves both adding and editing.
 */
#include "app/catalogue/catalogue_routes.h"

#include "core/router/router.h"
#include "features/categories/ui/screens/add_edit_category_screen.h"
#include "features/categories/ui/screens/category_list_screen.h"

QWidget *CatalogueRoutes::categoryList(AppScope &scope, const RouteState &)
{
    return new CategoryListScreen(scope);
}

QWidget *CatalogueRoutes::categoryForm(AppScope &scope, const RouteState &state)
{
    // The id alone picks the mode: empty gives nullopt, while "7" reaches the form as "7".
    const QString id = state.param(QStringLiteral("id"));
    return new AddEditCategoryScreen(scope, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}
