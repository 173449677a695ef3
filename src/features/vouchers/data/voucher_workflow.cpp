#include "features/vouchers/data/voucher_workflow.h"

#include "core/api/endpoints.h"
#include "core/api/http_request.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/server_id_write_back.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/connectivity_monitor.h"
#include "features/vouchers/data/voucher_exceptions.h"
#include "features/vouchers/data/voucher_post.h"
#include "features/vouchers/data/voucher_posting.h"
#include "features/vouchers/data/voucher_repository.h"

#include <QDateTime>
#include <QDebug>
#include <QUuid>

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

const QString kVoucherEntity = QStringLiteral("voucher");

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

struct Snapshot
{
    std::optional<Voucher> voucher;
    std::vector<VoucherItem> lines;
};

Snapshot readSnapshot(SqlConnection &c, const QString &id)
{
    Snapshot s;
    s.voucher = c.selectSingle<VouchersTable>(QStringLiteral("id = ?"), {id});
    if (s.voucher)
        s.lines = c.select<VoucherItemsTable>(QStringLiteral("voucher_id = ?"), {id}, QStringLiteral("rowid"));
    return s;
}

std::optional<QString> serverIdOf(const Voucher &v)
{
    if (!v.serverId || v.serverId->isEmpty())
        return std::nullopt;
    return v.serverId;
}

void checkApprovable(const Snapshot &s)
{
    if (!s.voucher)
        throw VoucherValidationException(u"Voucher not found"_qs);
    if (s.voucher->status != u"draft")
        throw VoucherValidationException(u"Only draft vouchers can be approved"_qs);
    if (s.lines.empty())
        throw VoucherValidationException(u"Voucher has no items"_qs);
}

void checkReversible(const Snapshot &s)
{
    if (!s.voucher)
        throw VoucherValidationException(u"Voucher not found"_qs);
    if (s.voucher->status != u"approved")
        throw VoucherValidationException(u"Only approved vouchers can be reversed"_qs);
    if (s.voucher->reverseOfId)
        throw VoucherValidationException(u"Cannot reverse a reversal voucher"_qs);
    if (s.voucher->reversedByVoucherId || s.voucher->reversedAt)
        throw VoucherValidationException(u"Voucher already reversed"_qs);
    if (s.lines.empty())
        throw VoucherValidationException(u"Voucher has no items"_qs);
}

// The path of an action on a voucher: its server id, or, before the server has named it, the
// placeholder the push fills in once the queued creation has landed.
QString actionPath(const Voucher &v, const QString &action)
{
    const std::optional<QString> serverId = serverIdOf(v);
    const QString id = serverId ? Endpoints::serverPathId(*serverId) : Endpoints::pathId(u"%LOCAL_"_qs + v.id + u'%');
    return u"/vouchers/"_qs + id + u'/' + action;
}

// A change of the voucher still waiting in the queue (its creation, an approval that did not get
// through). A direct post would overtake it and the server would refuse it, or apply it to the
// wrong state; the new change waits behind it instead.
bool waitsInQueue(SqlConnection &c, const QString &id)
{
    return SyncQueueDao::waitingIn(c, kVoucherEntity, id);
}

QString isoLocal(const DateTime &at)
{
    return QDateTime::fromMSecsSinceEpoch(at.toMSecs(), Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// The status the server reports for the reversed voucher; anything that is not one of ours
// leaves it cancelled, as the local reversal made it.
QString reportedStatus(const json &original)
{
    static const QStringList known{u"draft"_qs, u"approved"_qs, u"posted"_qs, u"cancelled"_qs, u"reversed"_qs};
    if (original.is_object()) {
        const auto it = original.find("status");
        if (it != original.end() && it->is_string()) {
            const QString status = QString::fromStdString(it->get<std::string>());
            if (known.contains(status))
                return status;
        }
    }
    return u"cancelled"_qs;
}

// The direct post of a change whose queue row was written "in_progress" with the local write.
// Gives the answer when the server accepted it: the caller stores it and completes the row. A
// refusal (400, 422) is undone together with the row and thrown with the server's message; any
// other outcome hands the row back to the queue and gives nothing.
QCoro::Task<std::optional<VoucherPostAnswer>> postNow(AppScope &scope, qint64 row, QString endpoint, QString key,
                                                      QString action, std::function<void(SqlConnection &)> undo,
                                                      QString refusal)
{
    VoucherPost::Answers answers;
    answers.component = u"VoucherRepo: "_qs + action + u' ';
    answers.undoRefused = std::move(undo);
    auto posting = VoucherPost::post(scope, row, std::move(key), HttpRequest::post(endpoint), std::move(answers));
    const VoucherPost::Outcome outcome = co_await posting;
    if (outcome.road == VoucherPost::Road::refused)
        throw VoucherValidationException(VoucherPost::messageOf(outcome.answer, refusal));
    if (outcome.road != VoucherPost::Road::accepted)
        co_return std::nullopt;
    co_return outcome.answer;
}

// What the server answered to a reversal, stored inside the completing transaction: the status
// and link it reports for the reversed voucher, and its id for the reversal. Values of the wrong
// type, and ids that could not name a record in a path, leave what the local reversal wrote.
// Returns the local id of the row that stands for the reversal afterwards.
QString storeReversalAnswer(SqlConnection &c, const QString &id, const QString &reversalId, const json &body)
{
    VouchersCompanion original;
    original.synced = true;
    if (body.is_object()) {
        const json reported = body.contains("original") ? body.at("original") : json();
        original.status = reportedStatus(reported);
        std::optional<QString> reversedBy;
        if (reported.is_object() && reported.contains("reversed_by_voucher_id"))
            reversedBy = ServerIdWriteBack::serverIdText(reported.at("reversed_by_voucher_id"));
        original.reversedByVoucherId = reversedBy.value_or(reversalId);
    }
    c.update(original, QStringLiteral("id = ?"), {id});
    if (!body.is_object() || !body.contains("data") || !body.at("data").is_object())
        return reversalId;
    const json &data = body.at("data");
    const auto idIt = data.find("id");
    const std::optional<QString> serverId = idIt == data.end() ? std::nullopt : ServerIdWriteBack::serverIdText(*idIt);
    // Without an id the server can be asked about, the reversal stays unsynced until a
    // pull brings the server's copy.
    if (!serverId)
        return reversalId;
    const QString record = ServerIdWriteBack::storeServerId(c, kVoucherEntity, reversalId, *serverId, data);
    VouchersCompanion synced;
    synced.synced = true;
    c.update(synced, QStringLiteral("id = ?"), {record});
    return record;
}

struct ApprovalWritten
{
    qint64 row = 0;
    bool direct = false;
    std::vector<VoucherItem> lines;
};

struct ReversalWritten
{
    qint64 row = 0;
    bool direct = false;
    bool originalSynced = false;
    std::vector<VoucherItem> mirror;
};

} // namespace

QCoro::Task<void> VoucherWorkflow::approve(QString id)
{
    auto reading = m_scope.appDatabase().run([id](SqlConnection &c) { return readSnapshot(c, id); });
    const Snapshot before = co_await reading;
    checkApprovable(before);
    const std::optional<QString> serverId = serverIdOf(*before.voucher);
    const QString endpoint = actionPath(*before.voucher, u"approve"_qs);
    const QString key = u"approve-voucher-"_qs + id;
    bool online = false;
    if (serverId) {
        auto checking = m_scope.connectivityMonitor().isOnline();
        online = co_await checking;
    }

    auto approving = m_scope.syncQueueDao().transaction([&](SqlConnection &c, SyncQueueDao::Writer &writer) {
        // Read again inside the write: a second approval started meanwhile must not post twice.
        Snapshot now = readSnapshot(c, id);
        checkApprovable(now);
        VouchersCompanion approved;
        approved.status = u"approved"_qs;
        approved.synced = false;
        c.update(approved, QStringLiteral("id = ?"), {id});
        VoucherPosting::post(c, now.lines, +1, VoucherPosting::CashWarning::approval);

        ApprovalWritten written;
        written.direct = online && !waitsInQueue(c, id);
        QueuedChange change(endpoint, id, kVoucherEntity, u"POST"_qs, u"update"_qs,
                            QString::fromStdString(json{{"status", "approved"}}.dump()), 1, key);
        change.status = written.direct ? SyncQueueDao::inProgress : SyncQueueDao::pending;
        written.row = writer.enqueue(std::move(change));
        written.lines = std::move(now.lines);
        return written;
    });
    const ApprovalWritten written = co_await approving;
    if (!written.direct)
        co_return;

    auto undo = [&written, id](SqlConnection &c) {
        VoucherPosting::post(c, written.lines, -1);
        VouchersCompanion draft;
        draft.status = u"draft"_qs;
        draft.synced = true;
        c.update(draft, QStringLiteral("id = ?"), {id});
    };
    auto posting = postNow(m_scope, written.row, endpoint, key, u"approve"_qs, undo, u"Server rejected approval"_qs);
    const std::optional<VoucherPostAnswer> accepted = co_await posting;
    if (!accepted)
        co_return;
    // The server holds the approval now: an answer that cannot be stored leaves the row to the
    // push, which sends it again under the same key, rather than failing an approval that stands.
    auto settling = VoucherPost::settle(
        m_scope.syncQueueDao(), written.row,
        [id](SqlConnection &c) {
            VouchersCompanion synced;
            synced.synced = true;
            c.update(synced, QStringLiteral("id = ?"), {id});
        },
        u"VoucherRepo: approve "_qs);
    const bool stored = co_await settling;
    if (stored)
        qInfo().noquote() << u"VoucherRepo: approve SUCCESS"_qs;
}

QCoro::Task<QString> VoucherWorkflow::reverse(QString id)
{
    auto reading = m_scope.appDatabase().run([id](SqlConnection &c) { return readSnapshot(c, id); });
    const Snapshot before = co_await reading;
    checkReversible(before);
    const std::optional<QString> serverId = serverIdOf(*before.voucher);
    const QString endpoint = actionPath(*before.voucher, u"reverse"_qs);

    const QString reversalId = newId();
    auto numbering = m_scope.service<VoucherRepository>().getNextVoucherNumber(before.voucher->type);
    const QString number = co_await numbering;
    const DateTime at = DateTime::now();
    bool online = false;
    if (serverId) {
        auto checking = m_scope.connectivityMonitor().isOnline();
        online = co_await checking;
    }
    json payload;
    payload["status"] = "cancelled";
    payload["reversed_at"] = isoLocal(at).toStdString();
    payload["local_reversal_id"] = reversalId.toStdString();

    auto reversing = m_scope.syncQueueDao().transaction([&](SqlConnection &c, SyncQueueDao::Writer &writer) {
        Snapshot now = readSnapshot(c, id);
        checkReversible(now);
        const Voucher &original = *now.voucher;

        VouchersCompanion cancelled;
        cancelled.status = u"cancelled"_qs;
        cancelled.reversedByVoucherId = reversalId;
        cancelled.reversedAt = at;
        cancelled.synced = false;
        c.update(cancelled, QStringLiteral("id = ?"), {id});

        VouchersCompanion reversal = VouchersCompanion::insert(reversalId, number, original.type, at);
        reversal.status = u"approved"_qs;
        reversal.contactId = original.contactId;
        reversal.description = u"Reversal of "_qs + original.voucherNumber;
        reversal.totalAmount = original.totalAmount;
        reversal.createdAt = at;
        reversal.reverseOfId = id;
        reversal.synced = false;
        c.insert(reversal);
        // The server keeps the reversal's key on the mirror it makes, so the pull finds this
        // reversal in it even when the reply never came.
        c.execute(QStringLiteral("UPDATE vouchers SET idempotency_key = ? WHERE id = ?"), {reversalId, reversalId});

        ReversalWritten written;
        written.originalSynced = original.synced;
        for (const VoucherItem &line : now.lines) {
            VoucherItem mirror;
            mirror.id = newId();
            mirror.voucherId = reversalId;
            mirror.accountId = line.accountId;
            mirror.accountName = line.accountName;
            mirror.description = line.description;
            mirror.debit = line.credit;
            mirror.credit = line.debit;
            VoucherRepository::insertLine(c, mirror);
            written.mirror.push_back(std::move(mirror));
        }
        VoucherPosting::post(c, written.mirror, +1);

        written.direct = online && !waitsInQueue(c, id);
        // Keyed by the reversal itself, as the direct post is: a reversal that timed out and
        // goes again through the queue is the same reversal to the server.
        QueuedChange change(endpoint, id, kVoucherEntity, u"POST"_qs, u"update"_qs,
                            QString::fromStdString(payload.dump()), 1, reversalId);
        change.status = written.direct ? SyncQueueDao::inProgress : SyncQueueDao::pending;
        written.row = writer.enqueue(std::move(change));
        return written;
    });
    const ReversalWritten written = co_await reversing;
    if (!written.direct)
        co_return reversalId;

    auto undo = [&written, id, reversalId](SqlConnection &c) {
        VoucherPosting::post(c, written.mirror, -1);
        c.deleteWhere<VoucherItemsTable>(QStringLiteral("voucher_id = ?"), {reversalId});
        c.deleteWhere<VouchersTable>(QStringLiteral("id = ?"), {reversalId});
        VouchersCompanion restored;
        restored.status = u"approved"_qs;
        restored.reversedByVoucherId = std::nullopt;
        restored.reversedAt = std::nullopt;
        restored.synced = written.originalSynced;
        c.update(restored, QStringLiteral("id = ?"), {id});
    };
    auto posting =
        postNow(m_scope, written.row, endpoint, reversalId, u"reverse"_qs, undo, u"Server rejected reversal"_qs);
    const std::optional<VoucherPostAnswer> accepted = co_await posting;
    if (!accepted)
        co_return reversalId;
    // As for an approval: the reversal stands once the server took it, stored answer or not.
    auto record = std::make_shared<QString>(reversalId);
    auto settling = VoucherPost::settle(
        m_scope.syncQueueDao(), written.row,
        [id, reversalId, record, body = accepted->body](SqlConnection &c) {
            *record = storeReversalAnswer(c, id, reversalId, body);
        },
        u"VoucherRepo: reverse "_qs);
    const bool stored = co_await settling;
    if (!stored)
        co_return reversalId;
    qInfo().noquote() << u"VoucherRepo: reverse SUCCESS"_qs;
    co_return *record;
}

QCoro::Task<void> VoucherWorkflow::remove(QString id)
{
    auto deleting = m_scope.syncQueueDao().transaction([id](SqlConnection &c, SyncQueueDao::Writer &writer) {
        const std::optional<Voucher> voucher = c.selectSingle<VouchersTable>(QStringLiteral("id = ?"), {id});
        if (!voucher)
            throw VoucherValidationException(u"Voucher not found"_qs);
        if (voucher->status != u"draft")
            throw VoucherValidationException(u"Only draft vouchers can be deleted"_qs);
        // Deleting under a creation on its way would leave the server's copy with nothing here
        // to name it by.
        if (SyncQueueDao::inFlightIn(c, kVoucherEntity, id))
            throw VoucherValidationException(u"Voucher is being sent to the server; try again shortly"_qs);
        const std::optional<QString> serverId = serverIdOf(*voucher);
        const std::optional<QString> path =
            serverId ? std::optional(u"/vouchers/"_qs + Endpoints::serverPathId(*serverId)) : std::nullopt;

        c.deleteWhere<VoucherItemsTable>(QStringLiteral("voucher_id = ?"), {id});
        c.deleteWhere<VouchersTable>(QStringLiteral("id = ?"), {id});
        // A creation still waiting would bring the draft back on the server.
        SyncQueueDao::removeUnsentIn(c, kVoucherEntity, id);
        if (path)
            writer.enqueue(QueuedChange(*path, id, kVoucherEntity, u"DELETE"_qs, u"delete"_qs,
                                        QString::fromStdString(json{{"server_id", serverId->toStdString()}}.dump())));
    });
    co_await deleting;
}
