#pragma once

#include <QString>
#include <QStringList>

class AppScope;
class DateTime;

// The local ids of the seeded orders a scene may open or point at.
struct SeededOrders
{
    QString completed;      // today, a synced cash sale of several lines to a customer
    QString pending;        // today, from the online store
    QString confirmed;
    QString delivered;
    QString cancelled;
    QString refunded;       // sold, then refunded in full
    QString refund;         // the refund order of `refunded` (negative amounts)
    QString partlyPaid;     // paid in part by card
    QString withCoupon;     // a coupon code and its discount
    QString fullyReturned;  // return status "full"
    QString partlyReturned; // return status "partial"
    QString unsent;         // never reached the server: not synced, no server id
    QString rejected;       // refused by the server: rejected_at and "HTTP 422: ..." by raw SQL
    QStringList customers;  // contact ids of the seeded customers
    QStringList all;        // every seeded order, newest first
};

// About 25 orders of a small shop over the last two weeks, up to `now`: lines with English and
// Arabic product names, every status the list tells apart, the three sources, the payment
// methods, customers, and the sync states the cards show. Seeds the catalogue first when the
// database holds no products. Written straight into the tables, nothing queued.
SeededOrders seedOrders(AppScope &scope);
SeededOrders seedOrders(AppScope &scope, const DateTime &now);
