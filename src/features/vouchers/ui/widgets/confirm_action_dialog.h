#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>

class QWidget;

// The yes-or-no question asked before a voucher is approved, reversed or deleted, and before a
// purchase invoice is created: Cancel, then the confirming button in its own colour.
class ConfirmActionDialog
{
public:
    // True only when the confirming button closed it; Cancel, a tap outside, Escape or the window
    // going away give false.
    static QCoro::Task<bool> show(QWidget *context, QString title, QString message, QString confirmLabel,
                                  QColor confirmColor);
};
