#pragma once

#include "core/db/date_time.h"

#include <QString>

#include <optional>
#include <vector>

class SqlConnection;

// A supplier's purchase invoice as the scenes seed it: the invoice and its lines, written straight
// into the tables inside the caller's transaction, nothing queued.
struct PurchaseSeed
{
    struct Line
    {
        QString id;
        QString productId;
        double quantity = 0;
        double unitPrice = 0;
        double total = 0;
        // A percentage: 15 means 15%.
        double taxRate = 0;
    };

    QString id;
    QString number;
    QString supplierId;
    QString status = QStringLiteral("approved");
    DateTime invoiceDate;
    // When it was entered; the moment of the seeding when none is given.
    std::optional<DateTime> createdAt;
    double subtotal = 0;
    double taxAmount = 0;
    double total = 0;
    double paidAmount = 0;
    QString returnStatus = QStringLiteral("none");
    std::optional<DateTime> returnedAt;
    // An invoice the server holds, under this id: synced.
    std::optional<QString> serverId;
    std::vector<Line> lines;

    void write(SqlConnection &c) const;
};
