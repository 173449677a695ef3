#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class PrintSettingsProviders;

// What every printed receipt takes from the print settings, read in one place so the receipt of
// a sale and the reprint of a stored order come out alike: the direction by the receipt-language
// setting, the shop's texts (an empty one left off the page), the currency symbol as stored and
// the logo only while "show logo" is on.
struct ReceiptSettings
{
    bool isRtl = false;
    std::optional<QString> header;
    std::optional<QString> footer;
    std::optional<QString> taxRegNumber;
    QString currencySymbol;
    std::optional<QByteArray> logo;

    // `viewRtl`: the direction of the view that prints, which followApp takes.
    static ReceiptSettings read(PrintSettingsProviders &settings, bool viewRtl);
};
