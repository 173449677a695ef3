#pragma once

#include <QImage>
#include <QStringList>

#include <optional>

class QPagedPaintDevice;
struct ReceiptData;

// The receipt's page layout, painted on any paged device: a PDF writer or the printer the print
// dialog settled on, at the page format the device holds. A receipt taller than a page goes on
// over further pages, each repeating the items table's header row.
class ReceiptPage
{
public:
    // `families` are the faces to write with, the Latin one first. Throws PrintFailure when the
    // logo is no image or the device cannot be painted on.
    static void paint(QPagedPaintDevice &device, const ReceiptData &receipt, const QStringList &families);
    // The receipt's logo decoded, none when it has none; throws PrintFailure when it is no image.
    static std::optional<QImage> logoImage(const ReceiptData &receipt);
};
