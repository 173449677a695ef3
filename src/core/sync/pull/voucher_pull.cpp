/*
 * Pulls vouchers with their lines through the shared document pull, then tidies the table in two
 * steps. Reversal links may first be stored as server ids, because the voucher they name can
 * arrive later; relinkReversals turns them into local ids once the pages are written. The purge of
 * old purchase payments comes last and its failure is only logged. A failure in the pull or the
 * relinking reaches the caller and skips what follows.
 */
#include "core/sync/pull/voucher_pull.h"

#include "core/db/app_database.h"
#include "core/db/date_time.h"
#include "core/db/sql_connection.h"
#include "core/sync/pull/pull_readers.h"
#include "core/utils/current_error.h"

#include <QDebug>

#include <memory>

namespace {

using json = DocumentPull::json;
using Row = PullFields::Row;
using namespace PullFields;

bool isNullOrAbsent(const Row &row, const char *column)
{
    const SqlValue *value = row.find(column);
    return !value || isNull(*value);
}

// A reversal link names the other voucher by its server id. Known here, it becomes that
// voucher's local id; not yet known, the server id stays until the other voucher arrives.
void linkReversal(SqlConnection &c, const json &record, Row &row, const char *key)
{
    // key is both the JSON key and the column name. A record without the id clears the link.
    const std::optional<QString> serverId = PullReaders::idText(record, key);
    if (!serverId) {
        row.set(key, SqlValue());
        return;
    }
    const std::optional<SqlRow> known =
        c.selectFirst(u"SELECT id FROM vouchers WHERE server_id = ? LIMIT 1"_qs, {*serverId});
    row.set(key, known ? known->text(u"id") : *serverId);
}

// The name of an account object is taken in English, then in Arabic, then from its account_name; a
// line without such an object gives its own account_name.
bool adjustVoucherLine(const json &line, Row &row)
{
    QString name;
    const auto account = line.find("account");
    if (account != line.end() && account->is_object()) {
        const auto [english, arabic] = PullReaders::localizedNames(*account, "name");
        name = PullReaders::nonEmpty(english).value_or(
            PullReaders::nonEmpty(arabic).value_or(PullReaders::str(*account, "account_name").value_or(QString())));
    } else {
        name = PullReaders::str(line, "account_name").value_or(QString());
    }
    // A null QString becomes empty text, so the column gets text even when no name was found.
    row.set("account_name", name.isNull() ? u""_qs : name);
    return true;
}

// What one run's hooks share: the number of the voucher being written, for the claim line.
// The hooks run one record after the other on the database worker.
struct VoucherRun
{
    QString number;
};

// Links written while the voucher they name had not arrived yet, now pointing at it.
QCoro::Task<void> relinkReversals(AppDatabase &db)
{
    QCoro::Task<void> relinking = db.transaction([](SqlConnection &c) {
        int changed = 0;
        for (const char *column : {"reverse_of_id", "reversed_by_voucher_id"}) {
            const QString col = QLatin1String(column);
            // A link is changed only if no voucher has it as local id and one has it as server id.
            // Say A stores "51" in reverse_of_id and B arrives with server id 51 and local id b2:
            // A's link becomes "b2". On a second run b2 is found as a local id, so the link stays.
            changed += c.execute(
                u"UPDATE vouchers SET "_qs + col + u" = (SELECT v.id FROM vouchers v WHERE v.server_id = vouchers."_qs +
                col + u" LIMIT 1) WHERE "_qs + col +
                u" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM vouchers w WHERE w.id = vouchers."_qs + col +
                u") AND EXISTS (SELECT 1 FROM vouchers v WHERE v.server_id = vouchers."_qs + col + u')');
        }
        if (changed > 0)
            c.markTablesChanged({u"vouchers"_qs});
    });
    co_await relinking;
}

// Purchase-payment vouchers of an older kind that were never sent: gone, unless a queued change
// that has not completed still names one (it may be waiting for a reference, or be retried).
QCoro::Task<void> purgeLegacyPurchasePayments(AppDatabase &db)
{
    QCoro::Task<int> purging = db.transaction([](SqlConnection &c) {
        // The null filter on entity_id matters: a single NULL in the list would make NOT IN match
        // no voucher. COALESCE lets a queue entry without a status count as not completed, so it
        // still protects its voucher.
        const SqlRows stale =
            c.select(u"SELECT id FROM vouchers WHERE (server_id IS NULL OR server_id = '') AND type = 'PURCHASE_PV' "
                     "AND id NOT IN (SELECT DISTINCT entity_id FROM sync_queue WHERE entity_type = 'voucher' "
                     "AND entity_id IS NOT NULL AND COALESCE(status, '') <> 'completed')"_qs);
        if (stale.empty())
            return 0;
        qInfo().noquote() << u"syncVouchers: purging "_qs + QString::number(stale.size()) +
                                 u" legacy orphan PURCHASE_PV vouchers"_qs;
        for (const SqlRow &row : stale) {
            const QString id = row.text(u"id");
            // Lines go first, so no line is left naming a voucher that is gone.
            c.execute(u"DELETE FROM voucher_items WHERE voucher_id = ?"_qs, {id});
            c.execute(u"DELETE FROM vouchers WHERE id = ?"_qs, {id});
        }
        c.markTablesChanged({u"vouchers"_qs, u"voucher_items"_qs});
        return int(stale.size());
    });
    // Everything is caught, as the pulled vouchers are already stored by now and a failed purge
    // should not fail the run.
    try {
        co_await purging;
    } catch (...) {
        qWarning().noquote() << u"syncVouchers: legacy orphan purge failed (non-fatal): "_qs + currentError();
    }
}

} // namespace

DocumentPull::Declaration VoucherPull::declaration()
{
    // Held by both lambdas below, so it lives as long as the declaration or a copy of it. Each
    // call of declaration makes its own.
    auto state = std::make_shared<VoucherRun>();

    DocumentPull::Declaration d;
    d.entity = u"vouchers"_qs;
    d.mapper = u"syncVouchers"_qs;
    d.words = u"vouchers"_qs;
    d.endpoint = u"/vouchers"_qs;
    d.listKey = "vouchers";
    d.pageSize = 200;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.table = u"vouchers"_qs;
    d.fields = {
        text("type", {"type", "voucher_type"}, u"JV"_qs),
        text("status", {"status"}, u"approved"_qs),
        text("voucher_number", {"voucher_no", "voucher_number", "reference_no"}),
        text("description", {"description", "notes"}),
        real("total_amount", {"amount", "total"}),
        reference("contact_id", {"contact", "contact_id"}, &PullIdMaps::contacts, Missing::null),
        date("voucher_date", {"voucher_date", "date", "created_at"}),
        date("reversed_at", {"reversed_at"}),
    };
    d.claims.idempotencyKey = true;
    d.claims.numberColumn = "voucher_number";
    // A voucher without a number goes by its server id.
    d.claims.numberKeys = {"voucher_no", "voucher_number", "reference_no", "id"};
    d.reads = {{&PullIdMaps::contacts, u"contacts"_qs}, {&PullIdMaps::accounts, u"accounts"_qs}};
    d.mirror = true;

    Field account = link("account_id", {"account", "account_id"}, &PullIdMaps::accounts);
    DocumentPull::Lines lines;
    lines.keys = {"voucher_items", "items", "lines"};
    lines.table = u"voucher_items"_qs;
    lines.documentColumn = "voucher_id";
    lines.fields = {account, real("debit", {"debit"}), real("credit", {"credit"}),
                    text("description", {"description"})};
    lines.mode = DocumentPull::LineMode::replace;
    lines.adjust = adjustVoucherLine;
    d.lines = {lines};

    d.adjust = [state](SqlConnection &c, const json &record, Row &row) {
        const qint64 now = DateTime::now().toUnixSeconds();
        // A voucher with server id 88 and no number is stored under the number 88, and one without
        // any date gets the device's current time.
        if (isNullOrAbsent(row, "voucher_number"))
            row.set("voucher_number", row.text("server_id"));
        if (isNullOrAbsent(row, "voucher_date"))
            row.set("voucher_date", now);
        row.set("created_at", now, true);
        linkReversal(c, record, row, "reverse_of_id");
        linkReversal(c, record, row, "reversed_by_voucher_id");
        // Taken after the fallback above, so the claim line shows the number as it is stored.
        state->number = row.text("voucher_number");
        return true;
    };
    d.claimed = [state](DocumentPull::Claim how, const QString &, const QString &serverId) {
        if (how == DocumentPull::Claim::idempotencyKey)
            qInfo().noquote() << u"syncVouchers: reclaimed orphan by idempotency_key → server_id="_qs + serverId;
        else
            qInfo().noquote() << u"syncVouchers: reclaimed orphan voucher_number="_qs + state->number +
                                     u" → server_id="_qs + serverId;
    };
    return d;
}

QCoro::Task<void> VoucherPull::run(PullContext &ctx, PullCursor::Clock clock)
{
    const DocumentPull::Declaration vouchers = declaration();
    QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, vouchers, std::move(clock));
    const EntityPull::Outcome outcome = co_await pulling;
    // Relinking depends on vouchers having arrived, so a run that wrote none skips it; the purge
    // below runs either way.
    if (outcome.written > 0) {
        QCoro::Task<void> relinking = relinkReversals(ctx.db);
        co_await relinking;
    }
    QCoro::Task<void> purging = purgeLegacyPurchasePayments(ctx.db);
    co_await purging;
}
