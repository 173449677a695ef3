#pragma once

#include "core/db/date_time.h"
#include "core/db/lookup_indexes.h"
#include "core/db/paged_select.h"
#include "features/returns/data/return_exceptions.h"
#include "features/returns/data/return_kind.h"
#include "features/returns/data/return_record.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AppScope;
class SqlConnection;
struct Contact;
struct Order;
struct Product;

// Every query and write of both kinds of return (a scope service). Writes follow the local-first
// road: the rows and their queue row commit in one transaction; when the device is online and
// every record the change names is on the server, it is posted at once under the queue row's key
// and the row completed on a 2xx, else the push sends it. A failure, or a kill mid-post, leaves
// the queue row pending under the same key, so nothing is lost and nothing is sent twice.
// Log lines start with "ReturnRepo: ".
class ReturnRepository
{
public:
    explicit ReturnRepository(AppScope &scope);

    // ---- reading
    // Every return of the kind, newest return_date first (ties in the order they were stored);
    // only those of `status` when it is given and not empty.
    QCoro::Task<std::vector<ReturnRecord>> getReturns(ReturnKind kind, std::optional<QString> status = {});
    QCoro::Task<std::optional<ReturnRecord>> getReturnById(ReturnKind kind, QString id);
    // In the order the database returns them.
    QCoro::Task<std::vector<ReturnRecordItem>> getReturnItems(ReturnKind kind, QString returnId);
    // None when the return has no row.
    QCoro::Task<std::optional<ReturnWithItems>> getReturnWithItems(ReturnKind kind, QString id);
    // The tables a list of the kind reads, for its watch.
    static QStringList listTables(ReturnKind kind);
    // The returns of a list of the kind, in getReturns' order (ties on the date in the order
    // they were stored), narrowed to `status` when it is given and not empty.
    static PagedSelect listSelect(ReturnKind kind, const std::optional<QString> &status);
    // One page of such a select, on the worker.
    static std::vector<ReturnRecord> listPage(SqlConnection &c, ReturnKind kind, const PagedSelect &select, int page,
                                              int pageSize);

    // The next number of the kind: prefix, the year of `now`, "-", the highest counter of any
    // stored number + 1, at least five digits. Inside the caller's transaction.
    static QString nextNumber(SqlConnection &c, ReturnKind kind, const DateTime &now);

    // ---- what the forms offer
    // The document with what is left to return of it; none when it has no row. A source
    // returned in full comes back with returnStatus "full" and no lines.
    QCoro::Task<std::optional<ReturnSource>> loadSource(ReturnKind kind, QString sourceId);
    // The newest completed orders, at most `limit`.
    QCoro::Task<std::vector<Order>> recentCompletedOrders(int limit = 50);
    // Customers (sales) or suppliers (purchase), by name.
    QCoro::Task<std::vector<Contact>> parties(ReturnKind kind);
    // Active products by name.
    QCoro::Task<std::vector<Product>> activeProducts();

    // ---- writing
    // Returns the new return's local id. Throws ReturnValidationException (no lines) or
    // InvoiceFullyReturnedException (source marked "full"), writing nothing.
    QCoro::Task<QString> createReturn(ReturnDraft draft);
    // Throws ReturnValidationException when there is no such return or it is not a draft
    // (approve) / not approved (reverse); the status is checked inside the write, so a second
    // call moves no stock.
    QCoro::Task<void> approveReturn(ReturnKind kind, QString id);
    QCoro::Task<void> reverseReturn(ReturnKind kind, QString id);

    // The named forms the rest of the system calls.
    QCoro::Task<QString> createSalesReturn(std::optional<QString> contactId, std::vector<ReturnItemInput> items,
                                           std::optional<QString> notes, std::optional<QString> orderId,
                                           std::optional<QString> reason, QString refundMethod, DateTime returnDate);
    QCoro::Task<QString> createPurchaseReturn(std::optional<QString> contactId, std::vector<ReturnItemInput> items,
                                              std::optional<QString> notes, std::optional<QString> purchaseInvoiceId,
                                              std::optional<QString> reason, DateTime returnDate);
    QCoro::Task<void> approveSalesReturn(QString id) { return approveReturn(ReturnKind::sales, std::move(id)); }
    QCoro::Task<void> approvePurchaseReturn(QString id) { return approveReturn(ReturnKind::purchase, std::move(id)); }
    QCoro::Task<void> reverseSalesReturn(QString id) { return reverseReturn(ReturnKind::sales, std::move(id)); }
    QCoro::Task<void> reversePurchaseReturn(QString id) { return reverseReturn(ReturnKind::purchase, std::move(id)); }
    QCoro::Task<std::optional<ReturnWithItems>> getSalesReturnWithItems(QString id)
    {
        return getReturnWithItems(ReturnKind::sales, std::move(id));
    }
    QCoro::Task<std::optional<ReturnWithItems>> getPurchaseReturnWithItems(QString id)
    {
        return getReturnWithItems(ReturnKind::purchase, std::move(id));
    }

    // The clock the numbering and creation times read; tests set it.
    void setClock(std::function<DateTime()> now) { m_now = std::move(now); }

private:
    // Approve (approving) or reverse: the status, stock, the source's mark and the queue row in
    // one transaction, then the direct post when the server knows the return.
    QCoro::Task<void> act(ReturnKind kind, QString id, bool approving);

    AppScope &m_scope;
    std::function<DateTime()> m_now;
    // The lookup indexes the reads by return and by source use.
    LookupIndexes m_indexes{u"ReturnRepo"_qs};
};
