/*
 * Registers the pictures of the brand list: with seeded brands, empty, and with its sheet open for
 * adding and for editing. Each scene pairs a function that builds the window with one that then
 * brings it to the state to be shown. Seeding comes before the shell is built, and the second step
 * runs the event loop itself until the list has left its loading state.
 */
#include "scene_registry.h"

#include "features/brands/ui/screens/brand_list_screen.h"
#include "shared/widgets/searchable_list_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace {
// The list once its watch has answered.
BrandListScreen *loadedList(QWidget &window)
{
    QElapsedTimer timer;
    timer.start();
    BrandListScreen *screen = nullptr;
    while (timer.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        screen = window.findChild<BrandListScreen *>();
        if (screen && screen->page()->view() != SearchableListPage::View::loading)
            break;
    }
    // After three seconds this may be null or a screen still loading, so callers check before
    // using it.
    return screen;
}

void settleFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
} // namespace

// The brand list of the seeded shop, and its sheet adding a brand and editing one.
void registerBrandScenes(SceneRegistry &registry)
{
    auto seeded = [](SceneContext &context) {
        seedCatalogue(context.scope);
        return shellAt(context, QStringLiteral("/brands"));
    };
    registry.add({QStringLiteral("brands"), seeded, [](QWidget &window) { loadedList(window); }});
    registry.add({QStringLiteral("brands-empty"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/brands")); },
                  [](QWidget &window) { loadedList(window); }});
    registry.add({QStringLiteral("brand-sheet-add"), seeded, [](QWidget &window) {
                      // The sheet opens only once the list is there; the fixed wait after it runs
                      // either way.
                      if (BrandListScreen *screen = loadedList(window))
                          screen->showAddEditSheet();
                      settleFor(400);
                  }});
    registry.add({QStringLiteral("brand-sheet-edit"), seeded, [](QWidget &window) {
                      BrandListScreen *screen = loadedList(window);
                      // front() on an empty list is undefined, hence the check for brands first.
                      if (screen && !screen->brands().empty())
                          screen->showAddEditSheet(screen->brands().front());
                      settleFor(400);
                  }});
}
