/*
 * Builds a new unit list screen per call, ignoring the route state.
 */
#include "app/catalogue/catalogue_routes.h"

#include "features/units/ui/screens/unit_list_screen.h"

QWidget *CatalogueRoutes::unitList(AppScope &scope, const RouteState &)
{
    return new UnitListScreen(scope);
}
