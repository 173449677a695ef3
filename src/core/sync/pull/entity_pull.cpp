#include "core/sync/pull/entity_pull.h"

#include "core/api/http_client.h"
#include "core/sync/pull/mirror_sweep.h"
#include "core/sync/pull/pull_query.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/pull_reply.h"

#include <QDebug>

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
};

QCoro::Task<PageReply> fetchPage(std::shared_ptr<HttpClient> client, QString path, const char *listKey)
{
    QCoro::Task<HttpResponse> sent = client->get(path);
    const HttpResponse response = co_await sent;
    PageReply page;
    const std::optional<PullReply::json> reply = PullReply::object(response);
    if (!reply) {
        page.incomplete = "the reply is not a JSON object";
        co_return page;
    }
    std::optional<std::vector<PullReply::json>> records = PullReply::records(*reply, listKey);
    if (!records) {
        page.incomplete = "the reply holds no list";
        co_return page;
    }
    page.records = std::move(*records);
    page.ids.reserve(page.records.size());
    for (const PullReply::json &record : page.records)
        if (std::optional<QString> id = PullReaders::idText(record))
            page.ids.push_back(std::move(*id));
    page.total = PullReaders::total(*reply);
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
    if (entity.cursor == Cursor::deviceTime)
        since = cursor.stored();
    QHash<QString, QString> &ownMap = ctx.maps.*entity.ownMap;

    Outcome outcome;
    outcome.delta = since.has_value();
    QSet<QString> listed;
    const auto request = [&](int page) {
        const int asked = entity.paging == Paging::pages ? page : 1;
        return fetchPage(ctx.client, PullQuery::listPage(entity.endpoint, entity.pageSize, asked, since),
                         entity.listKey);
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
        std::vector<PullReply::json> &records = reply.records;
        if (records.empty()) {
            outcome.complete = true;
            break;
        }
        const std::optional<qint64> total = reply.total;
        const int count = int(records.size());
        for (const QString &id : reply.ids)
            listed.insert(id);
        outcome.received += count;
        const bool more = total ? qint64(page) * entity.pageSize < *total : count >= entity.pageSize;

        QCoro::Task<int> writing =
            PageTransaction::write(ctx.db, std::move(records), ownMap, entity.upsert, entity.write);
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

    if (outcome.complete && !outcome.delta && entity.mirror) {
        QCoro::Task<int> sweeping = MirrorSweep::run(ctx.db, entity.table, std::move(listed), entity.spare, ownMap);
        outcome.removed = co_await sweeping;
    }
    if (outcome.complete && entity.cursor == Cursor::deviceTime)
        cursor.moveToNotedTime();
    co_return outcome;
}
