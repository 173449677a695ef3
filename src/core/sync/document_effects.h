#pragma once

#include "core/db/date_time.h"

#include <QString>

class SqlConnection;

// What a document moved on this device beyond its own rows, stated once for what puts it in and
// for what takes it out again (a refused document's rollback, the undoing of what followed a
// refused creation): a voucher's postings, a return's stock and its source's return mark. Every
// function runs inside the caller's transaction.
class DocumentEffects
{
public:
    // The tables of one kind of return and of the document it is made from.
    struct ReturnTables
    {
        const char *entityType;        // "sales_return"
        const char *table;             // "sales_returns"
        const char *itemsTable;        // "sales_return_items"
        const char *parentColumn;      // "sales_return_id"
        const char *sourceTable;       // "orders"
        const char *sourceColumn;      // "order_id"
        const char *sourceItemsTable;  // "order_items"
        const char *sourceItemsColumn; // "order_id"
        // How an approval moves the stock of its lines: a sales return brings goods back in, a
        // purchase return sends them out.
        double approvalSign;
    };
    // "sales_return" and "purchase_return"; nothing for any other type.
    static const ReturnTables *returnTables(const QString &entityType);

    // Takes an approved or cancelled voucher's postings back out of the account balances by the
    // rule that put them in; a voucher in any other status posted nothing.
    static void unpostVoucher(SqlConnection &c, const QString &voucherId);
    // Moves each product of the return's lines by sign times their quantity. Only quantity is
    // written: the server moves its stock through the return itself.
    static void moveReturnStock(SqlConnection &c, const ReturnTables &tables, const QString &returnId, double sign);
    // The source's return mark from its approved returns: "full" when something was sold and at
    // least as much came back, "partial" when anything came back, else "none" (no return time).
    static void markReturnSource(SqlConnection &c, const ReturnTables &tables, const QString &sourceId,
                                 const DateTime &now);

    // A document whose creation the server refused for good goes back to what that creation
    // made, as a refused approval leaves its voucher: what an approval, a reversal or a
    // completion did since is undone (postings, stock, the source's mark, the status) and their
    // queued changes, which would wait for good for the document's server id, are dropped. A
    // voucher that was booked approved from the start goes back to a draft too, its postings out
    // of the balances. Types other than "voucher", the two returns and "stock_take" are left as
    // they are. Returns how many queued changes were dropped.
    static int undoAfterRefusedCreation(SqlConnection &c, const QString &entityType, const QString &localId,
                                        qint64 creationRow);
};
