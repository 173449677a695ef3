/*
 * Writes the trace lines that tell how the push of a queued change ended. Each public method
 * returns early when tracing is off, except the one whose text the caller also needs. The helpers
 * fill the row's identity first, then the status, duration and request members, and the public
 * methods add what is special to their outcome. Members keep the order they were added in, because
 * the JSON type is the ordered one.
 */
#include "core/sync/push_trace.h"

#include "core/api/http_response.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/push_context.h"
#include "core/sync/server_id_write_back.h"
#include "sync_queue_table.h"

using json = nlohmann::ordered_json;

namespace {

// Holds only what the row and the pass know, so it also serves a batch row, which has no reply of
// its own.
SyncTraceEvent lineFor(const PushContext &ctx, const char *event, const SyncQueueData &row)
{
    SyncTraceEvent e;
    e.event = QString::fromLatin1(event);
    e.cycleId = ctx.cycleId;
    e.entity = row.entityType;
    e.localId = row.entityId;
    e.idempotencyKey = row.idempotencyKey;
    return e;
}

// The members naming the request; the others follow them.
json requestExtra(const SyncQueueData &row)
{
    return json{{"operation", row.operation.toStdString()},
                {"endpoint", row.endpoint.toStdString()},
                {"method", row.method.toStdString()}};
}

// An absent preview is written as null, so the line still shows that one was looked for.
void putPreview(json &extra, const std::optional<QString> &preview)
{
    extra["response_preview"] = preview ? json(preview->toStdString()) : json(nullptr);
}

// Left out when the reply has no body.
void putReplyPreview(json &extra, const HttpResponse *reply)
{
    if (reply && !reply->body.isEmpty())
        putPreview(extra, ServerIdWriteBack::previewResponse(reply->jsonOrText()));
}

// Without a reply the status stays unset, which tells a dropped request from an answered one.
SyncTraceEvent answered(const PushContext &ctx, const char *event, const SyncQueueData &row, const HttpResponse *reply,
                        std::optional<qint64> durationMs)
{
    SyncTraceEvent e = lineFor(ctx, event, row);
    if (reply)
        e.httpStatus = reply->status;
    e.durationMs = durationMs;
    e.extra = requestExtra(row);
    return e;
}

} // namespace

void PushTrace::accepted(const PushContext &ctx, const SyncQueueData &row, const HttpResponse &reply,
                         qint64 durationMs)
{
    // Leaving here also avoids parsing the reply's body just for a preview.
    if (!ctx.trace.isEnabled())
        return;
    SyncTraceEvent e = answered(ctx, "push.success", row, &reply, durationMs);
    putReplyPreview(e.extra, &reply);
    ctx.trace.log(std::move(e));
}

void PushTrace::alreadyGone(const PushContext &ctx, const SyncQueueData &row, const HttpResponse *reply,
                            qint64 durationMs)
{
    if (!ctx.trace.isEnabled())
        return;
    SyncTraceEvent e = answered(ctx, "push.success", row, reply, durationMs);
    // The shared helper has already filled in the key, so it must be cleared after that call.
    e.idempotencyKey.reset();
    e.extra["idempotent"] = true;
    putReplyPreview(e.extra, reply);
    ctx.trace.log(std::move(e));
}

void PushTrace::failed(const PushContext &ctx, const SyncQueueData &row, const HttpResponse *reply, qint64 durationMs,
                       const QString &error, bool permanent)
{
    if (!ctx.trace.isEnabled())
        return;
    SyncTraceEvent e = answered(ctx, "push.fail", row, reply, durationMs);
    e.error = error;
    putReplyPreview(e.extra, reply);
    // The member appears only when true; its absence means that the failure was not reported as
    // permanent.
    if (permanent)
        e.extra["permanent"] = true;
    ctx.trace.log(std::move(e));
}

QString PushTrace::reported(const PushContext &ctx, const SyncQueueData &row, const HttpResponse &reply,
                            qint64 durationMs, bool permanent)
{
    // Built before the tracing test because the caller needs it either way: 500 gives "HTTP 500",
    // and a permanent 422 gives "HTTP 422 (permanent)". PushFailures searches a row's error text
    // for numbers such as 422, so a change of wording here can change which rows are revived.
    QString text = u"HTTP "_qs + QString::number(reply.status);
    if (permanent)
        text += u" (permanent)"_qs;
    if (ctx.trace.isEnabled()) {
        SyncTraceEvent e = answered(ctx, "push.fail", row, &reply, durationMs);
        e.error = text;
        putReplyPreview(e.extra, &reply);
        if (permanent)
            e.extra["permanent"] = true;
        ctx.trace.log(std::move(e));
    }
    return text;
}

void PushTrace::keptPending(const PushContext &ctx, const SyncQueueData &row, const HttpResponse *reply,
                            std::optional<qint64> durationMs, const std::optional<QString> &preview)
{
    if (!ctx.trace.isEnabled())
        return;
    SyncTraceEvent e = answered(ctx, "push.fail", row, reply, durationMs);
    e.error = u"server_id extraction failed"_qs;
    // The caller's preview is written as given, even when it is empty, unlike the other lines,
    // which take theirs from the reply.
    putPreview(e.extra, preview);
    e.extra["kept_pending"] = true;
    ctx.trace.log(std::move(e));
}

void PushTrace::keptPendingInBatch(const PushContext &ctx, const SyncQueueData &row,
                                   const std::optional<QString> &preview)
{
    if (!ctx.trace.isEnabled())
        return;
    // Starts from the bare line, so status, duration, endpoint and method are all left out. The
    // event is "push.fail" although the server took the change, because the row is not finished.
    SyncTraceEvent e = lineFor(ctx, "push.fail", row);
    e.error = u"server_id extraction failed in batch"_qs;
    e.extra = json{{"operation", row.operation.toStdString()}};
    putPreview(e.extra, preview);
    e.extra["kept_pending"] = true;
    ctx.trace.log(std::move(e));
}
