/*
 * Registers three scenes that show the receipt print dialog over the till page. Setup runs in
 * tillBehind, which seeds the catalogue, builds the shell and leaves the scope's address and the
 * language on the window as dynamic properties. The later step receives just the window, so
 * openOver reads both back from there, and the scope must still be alive at that point. Tiles are
 * then clicked by object name through tap.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/date_time.h"
#include "features/pos/data/print_host.h"
#include "features/pos/data/print_service.h"
#include "features/pos/ui/widgets/print_dialog.h"
#include "shared/widgets/v_button_surface.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QVariant>
#include <QWidget>

#include <chrono>
#include <memory>

namespace {
// Runs for a fixed 150 ms instead of stopping when idle, so short timers get to fire too. Deferred
// deletions are sent by hand because processEvents alone can leave deleteLater objects pending.
void settleEvents()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 150) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// A system print dialog the user never answers, so the picture catches the print running.
class WaitingHost : public PrintHost
{
public:
    QCoro::Task<PrintOutcome> print(QString, std::function<void(QPagedPaintDevice &)>) override
    {
        // Keeps the task suspended for a day, so the print is still unfinished when the picture is
        // taken.
        auto never = QCoro::sleepFor(std::chrono::hours(24));
        co_await never;
        co_return PrintOutcome::cancelled;
    }
};

// The receipt of a morning sale at the shop, as the order detail reprints it.
ReceiptData morningReceipt(bool arabic)
{
    ReceiptData r;
    r.receiptNumber = QStringLiteral("3F2A9C1E");
    r.date = DateTime::now();
    // Line totals and sums are typed in, not computed: 2 x 6.5 = 13 and 3 x 2 = 6 make the 19 used
    // below. A changed line needs the subtotal and grand total changed with it.
    r.items = {{arabic ? u"حليب طازج"_qs : u"Fresh milk"_qs, 2, 6.5, 13},
               {arabic ? u"خبز عربي"_qs : u"Flatbread"_qs, 3, 2, 6}};
    r.subtotal = 19;
    r.grandTotal = 19;
    r.labels = arabic ? ReceiptLabels::arabic() : ReceiptLabels::english();
    r.paymentLabel = r.labels.cash;
    r.currencySymbol = QStringLiteral("SAR");
    r.isRtl = arabic;
    return r;
}

QWidget *tillBehind(SceneContext &context)
{
    seedCatalogue(context.scope);
    QWidget *window = shellAt(context, QStringLiteral("/pos"));
    window->setProperty("sceneScope", QVariant::fromValue<void *>(&context.scope));
    window->setProperty("sceneArabic", context.language == u"ar");
    return window;
}

PrintDialog *openOver(QWidget &window)
{
    settleEvents();
    auto &scope = *static_cast<AppScope *>(window.property("sceneScope").value<void *>());
    PrintDialog *dialog = PrintDialog::open(&window, scope, morningReceipt(window.property("sceneArabic").toBool()));
    settleEvents();
    return dialog;
}

void tap(PrintDialog *dialog, const char *tile)
{
    dialog->findChild<VButtonSurface *>(QString::fromLatin1(tile))->click();
    settleEvents();
}
} // namespace

// The reprint's print dialog over the till: just opened, while the system dialog is up, and after
// the thermal tile found no printer.
void registerPrintDialogScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("print-dialog"), tillBehind, [](QWidget &window) { openOver(window); }});
    registry.add({QStringLiteral("print-dialog-printing"), tillBehind, [](QWidget &window) {
                      auto &scope = *static_cast<AppScope *>(window.property("sceneScope").value<void *>());
                      // Set before the tile is tapped, since that tap is what starts the print.
                      scope.service<PrintService>().setHost(std::make_shared<WaitingHost>());
                      tap(openOver(window), "printDialogA4");
                  }});
    registry.add({QStringLiteral("print-dialog-no-printer"), tillBehind,
                  [](QWidget &window) { tap(openOver(window), "printDialogThermal"); }});
}
