#include "scene_registry.h"

#include "features/units/ui/screens/unit_list_screen.h"
#include "features/units/ui/widgets/conversion_sheet.h"
#include "features/units/ui/widgets/conversions_tab.h"
#include "features/units/ui/widgets/unit_sheet.h"
#include "features/units/ui/widgets/units_tab.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>

namespace {

// The screen at "/units" once both its lists have been read.
UnitListScreen *readyScreen(QWidget &root)
{
    auto *screen = root.findChild<UnitListScreen *>();
    if (!screen)
        return nullptr;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 && (screen->unitsTab()->view() == SearchableListPage::View::loading ||
                                      screen->conversionsTab()->view() == SearchableListPage::View::loading))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return screen;
}

QWidget *seededUnits(SceneContext &context)
{
    seedCatalogue(context.scope);
    return shellAt(context, QStringLiteral("/units"));
}

void showConversions(UnitListScreen &screen)
{
    screen.tabBar()->setCurrentIndex(UnitListScreen::conversionsTabIndex);
}

// The edit sheet of the first unit with an Arabic name and a short name.
void editUnit(QWidget &root)
{
    UnitListScreen *screen = readyScreen(root);
    if (!screen)
        return;
    for (const Unit &unit : screen->unitsTab()->shownUnits()) {
        if (unit.nameAr) {
            Unit shown = unit;
            if (!shown.shortName)
                shown.shortName = QStringLiteral("pc");
            screen->showUnitSheet(shown);
            return;
        }
    }
}

// A new unit saved without a name: the field says what it needs.
void refusedUnit(QWidget &root)
{
    UnitListScreen *screen = readyScreen(root);
    if (!screen)
        return;
    screen->showUnitSheet();
    if (auto *sheet = root.findChild<UnitSheet *>()) {
        sheet->shortNameField()->controller()->setText(QStringLiteral("cr"));
        sheet->save();
    }
}

// A conversion half filled in, with the same unit chosen twice.
void addConversion(QWidget &root)
{
    UnitListScreen *screen = readyScreen(root);
    if (!screen)
        return;
    showConversions(*screen);
    screen->showConversionSheet();
    auto *sheet = root.findChild<ConversionSheet *>();
    if (!sheet)
        return;
    sheet->fromBox()->setCurrentIndex(0);
    sheet->toBox()->setCurrentIndex(0);
    sheet->factorField()->controller()->setText(QStringLiteral("12"));
    sheet->save();
}

// The first unit's row dragged halfway towards its start, the band with its bin uncovered.
void swipeFirstUnit(QWidget &root)
{
    UnitListScreen *screen = readyScreen(root);
    if (!screen || screen->unitsTab()->grid()->itemViews().isEmpty())
        return;
    QWidget *row = screen->unitsTab()->grid()->itemViews().front();
    const bool rtl = row->layoutDirection() == Qt::RightToLeft;
    const QPointF from(rtl ? 10 : row->width() - 10, row->height() / 2);
    const QPointF to(rtl ? from.x() + row->width() / 3 : from.x() - row->width() / 3, from.y());
    auto send = [row](QEvent::Type type, const QPointF &at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, row->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(row, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
}

} // namespace

// The units screen: its two tabs, a row being dragged towards its deletion, the unit sheet (editing, and refusing a
// blank name), the conversion sheet, and a shop that has no units yet.
void registerUnitScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("units"), seededUnits, [](QWidget &root) { readyScreen(root); }});
    registry.add({QStringLiteral("units-conversions"), seededUnits, [](QWidget &root) {
                      if (UnitListScreen *screen = readyScreen(root))
                          showConversions(*screen);
                  }});
    registry.add({QStringLiteral("units-swipe"), seededUnits, swipeFirstUnit});
    registry.add({QStringLiteral("units-edit-sheet"), seededUnits, editUnit});
    registry.add({QStringLiteral("units-add-sheet-refused"), seededUnits, refusedUnit});
    registry.add({QStringLiteral("units-conversion-sheet"), seededUnits, addConversion});
    registry.add({QStringLiteral("units-empty"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/units")); },
                  [](QWidget &root) { readyScreen(root); }});
}
