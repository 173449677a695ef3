/*
 * Registers scenes of the product CSV export and import screens, before and after a run. Setup
 * seeds the catalogue, except for the empty export, and opens the route; the step after showing
 * drives the real buttons and waits until the screen reports a result or an error. For the import,
 * setup also writes a sample file into the scope's data directory and passes its path to the later
 * step as a property of the shell.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "features/products/ui/screens/product_export_screen.h"
#include "features/products/ui/screens/product_import_screen.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>

#include <functional>

namespace {

// Runs the event loop until the screen's work is done (or a generous bound passes).
void settleUntil(const std::function<bool()> &done)
{
    // The condition is tested before the clock, so work already finished costs no wait. After 10
    // seconds the picture is taken in whatever state the screen has reached.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Dereferences the lookup directly, so the shell must already contain a Screen when this is
// called.
template <class Screen> Screen &screenIn(QWidget &shell)
{
    return *shell.findChild<Screen *>();
}

void exportNow(QWidget &shell)
{
    auto &screen = screenIn<ProductExportScreen>(shell);
    screen.findChild<VButton *>(QStringLiteral("exportButton"))->click();
    // Not exporting is also true before the run has begun, so a result or an error is required
    // too. The empty export ends through the same condition.
    settleUntil([&] { return !screen.isExporting() && (screen.result() || screen.error()); });
}

// A file a shop might bring: most lines good, a few with the mistakes the import reports.
QString sampleFile(AppScope &scope)
{
    const QString path = scope.dataDir() + QStringLiteral("/new_stock.csv");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("\xEF\xBB\xBF"
                   "Code,Name (EN),Name (AR),Selling Price,Purchase Price,Quantity,Tax%,Discount,Discount Type,"
                   "Category,Brand,Unit\r\n"
                   "00123,Mint Tea,شاي بالنعناع,12.5,8,24,15,0,flat,Drinks,Nile,Box\r\n"
                   "00124,Date Biscuits,بسكويت التمر,6,3.75,40,15,0.5,percent,Snacks,,Piece\r\n"
                   "00125,,كعك,4,2,10,0,0,flat,Snacks,,\r\n"
                   "00126,Olive Oil 1L,زيت زيتون,abc,30,6,15,0,flat,Pantry,,Bottle\r\n"
                   "00127,Rice 5kg,أرز,55,41,12,0,2,fixed,Pantry,,Bag\r\n"
                   "00128,Sugar,سكر,9\r\n");
    }
    return path;
}

void importSample(QWidget &shell)
{
    auto &screen = screenIn<ProductImportScreen>(shell);
    const QString path = shell.property("sampleFile").toString();
    // Replaces the file dialog, which would otherwise wait for a user. The path is captured by
    // value, so the picker does not depend on this function's locals.
    screen.setFilePicker([path](QWidget *) { return std::optional<QString>(path); });
    // Return on the file area stands for choosing a file. sendEvent delivers the key directly, so
    // its handler has returned before the import button is clicked.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(screen.findChild<VCard *>(QStringLiteral("fileArea")), &enter);
    screen.findChild<VButton *>(QStringLiteral("importButton"))->click();
    settleUntil([&] { return !screen.isImporting() && (screen.result() || screen.error()); });
}

} // namespace

// The product CSV screens: the export before and after a run (and with nothing to export), the
// import before choosing a file and with the result of a file holding good and bad lines.
void registerProductFileScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("product-export"), [](SceneContext &context) {
                      seedCatalogue(context.scope);
                      return shellAt(context, QStringLiteral("/products/export"));
                  }});
    registry.add({QStringLiteral("product-export-result"),
                  [](SceneContext &context) {
                      seedCatalogue(context.scope);
                      return shellAt(context, QStringLiteral("/products/export"));
                  },
                  exportNow});
    registry.add({QStringLiteral("product-export-empty"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/products/export")); },
                  exportNow});
    registry.add({QStringLiteral("product-import"), [](SceneContext &context) {
                      seedCatalogue(context.scope);
                      return shellAt(context, QStringLiteral("/products/import"));
                  }});
    registry.add({QStringLiteral("product-import-result"),
                  [](SceneContext &context) {
                      seedCatalogue(context.scope);
                      QWidget *shell = shellAt(context, QStringLiteral("/products/import"));
                      // Chosen and imported once the screen is shown.
                      shell->setProperty("sampleFile", sampleFile(context.scope));
                      return shell;
                  },
                  importSample});
}
