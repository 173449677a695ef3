#pragma once

class AppScope;
class QWidget;
struct RouteState;

// The catalogue's screens as the route table opens them; each area composes its own.
namespace CatalogueRoutes {
// "/products", "/products/detail/:id"
QWidget *productList(AppScope &scope, const RouteState &state);
QWidget *productDetail(AppScope &scope, const RouteState &state);
// "/products/add" and "/products/edit/:id"
QWidget *productForm(AppScope &scope, const RouteState &state);
// "/products/export", "/products/import"
QWidget *productExport(AppScope &scope, const RouteState &state);
QWidget *productImport(AppScope &scope, const RouteState &state);
// "/products/quick-entry", "/products/quick-edit": the bulk grids
QWidget *productQuickEntry(AppScope &scope, const RouteState &state);
QWidget *productQuickEdit(AppScope &scope, const RouteState &state);
// "/categories", "/categories/add" and "/categories/edit/:id"
QWidget *categoryList(AppScope &scope, const RouteState &state);
QWidget *categoryForm(AppScope &scope, const RouteState &state);
// "/units"
QWidget *unitList(AppScope &scope, const RouteState &state);
// "/brands"
QWidget *brandList(AppScope &scope, const RouteState &state);
// "/service-items", "/service-items/add" and "/service-items/edit/:id"
QWidget *serviceItemList(AppScope &scope, const RouteState &state);
QWidget *serviceItemForm(AppScope &scope, const RouteState &state);
} // namespace CatalogueRoutes
