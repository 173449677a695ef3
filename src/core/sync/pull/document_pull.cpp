/*
 * Runs one pull as its Declaration describes it. runPull loads the id maps and the unconfirmed
 * rows, copies the maps into a RunState, and gives EntityPull an upsert bound to that state. For
 * each record the upsert reads the fields, finds the row by server id, else claims one made on
 * this device, else inserts one, and then writes the lines, which need the document's local id.
 * Hooks in the Declaration can refuse, adjust or follow up a record on the way. The public run
 * adds the choice between throwing a failed request and logging it.
 */
#include "core/sync/pull/document_pull.h"

#include "core/api/http_error.h"
#include "core/db/app_database.h"
#include "core/db/table_info.h"
#include "core/sync/pull/orphan_reclaim.h"
#include "core/sync/pull/pull_id_maps_loader.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/staged_id_map.h"
#include "core/sync/pull/unconfirmed_rows.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/new_uuid.h"
#include "declared_tables.h"

#include <QDebug>

#include <memory>
#include <stdexcept>

namespace {

using json = DocumentPull::json;
using Row = PullFields::Row;

// Called before the first query of a run, so a wrong table name in a declaration stops the pull
// before anything is read or requested.
const TableInfo &tableNamed(const QString &name)
{
    const TableInfo *table = declaredTable(name);
    if (!table)
        throw std::logic_error("a pull names a table that is not declared: " + name.toStdString());
    return *table;
}

// The keys are tried in the declared order, and the first that gives an id wins.
std::optional<QString> serverIdOf(const json &record, const std::vector<const char *> &keys)
{
    for (const char *key : keys)
        if (std::optional<QString> id = PullReaders::idText(record, key))
            return id;
    return std::nullopt;
}

// A key that holds something other than an array is passed over. An empty array is still a list:
// in replace mode it clears the stored lines, while nullptr leaves them alone.
const json *lineList(const json &record, const std::vector<const char *> &keys)
{
    for (const char *key : keys) {
        const auto it = record.find(key);
        if (it != record.end() && it->is_array())
            return &*it;
    }
    return nullptr;
}

// What every record's write of one run shares, fixed before the first page.
struct RunState
{
    // Not owned: the caller's declaration has to live until the run is over.
    const DocumentPull::Declaration *entity = nullptr;
    const TableInfo *table = nullptr;
    // Same order and length as the declaration's lines, since upsert pairs the two by index.
    std::vector<const TableInfo *> lineTables;
    PullIdMaps maps;
    // Stays null unless the declaration claims by number, so each use checks it first.
    std::shared_ptr<UnconfirmedRows> unconfirmed;
    std::shared_ptr<PullRunNotes> notes;
};

void logClaim(const RunState &run, DocumentPull::Claim how, const QString &localId, const QString &serverId)
{
    const DocumentPull::Declaration &entity = *run.entity;
    if (entity.claimed) {
        entity.claimed(how, localId, serverId);
        return;
    }
    const char *by = how == DocumentPull::Claim::idempotencyKey ? "by idempotency_key "
                     : how == DocumentPull::Claim::number       ? "by number "
                                                                : "";
    qInfo().noquote() << entity.mapper + u": claimed "_qs + QLatin1String(by) + entity.table + u' ' + localId +
                             u" → server_id="_qs + serverId;
}

// Whether the local row and the record may be one creation by their keys: either has none, or
// both have the same. table is the pull's fixed name.
bool keysAgree(SqlConnection &c, const QString &table, const QString &localId, const json &record)
{
    // Guards a match by number, which two separate creations can share: a local key "a1" against a
    // record key "b2" means two documents, even when both are number 17.
    const std::optional<QString> recordKey = PullReaders::nonEmpty(PullReaders::str(record, "idempotency_key"));
    if (!recordKey)
        return true;
    const std::optional<SqlRow> stored =
        c.selectFirst(u"SELECT idempotency_key FROM "_qs + quoteIdentifier(table) + u" WHERE id = ?"_qs, {localId});
    // A row that is no longer there agrees as well. The update that follows then changes nothing,
    // and the record is inserted.
    if (!stored || isNull(stored->value(u"idempotency_key")))
        return true;
    const QString localKey = stored->text(u"idempotency_key");
    return localKey.isEmpty() || localKey == *recordKey;
}

// Tries the idempotency key, then the number, then the declaration's own rule, each only while the
// ones before found nothing. Each step tried overwrites how, so at the end it names the step that
// found the row. The server id is not written here but by the caller's update.
std::optional<QString> claim(SqlConnection &c, RunState &run, const json &record, const Row &row,
                             const QString &serverId)
{
    const DocumentPull::Claims &claims = run.entity->claims;
    std::optional<QString> local;
    DocumentPull::Claim how = DocumentPull::Claim::other;
    if (claims.idempotencyKey) {
        local = OrphanReclaim::reclaimOrphanByIdempotencyKey(c, run.entity->table,
                                                             PullReaders::str(record, "idempotency_key"));
        how = DocumentPull::Claim::idempotencyKey;
    }
    if (!local && claims.numberColumn && run.unconfirmed) {
        // Only the first key with a non-empty number is matched. If that number finds no row, the
        // remaining keys are not tried.
        for (const char *key : claims.numberKeys)
            if (std::optional<QString> number = PullReaders::nonEmpty(PullReaders::str(record, key))) {
                local = run.unconfirmed->match(QLatin1String(claims.numberColumn), *number);
                break;
            }
        // A match dropped here leaves local empty, so the declaration's own rule still gets its
        // turn.
        if (local && claims.numberNeedsMatchingKey && !keysAgree(c, run.entity->table, *local, record))
            local.reset();
        how = DocumentPull::Claim::number;
    }
    if (!local && claims.other) {
        local = claims.other(c, record, row);
        how = DocumentPull::Claim::other;
    }
    if (!local)
        return std::nullopt;
    // Reported whichever way the row was found, because a row claimed by its key may also be in
    // the list searched by number.
    if (run.unconfirmed)
        run.unconfirmed->claimed(*local);
    logClaim(run, how, *local, serverId);
    return local;
}

void writeLines(SqlConnection &c, RunState &run, const DocumentPull::Lines &lines, const TableInfo &table,
                const json &record, const QString &documentId, bool inserted, const PullFields::References &refs)
{
    // A record that brings no list says nothing about its lines, so the stored ones stay.
    const json *list = lineList(record, lines.keys);
    if (!list)
        return;
    // A claimed document counts as not inserted, so it keeps the lines the device gave it.
    if (lines.mode == DocumentPull::LineMode::insertOnly && !inserted)
        return;
    SqlRows stored;
    std::vector<bool> taken;
    // The old lines are read before the delete below, because carry takes values from them for the
    // new ones. taken holds one mark per stored line, so that carry can note which it has used.
    if (lines.mode == DocumentPull::LineMode::replace && lines.carry) {
        stored = c.select(u"SELECT * FROM "_qs + quoteIdentifier(lines.table) + u" WHERE "_qs +
                              quoteIdentifier(lines.documentColumn) + u" = ? ORDER BY rowid"_qs,
                          {documentId});
        taken.assign(stored.size(), false);
    }
    // Deleting first keeps a document that is pulled twice from holding its lines twice. The new
    // lines get new local ids.
    if (lines.mode == DocumentPull::LineMode::replace)
        c.execute(u"DELETE FROM "_qs + quoteIdentifier(lines.table) + u" WHERE "_qs +
                      quoteIdentifier(lines.documentColumn) + u" = ?"_qs,
                  {documentId});
    for (const json &line : *list) {
        if (!line.is_object())
            continue;
        Row row;
        QString why;
        const PullFields::Refusal refusal = PullFields::read(line, lines.fields, refs, row, &why);
        if (refusal != PullFields::Refusal::none) {
            // Only a blocked refusal is noted, in the same notes object the walk was given. Other
            // refusals just leave the line out.
            if (refusal == PullFields::Refusal::blocked && run.notes)
                run.notes->block();
            if (lines.refused)
                lines.refused(line, documentId, why);
            else
                qInfo().noquote() << u"DataSync: "_qs + run.entity->entity + u": a line of "_qs + documentId +
                                         u" was left out (unknown "_qs + why + u')';
            continue;
        }
        if (lines.adjust && !lines.adjust(line, row))
            continue;
        if (lines.carry && !stored.empty())
            lines.carry(line, row, stored, taken);
        // Set after adjust and carry, so neither can attach the line to another document.
        row.set(lines.documentColumn, documentId);
        // A line without a match goes on to the insert below. Stored lines the record does not
        // list stay, since this mode deletes nothing.
        if (lines.mode == DocumentPull::LineMode::matchUpdate && lines.match)
            if (const std::optional<QString> stored = lines.match(c, documentId, line, row)) {
                // A line with a change of its own still queued keeps what the device gave it, but
                // takes the server's id: that change may be waiting for exactly this id.
                if (!SyncQueueDao::waitingForRowIn(c, lines.table, *stored))
                    PullFields::update(c, table, row, *stored);
                else if (const SqlValue *serverId = row.find("server_id"); serverId && !isNull(*serverId)) {
                    Row identity;
                    identity.set("server_id", *serverId);
                    PullFields::update(c, table, identity, *stored);
                }
                continue;
            }
        row.set("id", newUuid(), true);
        PullFields::insert(c, table, row);
    }
}

// Returns true once the record is written, and false when it was skipped for a missing id, a
// refused field or an adjust that declined it. The skips come before the row is written.
bool upsert(SqlConnection &c, RunState &run, const json &record, StagedIdMap &own)
{
    const DocumentPull::Declaration &entity = *run.entity;
    const std::optional<QString> serverId = serverIdOf(record, entity.idKeys);
    if (!serverId) {
        qInfo().noquote() << u"DataSync: "_qs + entity.entity + u": a record without an id was skipped"_qs;
        return false;
    }
    // own is passed beside the run's maps because those are a fixed copy, while own also gains the
    // ids stored during this run, such as a parent listed before its child.
    const PullFields::References refs{&run.maps, &own};
    Row row;
    QString why;
    const PullFields::Refusal refusal = PullFields::read(record, entity.fields, refs, row, &why);
    if (refusal != PullFields::Refusal::none) {
        if (refusal == PullFields::Refusal::blocked && run.notes)
            run.notes->block();
        if (entity.refused)
            entity.refused(record, *serverId, why);
        else
            qInfo().noquote() << u"DataSync: "_qs + entity.entity + u' ' + *serverId + u" was skipped (unknown "_qs +
                                     why + u')';
        return false;
    }
    // Set before adjust runs, since an adjust may read it, as the cost centres do when a record
    // has no code.
    row.set("server_id", *serverId);
    row.set("synced", qint64(1));
    if (entity.adjust && !entity.adjust(c, record, row))
        return false;

    bool inserted = false;
    // Say server id 42 maps to a row deleted meanwhile: the update changes no row, a claim is
    // tried, and failing that a new row is inserted and 42 is mapped to it.
    std::optional<QString> local = own.value(*serverId);
    if (local && PullFields::update(c, *run.table, row, *local) == 0)
        local.reset(); // the row went since the map was read
    if (!local) {
        local = claim(c, run, record, row, *serverId);
        // The claimed row gets the server id through this update, as row already carries it. If
        // nothing was changed, the claim is dropped and the record is inserted instead.
        if (local && PullFields::update(c, *run.table, row, *local) == 0)
            local.reset();
        if (local)
            own.insert(*serverId, *local);
    }
    if (!local) {
        local = newUuid();
        row.set("id", *local, true);
        PullFields::insert(c, *run.table, row);
        own.insert(*serverId, *local);
        // Set for a new row only. insertOnly lines and the after hook depend on telling it from an
        // updated or claimed one.
        inserted = true;
    }
    for (size_t i = 0; i < entity.lines.size(); ++i)
        writeLines(c, run, entity.lines[i], *run.lineTables[i], record, *local, inserted, refs);
    if (entity.after)
        entity.after(c, record, *local, inserted);
    return true;
}

QCoro::Task<EntityPull::Outcome> runPull(PullContext &ctx, const DocumentPull::Declaration &entity,
                                         PullCursor::Clock clock)
{
    auto run = std::make_shared<RunState>();
    run->entity = &entity;
    run->table = &tableNamed(entity.table);
    for (const DocumentPull::Lines &lines : entity.lines)
        run->lineTables.push_back(&tableNamed(lines.table));
    run->notes = entity.notes ? entity.notes : std::make_shared<PullRunNotes>();

    for (const auto &[map, table] : entity.reads) {
        QCoro::Task<void> filling = PullIdMapsLoader::fillIfEmpty(ctx.db, table, ctx.maps.*map);
        co_await filling;
    }
    // This map decides between update and insert, so it is refreshed from the table before the
    // walk.
    if (entity.ownMap) {
        QCoro::Task<void> loading = PullIdMapsLoader::refresh(ctx.db, entity.table, ctx.maps.*entity.ownMap);
        co_await loading;
    }
    if (entity.claims.numberColumn) {
        QCoro::Task<std::shared_ptr<UnconfirmedRows>> reading =
            UnconfirmedRows::read(ctx.db, entity.table, {QLatin1String(entity.claims.numberColumn)});
        run->unconfirmed = co_await reading;
    }
    // Runs after the maps are filled and before they are copied, so what the hook adds to them is
    // seen by the whole walk.
    if (entity.before) {
        QCoro::Task<void> preparing = entity.before(ctx);
        co_await preparing;
    }
    // The references are read through a copy: the service's maps stay the interface thread's.
    run->maps = ctx.maps;

    EntityPull::Declaration walk;
    walk.entity = entity.entity;
    walk.endpoint = entity.endpoint;
    walk.query = entity.query;
    walk.listKey = entity.listKey;
    walk.otherListKey = entity.otherListKey;
    walk.idKeys = entity.idKeys;
    walk.pageSize = entity.pageSize;
    walk.paging = entity.paging;
    walk.cursor = entity.cursor;
    walk.changeKeys = entity.changeKeys;
    walk.deviceTimeWhenEmpty = entity.deviceTimeWhenEmpty;
    walk.emptyListingCounts = entity.emptyListingCounts;
    walk.table = entity.table;
    walk.mirror = entity.mirror;
    walk.spare = entity.spare;
    walk.mirrorLines = !entity.lines.empty();
    walk.ownMap = entity.ownMap;
    walk.notes = run->notes;
    walk.upsert = [run](SqlConnection &c, const json &record, StagedIdMap &own) {
        return upsert(c, *run, record, own);
    };
    walk.write.changedTables = entity.changedTables;
    // Line tables are added here. A table that only a hook writes has to be named in the
    // declaration itself.
    for (const DocumentPull::Lines &lines : entity.lines)
        walk.write.changedTables << lines.table;
    if (entity.savepointPerRecord)
        walk.write.savepointPerRecord = [name = entity.entity](const json &record, const QString &error) {
            qWarning().noquote() << u"DataSync: "_qs + name + u": a record was not written ("_qs +
                                        PullReaders::idText(record).value_or(u"no id"_qs) + u"): "_qs + error;
        };

    QCoro::Task<EntityPull::Outcome> walking = EntityPull::run(ctx, walk, std::move(clock));
    const EntityPull::Outcome outcome = co_await walking;
    // A declaration with its own summary replaces the standard log line.
    if (entity.summary) {
        entity.summary(outcome);
        co_return outcome;
    }
    QString line = u"DataSync: synced "_qs + QString::number(outcome.written) + u' ' + entity.words;
    if (entity.logDelta)
        line += outcome.delta ? u" (delta=true)"_qs : u" (delta=false)"_qs;
    qInfo().noquote() << line;
    co_return outcome;
}

} // namespace

// The declaration is held by reference across suspensions, so the caller must keep it alive until
// the task completes; a temporary is safe only when awaited in the same expression.
QCoro::Task<EntityPull::Outcome> DocumentPull::run(PullContext &ctx, const Declaration &entity, PullCursor::Clock clock)
{
    if (entity.failures == Failures::raise) {
        QCoro::Task<EntityPull::Outcome> pulled = runPull(ctx, entity, std::move(clock));
        co_return co_await pulled;
    }
    std::optional<QString> failed;
    try {
        QCoro::Task<EntityPull::Outcome> pulled = runPull(ctx, entity, std::move(clock));
        // Awaited inside the try, since a failure in the pull surfaces here. Exceptions other than
        // HttpError pass on to the caller in this mode too.
        co_return co_await pulled;
    } catch (const HttpError &error) {
        failed = QString::fromStdString(error.what());
    }
    qWarning().noquote() << u"DataSync: "_qs + entity.words + u" sync failed: "_qs + *failed;
    if (ctx.caughtFailure)
        ctx.caughtFailure(*failed);
    // The caller gets a default Outcome, and the failure itself is told through the log and
    // caughtFailure.
    co_return EntityPull::Outcome{};
}

// Reads the declared fields alone: server_id, synced and whatever adjust would set are not in the
// row. With no staged map, references are resolved through the given maps only.
PullFields::Refusal DocumentPull::rowOf(const Declaration &entity, const json &record, const PullIdMaps &maps, Row &row)
{
    return PullFields::read(record, entity.fields, PullFields::References{&maps, nullptr}, row);
}
