#include "shared/widgets/system_print_host.h"

#include <QCoroSignal>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

QCoro::Task<PrintOutcome> SystemPrintHost::print(QString jobName, std::function<void(QPagedPaintDevice &)> paint)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                       QPageLayout::Millimeter));
    // Without a parent only this print ends the dialog, so the wait below always comes back;
    // it still stays over the window that was active.
    auto dialog = std::make_unique<QPrintDialog>(printer.get());
    dialog->setWindowModality(Qt::ApplicationModal);
    auto closed = qCoro(dialog.get(), &QDialog::finished);
    dialog->open();
    const int result = co_await closed;
    dialog.reset();
    if (result != QDialog::Accepted)
        co_return PrintOutcome::cancelled;
    paint(*printer);
    co_return PrintOutcome::printed;
}
