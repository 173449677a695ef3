/*
 * Opens the quick add and quick edit sheets over the seeded product list. The opening step is
 * handed only the window, so seededList leaves a pointer to the app scope on it as a property and
 * sceneScope reads it back.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "features/products/data/product_repository.h"
#include "features/products/ui/widgets/quick_product_sheets.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QVariant>
#include <QWidget>

namespace {
void settleEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

QWidget *seededList(SceneContext &context)
{
    seedCatalogue(context.scope);
    QWidget *window = shellAt(context, QStringLiteral("/products"));
    // Only the address is stored, so the scope has to outlive the steps that use this window.
    window->setProperty("sceneScope", QVariant::fromValue<void *>(&context.scope));
    return window;
}

// Valid only for a window made by seededList; on another one the property is missing and a null
// pointer would be dereferenced.
AppScope &sceneScope(QWidget &window)
{
    return *static_cast<AppScope *>(window.property("sceneScope").value<void *>());
}
} // namespace

// The two short sheets over the seeded product list: a new product, and a product's four figures.
void registerQuickSheetScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("quick-add-sheet"), seededList, [](QWidget &window) {
                      settleEvents();
                      QuickAddProductContent::open(&window, sceneScope(window));
                      settleEvents();
                  }});
    registry.add({QStringLiteral("quick-edit-sheet"), seededList, [](QWidget &window) {
                      settleEvents();
                      AppScope &scope = sceneScope(window);
                      // Blocks until the lookup finishes. If the product is not found, no sheet
                      // opens and the scene shows the plain list.
                      const std::optional<Product> product =
                          QCoro::waitFor(scope.service<ProductRepository>().getById(QStringLiteral("p-labneh")));
                      if (product)
                          QuickEditProductContent::open(&window, scope, *product);
                      settleEvents();
                  }});
}
