#include "scene_registry.h"

#include "core/app_scope.h"
#include "features/categories/providers/category_search.h"
#include "features/categories/ui/screens/add_edit_category_screen.h"
#include "features/categories/ui/widgets/category_flat_tile.h"
#include "features/categories/ui/widgets/category_tree_tile.h"

#include <QComboBox>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace {
// The database answers on its own thread: runs the loop until the condition holds (or a short
// while has passed, and the picture shows what there is).
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

CategoryTreeTile *tileOf(QWidget &window, const char *id)
{
    return window.findChild<CategoryTreeTile *>(QStringLiteral("categoryTreeTile:") + QString::fromLatin1(id));
}

// Opens the row and waits for its children to show.
void expand(QWidget &window, const char *id)
{
    settleUntil([&] {
        CategoryTreeTile *tile = tileOf(window, id);
        return tile && tile->childCount().value_or(0) > 0;
    });
    if (CategoryTreeTile *tile = tileOf(window, id)) {
        tile->setExpanded(true);
        settleUntil([tile] { return !tile->childTiles().isEmpty(); });
    }
}

// The form once its parent choice is filled and, when editing, its category read.
void formReady(QWidget &window)
{
    settleUntil([&] {
        auto *form = window.findChild<AddEditCategoryScreen *>();
        return form && form->parentBox()->isVisible() && (!form->categoryId() || form->loadedCategory());
    });
}

QWidget *seededShell(SceneContext &context, const QString &path)
{
    seedCatalogue(context.scope);
    return shellAt(context, path);
}
} // namespace

// The category tree with two levels open, a search's flat list, and the form adding and editing a
// category.
void registerCategoryScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("category-tree"),
                  [](SceneContext &context) { return seededShell(context, QStringLiteral("/categories")); },
                  [](QWidget &window) {
                      expand(window, "cat-food");
                      expand(window, "cat-dairy");
                      expand(window, "cat-drinks");
                  }});
    // A search left from before: every category it finds, at any depth, flat.
    registry.add(
        {QStringLiteral("category-search"),
         [](SceneContext &context) {
             context.scope.service<CategorySearch>().setText(QStringLiteral("e"));
             return seededShell(context, QStringLiteral("/categories"));
         },
         [](QWidget &window) { settleUntil([&] { return window.findChild<CategoryFlatTile *>() != nullptr; }); }});
    registry.add({QStringLiteral("category-form-add"),
                  [](SceneContext &context) { return seededShell(context, QStringLiteral("/categories/add")); },
                  formReady});
    registry.add(
        {QStringLiteral("category-form-edit"),
         [](SceneContext &context) { return seededShell(context, QStringLiteral("/categories/edit/cat-dairy")); },
         formReady});
}
