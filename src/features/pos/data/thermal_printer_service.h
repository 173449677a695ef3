#pragma once

#include <QCoroTask>

#include <vector>

struct ReceiptData;

// A printer found by a scan. No scan finds one, so it carries nothing.
struct PrinterDevice
{
};

// The thermal road: there is no thermal printing on the desktop, so it never finds a printer and
// never prints.
class ThermalPrinterService
{
public:
    // Always throws PrintFailure("Not connected to a printer").
    QCoro::Task<void> printReceipt(ReceiptData receipt);
    // Asks the Bluetooth adapter and logs why nothing was found; never throws, always empty.
    QCoro::Task<std::vector<PrinterDevice>> scanBluetoothPrinters();
};
