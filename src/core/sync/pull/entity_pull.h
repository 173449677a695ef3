#pragma once

#include "core/sync/pull/page_transaction.h"
#include "core/sync/pull/pull_context.h"
#include "core/sync/pull/pull_cursor.h"
#include "core/sync/pull/pull_query.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

// The course every list pull shares, given an entity's declaration: the request with its query,
// the reply guard, the list, the page walk, a transaction per page (with a savepoint per record
// where the entity writes row by row), the mirror sweep and the cursor. An entity states only
// what is its own.
// What the records' writes of one run tell the run. Written on the database worker between
// the run's awaits only.
struct PullRunNotes
{
    int blocked = 0;
    void block() { ++blocked; }
};

class EntityPull
{
public:
    enum class Paging {
        // One request, "offset" 1: what lies beyond the first page waits for the next run.
        onePage,
        // Page 1, 2, … while the reply's "total", or else a full page, says more follow.
        pages,
        // One request without paging parameters (only the declared query): the endpoint
        // answers with its whole list.
        whole,
    };
    enum class Cursor {
        // Always pulled whole.
        none,
        // "updated_since" the stored cursor; after a complete listing the device time noted
        // before the first request.
        deviceTime,
        // "updated_since" the stored cursor; after a complete listing the greatest change time
        // among the records received (compared as texts), stored as the server wrote it. No
        // record: the cursor stays, or takes the noted device time with deviceTimeWhenEmpty.
        newestChangeTime,
        // "updated_since" the stored cursor; after a complete listing the "server_time" text of
        // the first reply (at its top, else under "data"); a listing without one leaves it.
        replyServerTime,
    };

    struct Declaration
    {
        // The cursor key, and the entity in log lines ("products").
        QString entity;
        QString endpoint;
        // Where the records stand in the reply, before "data".
        const char *listKey = nullptr;
        int pageSize = 200;
        Paging paging = Paging::pages;
        Cursor cursor = Cursor::deviceTime;
        // The local table: mirrored after a complete listing without a cursor when mirror is
        // set, sparing the rows that match spare.
        QString table;
        bool mirror = false;
        QString spare;
        // The entity's own id map in the service's maps (products for products, …).
        // None: a private map of the table's rows with a server id, read before the first page.
        QHash<QString, QString> PullIdMaps::*ownMap = nullptr;
        PageTransaction::Upsert upsert;
        PageTransaction::Options write;
        // Tried when the reply holds nothing under listKey (and "data").
        const char *otherListKey = nullptr;
        // Where a record's server id stands, for the listing a mirror sweep keeps: the first key
        // that holds one (a record may name itself "order_id" rather than "id").
        std::vector<const char *> idKeys = {"id"};
        // Where the change time of a record stands, for newestChangeTime: the first key present.
        std::vector<const char *> changeKeys = {"updated_at"};
        bool deviceTimeWhenEmpty = false;
        // A listing without a single record counts as the server's answer. False: it sweeps
        // nothing and leaves the cursor, for an entity whose empty reply says nothing.
        bool emptyListingCounts = true;
        // A mirrored row goes with its declared lines (the tables whose rows are its lines).
        bool mirrorLines = false;
        // Sent before the list's own parameters (the parent a list of children belongs to);
        // with Paging::whole, alone.
        PullQuery::Parameters query;
        // Shared with the upsert: a record skipped for a missing reference is noted there, and a
        // run that skipped one keeps its old cursor, so the record comes again next time.
        std::shared_ptr<PullRunNotes> notes;
    };

    struct Outcome
    {
        bool delta = false;
        // The walk ended on an empty page, a short page or the reached total.
        bool complete = false;
        int pages = 0;
        int received = 0;
        int written = 0;
        int removed = 0;
        // Records the upsert skipped for a reference not known here.
        int blocked = 0;
        bool cursorMoved = false;
    };

    // A page walk stops here however the server answers, as a listing that is not complete: a
    // server that always says "more" cannot hold a pull for ever.
    static constexpr int maxPages = 5000;

    // Runs the pull. A failed request or a write that fails (outside a record's savepoint) ends
    // it with that error, the cursor unchanged; pages committed before stay.
    static QCoro::Task<Outcome> run(PullContext &ctx, const Declaration &entity, PullCursor::Clock clock = {});
};
