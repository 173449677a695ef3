/*
 * Builds the service item list and the one form that serves both adding and editing.
 */
#include "app/catalogue/catalogue_routes.h"

#include "core/router/router.h"
#include "features/service_items/ui/screens/add_edit_service_item_screen.h"
#include "features/service_items/ui/screens/service_item_list_screen.h"

QWidget *CatalogueRoutes::serviceItemList(AppScope &scope, const RouteState &)
{
    return new ServiceItemListScreen(scope);
}

QWidget *CatalogueRoutes::serviceItemForm(AppScope &scope, const RouteState &state)
{
    // The id alone picks the mode: empty gives nullopt, while "7" reaches the form as "7".
    const QString id = state.param(QStringLiteral("id"));
    return new AddEditServiceItemScreen(scope, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}
