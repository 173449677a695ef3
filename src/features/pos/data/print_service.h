#pragma once

#include "features/pos/data/print_host.h"
#include "features/pos/data/receipt_builder.h"

#include <QCoroTask>

#include <memory>
#include <stdexcept>

class A4PrinterService;
class AppScope;
class ThermalPrinterService;

// A print that could not be made; what() is shown after "Print failed: ".
class PrintFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The one entry point of printing, kept for the scope: the A4 road through the system print
// dialog and the thermal road, which has no printer.
class PrintService
{
public:
    explicit PrintService(AppScope &scope);
    ~PrintService();
    PrintService(const PrintService &) = delete;
    PrintService &operator=(const PrintService &) = delete;

    // Throws PrintFailure when a font, the logo, the page or the dialog fails.
    QCoro::Task<PrintOutcome> printA4(ReceiptData receipt);
    // Always throws PrintFailure("Not connected to a printer").
    QCoro::Task<void> printThermal(ReceiptData receipt);

    A4PrinterService &a4();
    ThermalPrinterService &thermal();

    // The app sets the system dialog; tests a fake. Without one an A4 print fails.
    void setHost(std::shared_ptr<PrintHost> host);
    const std::shared_ptr<PrintHost> &host() const { return m_host; }

private:
    std::unique_ptr<A4PrinterService> m_a4;
    std::unique_ptr<ThermalPrinterService> m_thermal;
    std::shared_ptr<PrintHost> m_host;
};
