#pragma once

#include <QString>

// The outcome of a print as the till tells it, the same words whether the cashier printed from
// the print dialog or the sale printed itself.
class PrintMessages
{
public:
    static QString printed(bool english);
    // "Print failed: " and the reason.
    static QString failed(bool english, const QString &reason);
};
