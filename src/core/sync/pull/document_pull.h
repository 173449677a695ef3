#pragma once

#include "core/db/sql_row.h"
#include "core/sync/pull/entity_pull.h"
#include "core/sync/pull/pull_fields.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class SqlConnection;

// A list pull stated as a declaration: the request and paging of EntityPull, the record's
// key-to-column table, the chain of claims of rows the device made and the server never
// confirmed, the document's lines, and the few hooks an entity needs of its own. Every
// document entity's mapper is one of these; none writes its own loop.
class DocumentPull
{
public:
    using json = PullFields::json;
    using Row = PullFields::Row;

    enum class Failures {
        // Style A: whatever fails reaches the caller.
        raise,
        // Style B: a failed request is logged ("DataSync: " + words + " sync failed: " + error)
        // and the pull completes; other failures still reach the caller.
        catchHttp,
    };

    enum class LineMode {
        // The document's stored lines give way to the pulled ones, whenever the record lists
        // them (an empty list too); a record without the list leaves them.
        replace,
        // Written only with a document new to the device; a known document keeps its lines.
        insertOnly,
        // Each pulled line updates the stored line match finds, else it is inserted; stored
        // lines the record does not list stay.
        matchUpdate,
    };

    struct Lines
    {
        // Where the lines stand in the record: the first key holding a list. Entries that are
        // not objects are dropped.
        std::vector<const char *> keys;
        QString table;
        // The line's column naming its document (the document's local id).
        const char *documentColumn = nullptr;
        std::vector<PullFields::Field> fields;
        LineMode mode = LineMode::replace;
        // matchUpdate: the id of the stored line of documentId that line updates, or none.
        std::function<std::optional<QString>(SqlConnection &, const QString &documentId, const json &line,
                                             const Row &row)>
            match;
        // Before a line is written; false drops it.
        std::function<bool(const json &line, Row &row)> adjust;
        // replace: after adjust, what a pulled line takes over from the stored line it stands
        // for, when the server left it out. stored holds the document's lines as they were before
        // the pull (by rowid); taken marks those already carried into an earlier pulled line.
        std::function<void(const json &line, Row &row, const SqlRows &stored, std::vector<bool> &taken)> carry;
        // How a line left out for a reference not known here is logged (why: the column and the
        // server id), on the database worker; empty: a line of the pull's own.
        std::function<void(const json &line, const QString &documentId, const QString &why)> refused;
    };

    enum class Claim { idempotencyKey, number, other };

    struct Claims
    {
        // The unconfirmed row carrying the record's "idempotency_key".
        bool idempotencyKey = false;
        // The unconfirmed row (no server id) holding the record's document number in this
        // column, read from the first of numberKeys; each row claimed once per run.
        const char *numberColumn = nullptr;
        std::vector<const char *> numberKeys;
        // A row found by number is not claimed when it and the record carry different
        // idempotency keys: the key travels with every request of a creation, so they are two
        // creations that devices numbered alike, each from its own table.
        bool numberNeedsMatchingKey = false;
        // Last in the chain (a sale by amount and time): runs on the database worker.
        std::function<std::optional<QString>(SqlConnection &, const json &record, const Row &row)> other;
    };

    struct Declaration
    {
        // The cursor key and the entity in log lines.
        QString entity;
        // The mapper in claim lines ("syncVouchers").
        QString mapper;
        // "DataSync: synced " + count + " " + words (+ " (delta=true)" with logDelta).
        QString words;
        bool logDelta = false;

        QString endpoint;
        // Sent before "limit" and "offset"; with Paging::whole, alone.
        PullQuery::Parameters query;
        const char *listKey = nullptr;
        const char *otherListKey = nullptr;
        int pageSize = 200;
        EntityPull::Paging paging = EntityPull::Paging::pages;
        EntityPull::Cursor cursor = EntityPull::Cursor::deviceTime;
        std::vector<const char *> changeKeys = {"updated_at"};
        bool deviceTimeWhenEmpty = false;
        bool emptyListingCounts = true;

        QString table;
        // The record's server id: the first of these keys that holds one.
        std::vector<const char *> idKeys = {"id"};
        std::vector<PullFields::Field> fields;
        Claims claims;
        std::vector<Lines> lines;

        bool mirror = false;
        QString spare;

        // A shared map this entity owns (refreshed from the table before the first page);
        // nullptr: a private map of its own.
        QHash<QString, QString> PullIdMaps::*ownMap = nullptr;
        // Shared maps the references read, each with its table: filled from it when empty.
        std::vector<std::pair<QHash<QString, QString> PullIdMaps::*, QString>> reads;

        Failures failures = Failures::raise;
        // A record whose write fails is rolled back alone and logged; the page goes on.
        bool savepointPerRecord = false;
        QStringList changedTables;

        // Before the record's row is written (on the database worker); false skips the record.
        std::function<bool(SqlConnection &, const json &record, Row &row)> adjust;
        // After the row and its lines were written, in the same transaction.
        std::function<void(SqlConnection &, const json &record, const QString &localId, bool inserted)> after;
        // How a claim is logged; empty: mapper + ": claimed " + table + " " + id + " → server_id=" + s.
        std::function<void(Claim, const QString &localId, const QString &serverId)> claimed;
        // Runs before the first request (a pass of its own, a pre-read).
        std::function<QCoro::Task<void>(PullContext &)> before;
        // How a record left out for a reference not known here is logged, on the database worker;
        // empty: a line of the pull's own.
        std::function<void(const json &record, const QString &serverId, const QString &why)> refused;
        // The line that closes a run; empty: "DataSync: synced " + written + " " + words.
        std::function<void(const EntityPull::Outcome &)> summary;
        // The run's notes, shared with hooks that skip a record for a reference not here yet and
        // so keep the cursor (notes->block()); none: the run keeps its own.
        std::shared_ptr<PullRunNotes> notes;
    };

    // Runs the pull. In style A a failure reaches the caller with the cursor unchanged.
    static QCoro::Task<EntityPull::Outcome> run(PullContext &ctx, const Declaration &entity,
                                                PullCursor::Clock clock = {});

    // The row a record makes, as the declaration reads it: for tests of a key-to-column table.
    static PullFields::Refusal rowOf(const Declaration &entity, const json &record, const PullIdMaps &maps, Row &row);
};
