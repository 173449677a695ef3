#pragma once

#include "features/pos/data/print_host.h"

// The operating system's print dialog: proposes A4 portrait with 2 cm margins under the job's
// name and, when the user prints, paints the job on the printer the dialog settled on (which may
// be a PDF file the dialog offers).
class SystemPrintHost : public PrintHost
{
public:
    QCoro::Task<PrintOutcome> print(QString jobName, std::function<void(QPagedPaintDevice &)> paint) override;
};
