#pragma once

#include "core/scanner/scan_mode.h"

#include <QWidget>

// The scanner route's screen. Opened for a purpose, it closes with the scanned code or with
// nothing; this platform has no camera reader, so it says so and the user can only go back, and
// the opener never receives a code.
class ScannerScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ScannerScreen(ScanMode mode, QWidget *parent = nullptr);

    ScanMode mode() const { return m_mode; }
    // Whether this platform has a camera reader; fixed when first asked.
    static bool isSupported();

private:
    ScanMode m_mode;
};
