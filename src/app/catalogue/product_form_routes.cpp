#include "app/catalogue/catalogue_routes.h"

#include "core/router/router.h"
#include "features/products/ui/screens/add_edit_product_screen.h"

QWidget *CatalogueRoutes::productForm(AppScope &scope, const RouteState &state)
{
    // "/products/add" has no id; "/products/edit/:id" names the product to edit.
    std::optional<QString> id;
    if (state.pathParameters.contains(QStringLiteral("id")))
        id = state.param(QStringLiteral("id"));
    return new AddEditProductScreen(scope, std::move(id));
}
