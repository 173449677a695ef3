#include "core/sync/pull/entity_pull.h"

#include "core/api/http_client.h"
#include "core/sync/pull/mirror_sweep.h"
#include "core/sync/pull/pull_query.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/pull_reply.h"

#include <QDebug>

namespace {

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
    for (int page = 1;; ++page) {
        if (page > maxPages) {
            logIncomplete(entity.entity, page, "too many pages");
            break;
        }
        const int asked = entity.paging == Paging::pages ? page : 1;
        QCoro::Task<HttpResponse> sent =
            ctx.client->get(PullQuery::listPage(entity.endpoint, entity.pageSize, asked, since));
        const HttpResponse response = co_await sent;
        outcome.pages = page;
        const std::optional<PullReply::json> reply = PullReply::object(response);
        if (!reply) {
            logIncomplete(entity.entity, page, "the reply is not a JSON object");
            break;
        }
        std::optional<std::vector<PullReply::json>> records = PullReply::records(*reply, entity.listKey);
        if (!records) {
            logIncomplete(entity.entity, page, "the reply holds no list");
            break;
        }
        if (records->empty()) {
            outcome.complete = true;
            break;
        }
        const std::optional<qint64> total = PullReaders::total(*reply);
        const int count = int(records->size());
        for (const PullReply::json &record : *records)
            if (const std::optional<QString> id = PullReaders::idText(record))
                listed.insert(*id);
        outcome.received += count;
        QCoro::Task<int> writing =
            PageTransaction::write(ctx.db, std::move(*records), ownMap, entity.upsert, entity.write);
        outcome.written += co_await writing;

        const bool more = total ? qint64(page) * entity.pageSize < *total : count >= entity.pageSize;
        if (!more) {
            outcome.complete = true;
            break;
        }
        if (entity.paging == Paging::onePage)
            break;
    }

    if (outcome.complete && !outcome.delta && entity.mirror) {
        QCoro::Task<int> sweeping = MirrorSweep::run(ctx.db, entity.table, std::move(listed), entity.spare, ownMap);
        outcome.removed = co_await sweeping;
    }
    if (outcome.complete && entity.cursor == Cursor::deviceTime)
        cursor.moveToNotedTime();
    co_return outcome;
}
