#pragma once

#include "core/db/date_time.h"
#include "core/db/sql_value.h"
#include "core/sync/sync_queue_dao.h"
#include "features/vouchers/data/voucher_item_input.h"
#include "features/vouchers/data/voucher_post.h"
#include "features/vouchers/data/voucher_with_items.h"
#include "vouchers_table.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;
class SqlConnection;

// An approved receipt voucher checked, numbered and keyed before the caller's transaction opens
// (the number pool answers asynchronously); written by createApproved inside that transaction.
struct ApprovedVoucherDraft
{
    QString id;
    QString number;
    QString idempotencyKey;
    std::optional<QString> contactId;
    QString description;
    std::vector<VoucherItemInput> lines;
    DateTime voucherDate;
    DateTime createdAt;
    double debitTotal = 0;
};

// The vouchers and their lines: drafting, the sale's approved voucher, the workflow (approval,
// reversal, deletion) and the reads the screens make. Holds no cache; the client, the pool and
// the connectivity are read from the scope at the moment of each call.
class VoucherRepository
{
public:
    // Debit and credit totals may differ by this much.
    static constexpr double balanceTolerance = 0.01;

    explicit VoucherRepository(AppScope &scope) : m_scope(scope) {}

    // A draft voucher with its lines, posted at once when online and every reference has a
    // server id, else queued. Returns the local id. Throws VoucherValidationException or
    // VoucherUnbalancedException before anything is written or numbered.
    QCoro::Task<QString> create(std::optional<QString> description, std::vector<VoucherItemInput> lines, QString type,
                                DateTime voucherDate, std::optional<QString> contactId = {});
    // The pool's next "voucher" number tagged with the type, else TYPE-DRAFT-XXXXXXXX. Never fails.
    QCoro::Task<QString> getNextVoucherNumber(QString type);

    // The sale's approved receipt voucher: written, posted to the balances and queued in one
    // transaction of its own. Returns the local id.
    QCoro::Task<QString> createApproved(std::optional<QString> contactId, QString description,
                                        std::vector<VoucherItemInput> lines, DateTime voucherDate);
    // The same in two steps for a caller with a transaction of its own: the checks and the number
    // first (throws as create does, nothing written) ...
    QCoro::Task<ApprovedVoucherDraft> prepareApproved(std::optional<QString> contactId, QString description,
                                                      std::vector<VoucherItemInput> lines, DateTime voucherDate);
    // ... then, inside the caller's SyncQueueDao::transaction, the voucher, its lines, the
    // balances and its queued creation in one savepoint: a failure undoes them all and is
    // thrown, the caller's transaction still open. Returns the local id.
    static QString createApproved(SqlConnection &c, SyncQueueDao::Writer &writer, const ApprovedVoucherDraft &draft);

    // The workflow. Each throws VoucherValidationException with its refusal.
    QCoro::Task<void> approveVoucher(QString id);
    // Returns the reversal's local id.
    QCoro::Task<QString> reverseVoucher(QString id);
    QCoro::Task<void> deleteVoucher(QString id);

    // Inside the caller's transaction: one line as it is given (its id and voucher included).
    static void insertLine(SqlConnection &c, const VoucherItem &line);

    // Reads.
    QCoro::Task<std::vector<VoucherItem>> getVoucherItems(QString voucherId);
    QCoro::Task<std::optional<Voucher>> getById(QString id);
    // The voucher a reversal link names: the link holds a local id, or the server's id of a
    // voucher until the pull puts the local one in its place.
    QCoro::Task<std::optional<Voucher>> getByLink(QString link);
    QCoro::Task<std::optional<VoucherWithItems>> getVoucherWithItems(QString id);
    using Rows = std::function<void(const std::vector<Voucher> &)>;
    using Failure = std::function<void(const QString &)>;
    // Newest first, delivered again after every change of the table. A search keeps the numbers
    // holding it (case ignored); type and status must match exactly, except that "reversed" also
    // keeps the vouchers a reversal on this device cancelled. Empty filters filter nothing.
    std::unique_ptr<QueryWatch> watchAll(std::optional<QString> search, std::optional<QString> status,
                                         std::optional<QString> type, Rows onRows, Failure onError = {});
    // The WHERE clause of those filters (empty for none), its values appended to args.
    static QString listCondition(const std::optional<QString> &search, const std::optional<QString> &status,
                                 const std::optional<QString> &type, SqlArgs &args);

private:
    AppScope &m_scope;
};
