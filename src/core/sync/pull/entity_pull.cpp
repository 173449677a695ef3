#include "core/sync/pull/entity_pull.h"

#include "core/api/http_client.h"
#include "core/sync/pull/mirror_sweep.h"
#include "core/sync/pull/pull_id_maps_loader.h"
#include "core/sync/pull/pull_query.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/pull_reply.h"
#include "core/sync/sync_timestamps.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// One page as the walk reads it; parsed as soon as it arrives, so a page is read while the
// one before it is being written.
struct PageReply
{
    const char *incomplete = nullptr; // why the listing ends incomplete here
    std::vector<PullReply::json> records;
    // The server ids the page lists, read with it.
    std::vector<QString> ids;
    std::optional<qint64> total;
    // The greatest change time among the records, for a newest-change cursor.
    std::optional<QString> newestChange;
    std::optional<QString> serverTime;
};

struct PageKeys
{
    const char *listKey = nullptr;
    const char *otherListKey = nullptr;
    const std::vector<const char *> *changeKeys = nullptr; // read only for a newest-change cursor
    const std::vector<const char *> *idKeys = nullptr;
    // The most records a page may bring: the size asked for; 0 for a whole listing.
    std::size_t pageSize = 0;
};

std::optional<QString> textAt(const PullReply::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> serverTimeOf(const PullReply::json &reply)
{
    if (std::optional<QString> time = PullReaders::nonEmpty(textAt(reply, "server_time")))
        return time;
    const auto data = reply.find("data");
    if (data != reply.end() && data->is_object())
        return PullReaders::nonEmpty(textAt(*data, "server_time"));
    return std::nullopt;
}

// A "pagination" object beside the list, where an endpoint keeps one, says it before a bare
// "total"; "data", when it is an object, is where the list and its figures stand.
std::optional<qint64> totalOf(const PullReply::json &reply)
{
    const auto data = reply.find("data");
    const PullReply::json *body = data != reply.end() && data->is_object() ? &*data : nullptr;
    for (const PullReply::json *where : {body, &reply}) {
        if (!where)
            continue;
        const auto pagination = where->find("pagination");
        if (pagination != where->end() && pagination->is_object())
            if (std::optional<qint64> total = PullReaders::total(*pagination))
                return total;
    }
    if (std::optional<qint64> total = PullReaders::total(reply))
        return total;
    return body ? PullReaders::total(*body) : std::nullopt;
}

QCoro::Task<PageReply> fetchPage(std::shared_ptr<HttpClient> client, QString path, PageKeys keys)
{
    QCoro::Task<HttpResponse> sent = client->get(path);
    const HttpResponse response = co_await sent;
    PageReply page;
    const std::optional<PullReply::json> reply = PullReply::object(response);
    if (!reply) {
        page.incomplete = "the reply is not a JSON object";
        co_return page;
    }
    std::optional<std::vector<PullReply::json>> records = PullReply::records(*reply, keys.listKey);
    if (!records && keys.otherListKey)
        records = PullReply::records(*reply, keys.otherListKey);
    if (!records) {
        page.incomplete = "the reply holds no list";
        co_return page;
    }
    page.records = std::move(*records);
    // A server that ignores the size asked for must not make a page of its whole list: what
    // lies past the size is not read.
    if (keys.pageSize > 0 && page.records.size() > keys.pageSize)
        page.records.resize(keys.pageSize);
    page.ids.reserve(page.records.size());
    for (const PullReply::json &record : page.records)
        for (const char *key : *keys.idKeys)
            if (std::optional<QString> id = PullReaders::idText(record, key)) {
                page.ids.push_back(std::move(*id));
                break;
            }
    page.total = totalOf(*reply);
    page.serverTime = serverTimeOf(*reply);
    if (keys.changeKeys)
        for (const PullReply::json &record : page.records)
            for (const char *key : *keys.changeKeys)
                if (std::optional<QString> time = PullReaders::nonEmpty(PullReaders::str(record, key))) {
                    if (!page.newestChange || *time > *page.newestChange)
                        page.newestChange = std::move(time);
                    break;
                }
    co_return page;
}

void logIncomplete(const QString &entity, int page, const char *why)
{
    qWarning().noquote() << u"DataSync: "_qs + entity + u" listing incomplete at page "_qs + QString::number(page) +
                                u" ("_qs + QLatin1String(why) + u')';
}

} // namespace

QCoro::Task<EntityPull::Outcome> EntityPull::run(PullContext &ctx, const Declaration &entity, PullCursor::Clock clock)
{
    PullCursor cursor(ctx.preferences, entity.entity, clock);
    std::optional<QString> since;
    if (entity.cursor != Cursor::none)
        since = cursor.stored();
    QHash<QString, QString> privateMap;
    if (!entity.ownMap) {
        QCoro::Task<void> loading = PullIdMapsLoader::refresh(ctx.db, entity.table, privateMap);
        co_await loading;
    }
    QHash<QString, QString> &ownMap = entity.ownMap ? ctx.maps.*entity.ownMap : privateMap;
    const PageKeys keys{entity.listKey, entity.otherListKey,
                        entity.cursor == Cursor::newestChangeTime ? &entity.changeKeys : nullptr, &entity.idKeys,
                        entity.paging == Paging::whole ? 0 : std::size_t(std::max(entity.pageSize, 1))};
    std::optional<QString> newestChange;
    std::optional<QString> serverTime;
    const int blockedBefore = entity.notes ? entity.notes->blocked : 0;

    PageTransaction::Options write = entity.write;
    write.table = entity.table;
    write.idKeys = entity.idKeys;

    Outcome outcome;
    outcome.delta = since.has_value();
    QSet<QString> listed;
    const auto request = [&](int page) {
        if (entity.paging == Paging::whole)
            return fetchPage(ctx.client, PullQuery::path(entity.endpoint, entity.query), keys);
        const int asked = entity.paging == Paging::pages ? page : 1;
        return fetchPage(ctx.client, PullQuery::listPage(entity.endpoint, entity.pageSize, asked, since, entity.query),
                         keys);
    };
    // The next page is asked for, and read, while this one is written, so the server's time and
    // the database's overlap; a page is still written only after the one before it committed.
    std::optional<QCoro::Task<PageReply>> next = request(1);
    for (int page = 1; next; ++page) {
        QCoro::Task<PageReply> sent = std::move(*next);
        next.reset();
        PageReply reply = co_await sent;
        outcome.pages = page;
        if (reply.incomplete) {
            logIncomplete(entity.entity, page, reply.incomplete);
            break;
        }
        if (!serverTime)
            serverTime = std::move(reply.serverTime);
        if (reply.newestChange && (!newestChange || *reply.newestChange > *newestChange))
            newestChange = std::move(reply.newestChange);
        std::vector<PullReply::json> &records = reply.records;
        if (records.empty()) {
            outcome.complete = true;
            break;
        }
        const std::optional<qint64> total = reply.total;
        const int count = int(records.size());
        const qsizetype listedBefore = listed.size();
        for (const QString &id : reply.ids)
            listed.insert(id);
        // A page of records already seen in this run says the server does not page: asking on
        // would only bring the same ones again, each time.
        if (page > 1 && listed.size() == listedBefore) {
            logIncomplete(entity.entity, page, "the page brings no record not seen before");
            break;
        }
        outcome.received += count;
        const bool more = entity.paging != Paging::whole &&
                          (total ? qint64(page) * entity.pageSize < *total : count >= entity.pageSize);

        QCoro::Task<int> writing = PageTransaction::write(ctx.db, std::move(records), ownMap, entity.upsert, write);
        if (more && entity.paging == Paging::pages && page < maxPages)
            next = request(page + 1);
        std::exception_ptr failed;
        try {
            outcome.written += co_await writing;
        } catch (...) {
            failed = std::current_exception();
        }
        if (failed) {
            // The request under way is let finish before the failure goes on.
            if (next) {
                try {
                    QCoro::Task<PageReply> abandoned = std::move(*next);
                    co_await abandoned;
                } catch (...) {
                }
            }
            std::rethrow_exception(failed);
        }

        if (!more)
            outcome.complete = true;
        else if (entity.paging == Paging::pages && page >= maxPages)
            logIncomplete(entity.entity, page, "too many pages");
    }

    if (outcome.complete && outcome.received == 0 && !entity.emptyListingCounts)
        outcome.complete = false;
    if (outcome.complete && !outcome.delta && entity.mirror) {
        QCoro::Task<int> sweeping =
            MirrorSweep::run(ctx.db, entity.table, std::move(listed), entity.spare, ownMap, entity.mirrorLines);
        outcome.removed = co_await sweeping;
    }
    outcome.blocked = entity.notes ? entity.notes->blocked - blockedBefore : 0;
    if (outcome.blocked > 0)
        qInfo().noquote() << u"DataSync: "_qs + entity.entity + u": "_qs + QString::number(outcome.blocked) +
                                 u" record(s) wait for a record not here yet; the cursor stays"_qs;
    if (outcome.complete && outcome.blocked == 0) {
        switch (entity.cursor) {
        case Cursor::none:
            break;
        case Cursor::deviceTime:
            cursor.moveToNotedTime();
            outcome.cursorMoved = true;
            break;
        case Cursor::newestChangeTime:
            if (newestChange) {
                SyncTimestamps::touch(ctx.preferences, entity.entity, *newestChange);
                outcome.cursorMoved = true;
            } else if (entity.deviceTimeWhenEmpty) {
                cursor.moveToNotedTime();
                outcome.cursorMoved = true;
            }
            break;
        case Cursor::replyServerTime:
            if (serverTime) {
                SyncTimestamps::touch(ctx.preferences, entity.entity, *serverTime);
                outcome.cursorMoved = true;
            }
            break;
        }
    }
    co_return outcome;
}
