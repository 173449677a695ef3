#pragma once

#include <QString>
#include <QStringList>

// Where an order may go from its status. Only "pending" and "confirmed" move on; every other
// status, "completed" (a sale at the counter) and "processing" included, stays as it is. The
// lookup is exact, capitals included: "Pending" goes nowhere.
class OrderStatusFlow
{
public:
    // The statuses the order may move to, in the order the status dialog offers them.
    static QStringList successors(const QString &status);
    // Whether a refund may be started from the order's detail: "confirmed" and "delivered".
    static bool isRefundable(const QString &status);
    // The status as the status dialog names it; a status without a name shows as stored.
    static QString label(const QString &status, bool english);
};
