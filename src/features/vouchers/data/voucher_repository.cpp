/*
 * Creates vouchers locally and gets them to the server, and reads them back for display. A draft
 * is checked, numbered, written and then posted or queued without touching any balance. A sale's
 * receipt is approved from the start, so its rows, its balance postings and its queue entry are
 * written together. Both roads share the same checks and row writing, and give the sync one
 * idempotency key per voucher. Approval, reversal and deletion are handed to VoucherWorkflow,
 * while the reads go straight to the local database.
 */
#include "features/vouchers/data/voucher_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/number_pool_service.h"
#include "core/sync/server_id_write_back.h"
#include "core/utils/current_error.h"
#include "core/utils/new_uuid.h"
#include "features/vouchers/data/voucher_exceptions.h"
#include "features/vouchers/data/voucher_payload.h"
#include "features/vouchers/data/voucher_posting.h"
#include "features/vouchers/data/voucher_workflow.h"

#include <QDebug>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// Gives a number such as "RV-DRAFT-3F2A9C1B": the type, then the first eight hex digits of a
// random UUID in capitals. It needs neither the pool nor the network.
QString placeholderNumber(const QString &type)
{
    return type + u"-DRAFT-"_qs + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
}

// The checks every voucher passes before anything is numbered or written; gives the debit total.
double checkedDebitTotal(const std::vector<VoucherItemInput> &lines)
{
    // Tested first so that an empty voucher gets its own message instead of the one about a total
    // that is not above zero.
    if (lines.empty())
        throw VoucherValidationException(u"Voucher must have at least one item"_qs);
    double debit = 0;
    double credit = 0;
    for (const VoucherItemInput &line : lines) {
        debit += line.debit;
        credit += line.credit;
    }
    // A NaN passes every comparison below and an infinity balances against itself: neither may
    // reach a balance. Totals are checked too, since finite lines can add up to infinity.
    const bool finite = std::all_of(lines.begin(), lines.end(), [](const VoucherItemInput &l) {
        return std::isfinite(l.debit) && std::isfinite(l.credit);
    });
    if (!finite || !std::isfinite(debit) || !std::isfinite(credit))
        throw VoucherValidationException(u"Voucher amounts must be finite numbers"_qs);
    // Compared as they are: 100.01 against 100.00 differs by a hair more than the tolerance.
    if (std::abs(debit - credit) > VoucherRepository::balanceTolerance)
        throw VoucherUnbalancedException(debit, credit);
    // Two sides can balance and still be worthless: 0 against 0 and -5 against -5 both pass the
    // tolerance and are stopped here.
    if (!(debit > 0))
        throw VoucherValidationException(u"Voucher total amount must be > 0"_qs);
    // The sides may differ within the tolerance, so the debit side is the one that counts as the
    // voucher's amount everywhere after this. Debits of 70 and 30 against a credit of 100 give
    // 100.
    return debit;
}

// Only a journal voucher goes to the server with its lines; any other is sent as one amount
// between two accounts, so a second debit or credit line would be lost there.
void refuseSplitSides(const QString &type, const std::vector<VoucherItemInput> &lines)
{
    if (type == u"JV")
        return;
    // Only amounts above zero count. Debits of 60 and 40 against one credit of 100 make two debits
    // and are refused, while a line carrying both a debit and a credit counts once on each side.
    const auto debits =
        std::count_if(lines.begin(), lines.end(), [](const VoucherItemInput &l) { return l.debit > 0; });
    const auto credits =
        std::count_if(lines.begin(), lines.end(), [](const VoucherItemInput &l) { return l.credit > 0; });
    if (debits > 1 || credits > 1)
        throw VoucherValidationException(u"Only journal vouchers can have more than one debit or credit line"_qs);
}

// What insertVoucher needs for the voucher row. Both callers fill it by position in braces, so the
// order of the fields is part of its contract: swapping two of the strings would still compile and
// store them in the wrong columns.
struct VoucherHead
{
    QString id;
    QString number;
    QString type;
    QString status;
    std::optional<QString> contactId;
    std::optional<QString> description;
    double totalAmount = 0;
    DateTime voucherDate;
    DateTime createdAt;
};

// The voucher row, its key and its lines, in line order, inside the caller's transaction; gives
// the lines as stored.
std::vector<VoucherItem> insertVoucher(SqlConnection &c, const VoucherHead &head, const QString &idempotencyKey,
                                       const std::vector<VoucherItemInput> &lines)
{
    VouchersCompanion voucher = VouchersCompanion::insert(head.id, head.number, head.type, head.voucherDate);
    voucher.status = head.status;
    voucher.contactId = head.contactId;
    voucher.description = head.description;
    voucher.totalAmount = head.totalAmount;
    voucher.createdAt = head.createdAt;
    voucher.synced = false;
    // Has to follow the insert, since an UPDATE finds no row to change before it.
    c.insert(voucher);
    // The key lives outside the typed row; the pull matches the server's copy by it.
    c.execute(u"UPDATE vouchers SET idempotency_key = ? WHERE id = ?"_qs, {idempotencyKey, head.id});
    // The key was written with raw SQL, so the table it touched is named here by hand.
    c.markTablesChanged({VouchersTable::sqlName()});

    std::vector<VoucherItem> stored;
    stored.reserve(lines.size());
    // The order of these inserts is kept by the table's rowid, which the reading methods sort by
    // to show the lines as they were entered.
    for (const VoucherItemInput &line : lines) {
        VoucherItem item;
        item.id = newUuid();
        item.voucherId = head.id;
        item.accountId = line.accountId;
        item.accountName = line.accountName;
        item.debit = line.debit;
        item.credit = line.credit;
        item.description = line.description;
        item.costCenterId = line.costCenterId;
        VoucherRepository::insertLine(c, item);
        stored.push_back(std::move(item));
    }
    return stored;
}

// The id a post's reply names: that of "data" when it is an object, else the body's own.
std::optional<QString> postedServerId(const nlohmann::ordered_json &body)
{
    // Reads 42 from both {"data": {"id": 42}} and {"id": 42}. A "data" object without an "id"
    // falls through to the outer one, but an "id" found inside "data" is final, even when no text
    // can be made of it. A null body, as left by a reply that was not JSON, names no id.
    if (!body.is_object())
        return std::nullopt;
    const auto data = body.find("data");
    if (data != body.end() && data->is_object() && data->contains("id"))
        return ServerIdWriteBack::serverIdText(data->at("id"));
    const auto id = body.find("id");
    return id != body.end() ? ServerIdWriteBack::serverIdText(*id) : std::nullopt;
}

// What an accepted creation stores: its server id, the voucher synced. Marked synced without a
// server id, the voucher could never be approved, reversed or matched on the server again: the
// queue sends it once more under the same key, and the server's replay of that key names it.
DirectPost::Store storePosted(const QString &id, const DirectPostAnswer &answer)
{
    const std::optional<QString> serverId = postedServerId(answer.body);
    if (!serverId) {
        qWarning().noquote() << u"VoucherRepo: accepted without a readable id, left queued: "_qs +
                                    ServerIdWriteBack::previewResponse(answer.body).value_or(QString());
        return {};
    }
    // The ids are captured by value because this function runs after storePosted has returned.
    return [id, serverId](SqlConnection &c) {
        VouchersCompanion posted;
        posted.serverId = serverId;
        posted.synced = true;
        c.update(posted, u"id = ?"_qs, {id});
    };
}

} // namespace

// A failing number pool does not stop a voucher: the caller gets a placeholder instead of an
// exception. An empty pool is an expected state and passes silently, while any other failure is
// logged first.
QCoro::Task<QString> VoucherRepository::getNextVoucherNumber(QString type)
{
    try {
        auto issued = m_scope.numberPoolService().getNumberAndTag(u"voucher"_qs, type);
        co_return co_await issued;
    } catch (const NumberPoolEmptyException &) {
        co_return placeholderNumber(type);
    } catch (...) {
        qWarning().noquote() << u"VoucherRepo: number pool failed, using placeholder: "_qs + currentError();
    }
    co_return placeholderNumber(type);
}

// Stores a draft and tries to get it to the server, returning the local id whether it was posted
// or left in the queue. Throws when the checks fail, before anything is written, or when the
// server refuses the voucher, after its rows have been removed again.
QCoro::Task<QString> VoucherRepository::create(std::optional<QString> description, std::vector<VoucherItemInput> lines,
                                               QString type, DateTime voucherDate, std::optional<QString> contactId)
{
    // Both checks come before the numbering, so a refused voucher does not use up a number from
    // the pool.
    const double debitTotal = checkedDebitTotal(lines);
    refuseSplitSides(type, lines);
    const QString id = newUuid();
    auto numbering = getNextVoucherNumber(type);
    const QString number = co_await numbering;
    const DateTime createdAt = DateTime::now();
    // The same key goes into the payload, the voucher row and the queued change, so each attempt
    // to send this creation is recognisable as the same one.
    const QString key = newUuid();

    auto writing = [=](SqlConnection &c) -> DirectPost::Change {
        VoucherPayload::Built built =
            VoucherPayload::draft(c, type, voucherDate, description, key, contactId, lines, debitTotal);
        insertVoucher(c, {id, number, type, u"draft"_qs, contactId, description, debitTotal, voucherDate, createdAt},
                      key, lines);
        // The payload is dumped to text here, before the return below moves it away; the other way
        // round, the queue would hold an emptied document.
        QueuedChange change(u"/vouchers"_qs, id, u"voucher"_qs, u"POST"_qs, u"create"_qs,
                            QString::fromStdString(built.payload.dump()), 1, key);
        // The flag tells whether the references are all server ids, which decides if the creation
        // may be posted at once or has to wait in the queue.
        return {std::move(change), built.resolved, std::move(built.payload)};
    };
    DirectPost::Answers answers;
    answers.component = u"VoucherRepo: "_qs;
    answers.accepted = [id](const DirectPostAnswer &answer) { return storePosted(id, answer); };
    // Kept, a draft the server will never take could still be approved here, its postings
    // standing in the balances behind an approval that waits for good for its creation.
    answers.undoRefused = [id](SqlConnection &c) {
        // A draft has moved no balance, so deleting its lines and its row takes back all that
        // insertVoucher wrote.
        c.deleteWhere<VoucherItemsTable>(u"voucher_id = ?"_qs, {id});
        c.deleteWhere<VouchersTable>(u"id = ?"_qs, {id});
    };
    auto posting = DirectPost::postOrQueue(m_scope, std::move(writing), std::move(answers));
    const DirectPost::Outcome outcome = co_await posting;
    // The only outcome reported as a failure. A voucher that could not be sent now is still
    // stored, and its id is returned as usual.
    if (outcome.road == DirectPost::Road::refused)
        throw VoucherValidationException(DirectPost::messageOf(outcome.answer, u"Server rejected voucher"_qs));
    if (outcome.road == DirectPost::Road::completed)
        qInfo().noquote() << u"VoucherRepo: SUCCESS serverId="_qs +
                                 postedServerId(outcome.answer.body).value_or(QString());
    co_return id;
}

// Splits the work in two because numbering has to be awaited while the writing runs synchronously
// inside a transaction: everything that waits is done by prepareApproved before the transaction
// opens.
QCoro::Task<QString> VoucherRepository::createApproved(std::optional<QString> contactId, QString description,
                                                       std::vector<VoucherItemInput> lines, DateTime voucherDate)
{
    auto preparing = prepareApproved(std::move(contactId), std::move(description), std::move(lines), voucherDate);
    const ApprovedVoucherDraft draft = co_await preparing;
    // Capturing the draft by reference holds because this coroutine awaits the transaction before
    // the draft goes out of scope.
    auto written = m_scope.syncQueueDao().transaction(
        [&draft](SqlConnection &c, SyncQueueDao::Writer &writer) { return createApproved(c, writer, draft); });
    co_return co_await written;
}

// Gathers all that the synchronous createApproved needs, without writing the voucher. A caller
// with its own transaction can await this first and then write the voucher together with its other
// rows.
QCoro::Task<ApprovedVoucherDraft> VoucherRepository::prepareApproved(std::optional<QString> contactId,
                                                                     QString description,
                                                                     std::vector<VoucherItemInput> lines,
                                                                     DateTime voucherDate)
{
    ApprovedVoucherDraft draft;
    // Must stay ahead of the move of the lines further down, which leaves the parameter without
    // its content, and ahead of the numbering.
    draft.debitTotal = checkedDebitTotal(lines);
    draft.id = newUuid();
    auto numbering = getNextVoucherNumber(u"RV"_qs);
    draft.number = co_await numbering;
    draft.idempotencyKey = newUuid();
    draft.contactId = std::move(contactId);
    draft.description = std::move(description);
    draft.lines = std::move(lines);
    draft.voucherDate = voucherDate;
    draft.createdAt = DateTime::now();
    co_return draft;
}

// Writes an approved receipt inside the caller's transaction and returns the draft's own id. It
// awaits nothing, and the total it stores and sends is computed from the lines again, not taken
// from the draft's debitTotal.
QString VoucherRepository::createApproved(SqlConnection &c, SyncQueueDao::Writer &writer,
                                          const ApprovedVoucherDraft &draft)
{
    // A draft may have been put together by hand: it is held to the same checks.
    const double debitTotal = checkedDebitTotal(draft.lines);
    // The voucher, its postings and its queue entry stand or fall together: a voucher without
    // postings would leave the balances wrong, and one without a queue entry would not reach the
    // server.
    return writer.savepoint([&] {
        const std::vector<VoucherItem> items =
            insertVoucher(c,
                          {draft.id, draft.number, u"RV"_qs, u"approved"_qs, draft.contactId, draft.description,
                           debitTotal, draft.voucherDate, draft.createdAt},
                          draft.idempotencyKey, draft.lines);
        // Posts the lines as stored. A receipt of 100 that debits a debit-nature cash account
        // raises it by 100, and one that credits a credit-nature income account raises that by 100
        // too.
        VoucherPosting::post(c, items, +1, VoucherPosting::CashWarning::sale);
        const VoucherPayload::Built built = VoucherPayload::approved(
            c, draft.voucherDate, draft.description, draft.idempotencyKey, draft.contactId, draft.lines, debitTotal);
        // Whether the references were resolved is not looked at here, since this creation always
        // goes through the queue, where the push resolves what is left.
        writer.enqueue({u"/vouchers"_qs, draft.id, u"voucher"_qs, u"POST"_qs, u"create"_qs,
                        QString::fromStdString(built.payload.dump()), 1, draft.idempotencyKey});
        qInfo().noquote() << u"VoucherRepo: createApproved — queued for sync (offline POS)"_qs;
        return draft.id;
    });
}

// This and the next two methods hold no rules of their own: what may be approved, reversed or
// deleted is decided in VoucherWorkflow, whose exceptions reach the caller unchanged.
QCoro::Task<void> VoucherRepository::approveVoucher(QString id)
{
    auto approving = m_scope.service<VoucherWorkflow>().approve(std::move(id));
    co_await approving;
}

QCoro::Task<QString> VoucherRepository::reverseVoucher(QString id)
{
    auto reversing = m_scope.service<VoucherWorkflow>().reverse(std::move(id));
    co_return co_await reversing;
}

QCoro::Task<void> VoucherRepository::deleteVoucher(QString id)
{
    auto deleting = m_scope.service<VoucherWorkflow>().remove(std::move(id));
    co_await deleting;
}

// Writes the line exactly as given, so its id and voucherId must already be set. It neither checks
// the amounts nor moves a balance; that is left to the caller.
void VoucherRepository::insertLine(SqlConnection &c, const VoucherItem &line)
{
    VoucherItemsCompanion row =
        VoucherItemsCompanion::insert(line.id, line.voucherId, line.accountId, line.accountName);
    row.debit = line.debit;
    row.credit = line.credit;
    row.description = line.description;
    row.costCenterId = line.costCenterId;
    c.insert(row);
}

// Gives the lines as stored, in the order they were inserted, and an empty list for an unknown
// voucher. Missing account names stay empty here, unlike in getVoucherWithItems.
QCoro::Task<std::vector<VoucherItem>> VoucherRepository::getVoucherItems(QString voucherId)
{
    auto lines = m_scope.appDatabase().run([voucherId](SqlConnection &c) {
        return c.select<VoucherItemsTable>(QStringLiteral("voucher_id = ?"), {voucherId}, QStringLiteral("rowid"));
    });
    co_return co_await lines;
}

QCoro::Task<std::optional<Voucher>> VoucherRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<VouchersTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

// Accepts a link that holds either a local id or a server id. The local id is tried first and wins
// if both would match; among several rows with the same server id, the one with the lowest rowid
// is taken.
QCoro::Task<std::optional<Voucher>> VoucherRepository::getByLink(QString link)
{
    auto row = m_scope.appDatabase().run([link](SqlConnection &c) -> std::optional<Voucher> {
        if (std::optional<Voucher> local = c.selectSingle<VouchersTable>(QStringLiteral("id = ?"), {link}))
            return local;
        std::vector<Voucher> byServer =
            c.select<VouchersTable>(QStringLiteral("server_id = ?"), {link}, QStringLiteral("rowid"), 1);
        if (byServer.empty())
            return std::nullopt;
        return std::move(byServer.front());
    });
    co_return co_await row;
}

// Reads the voucher and its lines in one database run and gives nothing when the voucher is
// unknown. Names filled in here live only in the result and are not written back to the lines.
QCoro::Task<std::optional<VoucherWithItems>> VoucherRepository::getVoucherWithItems(QString id)
{
    auto read = m_scope.appDatabase().run([id](SqlConnection &c) -> std::optional<VoucherWithItems> {
        std::optional<Voucher> voucher = c.selectSingle<VouchersTable>(QStringLiteral("id = ?"), {id});
        if (!voucher)
            return std::nullopt;
        std::vector<VoucherItem> items =
            c.select<VoucherItemsTable>(QStringLiteral("voucher_id = ?"), {id}, QStringLiteral("rowid"));
        // A line the server sent with its account's id alone has no name of its own: it shows
        // the name the chart of accounts holds (English first, as the pull takes it).
        for (VoucherItem &item : items) {
            if (!item.accountName.trimmed().isEmpty())
                continue;
            // The line may hold the account's local or server id, hence the two comparisons. The
            // ordering puts a match on the local id (1) before one on the server id (0), so the
            // third argument has to be the same id again.
            const std::optional<SqlRow> account =
                c.selectFirst(QStringLiteral("SELECT name, name_ar FROM accounts WHERE id = ? OR server_id = ? "
                                             "ORDER BY id = ? DESC LIMIT 1"),
                              {item.accountId, item.accountId, item.accountId});
            if (!account)
                continue;
            // Trimmed before the test, so a name made only of spaces also gives way to the Arabic
            // one.
            const QString english = account->text(u"name").trimmed();
            item.accountName = english.isEmpty() ? account->text(u"name_ar").trimmed() : english;
        }
        return VoucherWithItems{std::move(*voucher), std::move(items)};
    });
    co_return co_await read;
}

// Builds the WHERE text and appends its arguments in the same order as the question marks, which
// are matched by position. A search for "rv" with type "RV" and status "draft" gives three
// conditions joined by AND, with "%rv%", "RV" and "draft". Absent or empty filters add nothing, so
// without filters the text is empty.
QString VoucherRepository::listCondition(const std::optional<QString> &search, const std::optional<QString> &status,
                                         const std::optional<QString> &type, SqlArgs &args)
{
    QStringList conditions;
    if (search && !search->isEmpty()) {
        conditions << QStringLiteral("lower(voucher_number) LIKE ?");
        args.push_back(u'%' + search->toLower() + u'%');
    }
    if (type && !type->isEmpty()) {
        conditions << QStringLiteral("type = ?");
        args.push_back(*type);
    }
    if (status && !status->isEmpty()) {
        // A reversal made on this device cancels the voucher; the server calls it reversed.
        if (*status == u"reversed")
            conditions << QStringLiteral("(status = ? OR (status = 'cancelled' AND (reversed_by_voucher_id IS NOT "
                                         "NULL OR reversed_at IS NOT NULL)))");
        else
            conditions << QStringLiteral("status = ?");
        // Both forms above hold exactly one question mark, so one argument serves either. The
        // outer brackets of the longer form keep its OR from reaching past the AND that joins the
        // filters.
        args.push_back(*status);
    }
    return conditions.join(QStringLiteral(" AND "));
}

// The filters are turned into a condition once and copied into the query, which is run again when
// the vouchers table changes. Different filters therefore need a new watch. Rows come newest first
// by creation time, not by voucher date.
std::unique_ptr<QueryWatch> VoucherRepository::watchAll(std::optional<QString> search, std::optional<QString> status,
                                                        std::optional<QString> type, Rows onRows, Failure onError)
{
    SqlArgs args;
    const QString where = listCondition(search, status, type, args);
    return m_scope.appDatabase().watch<std::vector<Voucher>>(
        {VouchersTable::sqlName()},
        [where, args](SqlConnection &c) {
            return c.select<VouchersTable>(where, args, QStringLiteral("created_at DESC"));
        },
        std::move(onRows), std::move(onError));
}
