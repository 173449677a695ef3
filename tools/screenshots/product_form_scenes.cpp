/*
 * Registers scenes of the product form, empty, filled, scrolled down and for an unknown id, and of
 * the variant sheet opened over it. Each goes through seededShellAt, which fills the catalogue
 * before building the shell so that the form can find its product. The variant scenes also put the
 * scope's address on the window, because the step that opens the sheet receives the window alone.
 * That scope must outlive the step.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/ui/widgets/variant_edit_sheet.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace {
// Makes twenty passes over the pending events without waiting for new ones, so work that depends
// on a longer timer may still be open afterwards.
void settleEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

QWidget *seededShellAt(SceneContext &context, const QString &path)
{
    seedCatalogue(context.scope);
    return shellAt(context, path);
}
} // namespace

// The product form empty and filled from a seeded product (also on a laptop's screen), and the
// variant sheet over the form.
void registerProductFormScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("product-form-add"),
                  [](SceneContext &context) { return seededShellAt(context, QStringLiteral("/products/add")); }});
    // The empty third entry means there is no step after showing; it is needed to reach the
    // fourth, the list of sizes.
    registry.add(
        {QStringLiteral("product-form-laptop"),
         [](SceneContext &context) { return seededShellAt(context, QStringLiteral("/products/edit/p-labneh")); },
         {},
         {laptopSize}});
    registry.add({QStringLiteral("product-form-edit"), [](SceneContext &context) {
                      return seededShellAt(context, QStringLiteral("/products/edit/p-labneh"));
                  }});
    // The lower half of the form: expiry, switch, discount, the three choices and Save.
    registry.add(
        {QStringLiteral("product-form-edit-lower"),
         [](SceneContext &context) { return seededShellAt(context, QStringLiteral("/products/edit/p-labneh")); },
         [](QWidget &window) {
             // The form has to be laid out first, or the scroll bar's maximum would not yet
             // reflect its full height. The second settling repaints at the new position.
             settleEvents();
             if (auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("productFormScroll")))
                 scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
             settleEvents();
         }});
    registry.add({QStringLiteral("product-form-missing"), [](SceneContext &context) {
                      return seededShellAt(context, QStringLiteral("/products/edit/no-such-product"));
                  }});
    // The variant sheet of a perfume sold in sizes: an existing size and a new one.
    auto variantSheet = [](bool existing) {
        // Builds both variant scenes from one body, so their names and steps stay in step. The
        // flag is captured by value in the later lambda, which runs after this call has ended.
        return Scene{existing ? QStringLiteral("variant-sheet-edit") : QStringLiteral("variant-sheet-add"),
                     [](SceneContext &context) {
                         QWidget *window = seededShellAt(context, QStringLiteral("/products/edit/p-oud"));
                         window->setProperty("sceneScope", QVariant::fromValue<void *>(&context.scope));
                         return window;
                     },
                     [existing](QWidget &window) {
                         settleEvents();
                         // The cast must mirror the void pointer stored in setup exactly, as the
                         // property carries no type to check against.
                         auto &scope = *static_cast<AppScope *>(window.property("sceneScope").value<void *>());
                         // Stays empty for a new size; otherwise it is loaded from the repository.
                         // waitFor runs an event loop until the lookup finishes, so the sheet
                         // opens with its data at hand.
                         std::optional<ProductVariant> variant;
                         if (existing)
                             variant = QCoro::waitFor(
                                 scope.service<ProductVariantRepository>().getById(QStringLiteral("v-oud-50")));
                         VariantEditSheet::open(&window, scope, QStringLiteral("p-oud"), variant);
                         settleEvents();
                     }};
    };
    registry.add(variantSheet(false));
    registry.add(variantSheet(true));
}
