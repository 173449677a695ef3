#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class QPagedPaintDevice;

enum class PrintOutcome { printed, cancelled };

// The system print dialog, behind an interface so tests and screenshots never open a real one.
class PrintHost
{
public:
    virtual ~PrintHost() = default;

    // Shows the system print dialog for a job of this name, proposing A4 portrait with 2 cm
    // margins. When the user prints, calls `paint` with the device the dialog settled on and gives
    // printed; gives cancelled when the user dismisses it. An exception thrown by `paint`
    // propagates.
    virtual QCoro::Task<PrintOutcome> print(QString jobName, std::function<void(QPagedPaintDevice &)> paint) = 0;
};
