#pragma once

#include "order_seed.h"

#include <QString>
#include <QStringList>

class AppScope;
class DateTime;

// The local ids of the seeded returns a scene may open or point at.
struct SeededReturns
{
    SeededOrders orders; // the orders the sales returns are made from

    QString salesDraft;     // a customer's draft, made from today's completed sale
    QString salesApproved;  // approved, made from the partly returned order
    QString salesReversed;  // approved, then reversed
    QString salesUnknown;   // pulled from the server with a status this device does not know
    QString salesWalkIn;    // a draft without a customer or an order
    QString purchaseDraft;
    QString purchaseApproved; // approved, made from a purchase invoice
    QString purchaseReversed;
    QString purchaseNoSupplier; // a draft without a supplier

    QStringList suppliers;        // contact ids of the seeded suppliers
    QStringList purchaseInvoices; // local ids of the seeded purchase invoices
    QStringList sales;            // every seeded sales return, newest return date first
    QStringList purchases;        // every seeded purchase return, newest return date first
};

// A small shop's returns over the last ten days up to `now`: sales returns of every status from
// the seeded orders' customers (Arabic and English names), with their lines and refund methods,
// and purchase returns to suppliers, some made from the seeded purchase invoices. Seeds the
// orders (and with them the catalogue) first. Written straight into the tables, nothing queued.
SeededReturns seedReturns(AppScope &scope);
SeededReturns seedReturns(AppScope &scope, const DateTime &now);
