/*
 * Passes each receipt to one of two printers that the service creates and owns. The A4 path also
 * needs a dialog host, set separately through setHost, while the thermal path takes none.
 */
#include "features/pos/data/print_service.h"

#include "features/pos/data/a4_printer_service.h"
#include "features/pos/data/thermal_printer_service.h"

PrintService::PrintService(AppScope &)
    : m_a4(std::make_unique<A4PrinterService>()), m_thermal(std::make_unique<ThermalPrinterService>())
{
}

// Defaulted here because the header only forward-declares the printers, and unique_ptr cannot
// delete an incomplete type.
PrintService::~PrintService() = default;

QCoro::Task<PrintOutcome> PrintService::printA4(ReceiptData receipt)
{
    // Held for the print, so a host replaced meanwhile lives until its dialog has closed.
    const std::shared_ptr<PrintHost> host = m_host;
    // In a coroutine this reaches the caller at co_await, not at the call.
    if (!host)
        throw PrintFailure("No print dialog is available");
    auto printed = m_a4->printReceipt(std::move(receipt), *host);
    const PrintOutcome outcome = co_await printed;
    co_return outcome;
}

QCoro::Task<void> PrintService::printThermal(ReceiptData receipt)
{
    auto printed = m_thermal->printReceipt(std::move(receipt));
    co_await printed;
}

A4PrinterService &PrintService::a4()
{
    return *m_a4;
}

ThermalPrinterService &PrintService::thermal()
{
    return *m_thermal;
}

void PrintService::setHost(std::shared_ptr<PrintHost> host)
{
    m_host = std::move(host);
}
