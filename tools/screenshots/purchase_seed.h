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

// A purchase order as the scenes seed it: the order and its lines (a unit and its factor where
// the line is bought by the carton), written straight into the tables inside the caller's
// transaction, nothing queued.
struct PurchaseOrderSeed
{
    struct Line
    {
        QString id;
        QString productId;
        double quantity = 0;
        double unitPrice = 0;
        std::optional<QString> unitId = {};
        std::optional<double> conversionFactor = {};
    };

    QString id;
    QString number;
    QString supplierId;
    QString status = QStringLiteral("draft");
    QString invoiceStatus = QStringLiteral("no");
    DateTime date;
    std::optional<DateTime> expectedDate;
    // An order the server holds, under this id: synced.
    std::optional<QString> serverId;
    std::vector<Line> lines;

    // The sum of the lines' totals, as the order stores it.
    double total() const;
    void write(SqlConnection &c) const;
};

// The invoice list's shop: four suppliers named in the interface language and a month of their
// invoices, paid, partly paid, unpaid, a draft and one partly returned, each with its lines, and
// the open purchase orders an invoice can start from (approved, draft, sent, partial), with a
// cancelled and a received one the picker leaves out. The catalogue's products must be there.
void seedPurchaseInvoiceList(SqlConnection &c, bool arabic);
