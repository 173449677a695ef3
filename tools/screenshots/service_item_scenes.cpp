#include "scene_registry.h"

#include "features/service_items/ui/screens/add_edit_service_item_screen.h"
#include "features/service_items/ui/screens/service_item_list_screen.h"
#include "shared/widgets/searchable_list_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace {
// Until the screen's data has come, or three seconds have passed.
void settleUntil(const std::function<bool()> &ready)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 && !ready())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

void listLoaded(QWidget &window)
{
    settleUntil([&] {
        auto *screen = window.findChild<ServiceItemListScreen *>();
        return screen && screen->page()->view() != SearchableListPage::View::loading;
    });
}

void formLoaded(QWidget &window)
{
    settleUntil([&] {
        auto *screen = window.findChild<AddEditServiceItemScreen *>();
        return screen && screen->state() != AddEditServiceItemScreen::State::loading;
    });
}

std::function<QWidget *(SceneContext &)> seededAt(const char *path)
{
    return [path](SceneContext &context) {
        seedCatalogue(context.scope);
        return shellAt(context, QString::fromLatin1(path));
    };
}
} // namespace

// The service items of the seeded shop, the form of a new one and of a stored one, and an edit
// route whose item is gone.
void registerServiceItemScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("service-items"), seededAt("/service-items"), listLoaded});
    registry.add({QStringLiteral("service-items-empty"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/service-items")); },
                  listLoaded});
    registry.add({QStringLiteral("service-item-add"), seededAt("/service-items/add"), formLoaded});
    registry.add({QStringLiteral("service-item-edit"), seededAt("/service-items/edit/s-deliver"), formLoaded});
    registry.add({QStringLiteral("service-item-missing"), seededAt("/service-items/edit/gone"), formLoaded});
}
