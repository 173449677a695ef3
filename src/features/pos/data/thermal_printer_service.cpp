/*
 * Answers both printer calls without a device: printing fails once its task is awaited, and a scan
 * logs one line and returns an empty list.
 */
#include "features/pos/data/thermal_printer_service.h"

#include "features/pos/data/print_service.h"

#include <QBluetoothLocalDevice>
#include <QDebug>

#include <exception>

QCoro::Task<void> ThermalPrinterService::printReceipt(ReceiptData)
{
    throw PrintFailure("Not connected to a printer");
    // Never reached, but its presence makes this a coroutine, so the exception is held in the task
    // and surfaces at co_await.
    co_return;
}

QCoro::Task<std::vector<PrinterDevice>> ThermalPrinterService::scanBluetoothPrinters()
{
    try {
        // There is no thermal printing here, so even a working adapter finds nothing.
        if (!QBluetoothLocalDevice::allDevices().isEmpty())
            qInfo().noquote() << u"ThermalPrinterService: Bluetooth adapter is off"_qs;
        else
            qInfo().noquote() << u"ThermalPrinterService: Bluetooth not supported"_qs;
    } catch (const std::exception &error) {
        qWarning().noquote() << u"ThermalPrinterService: scan error: "_qs + QString::fromUtf8(error.what());
    }
    co_return std::vector<PrinterDevice>{};
}
