#pragma once

#include <QString>

#include <optional>

struct HttpResponse;
struct PushContext;
struct SyncQueueData;

// The "push.success" and "push.fail" lines of one queued change, written alike by every push
// road (a row sent alone, beside a batch, or inside one). Each does nothing while tracing is
// off. A reply's body is previewed only when the reply has one.
class PushTrace
{
public:
    // The server accepted the change.
    static void accepted(const PushContext &ctx, const SyncQueueData &row, const HttpResponse &reply,
                         qint64 durationMs);
    // A 404 or 410, taken as already done: the key is left out and "idempotent" is set.
    static void alreadyGone(const PushContext &ctx, const SyncQueueData &row, const HttpResponse *reply,
                            qint64 durationMs);
    // A failed push. The status goes in only when there is a reply.
    static void failed(const PushContext &ctx, const SyncQueueData &row, const HttpResponse *reply, qint64 durationMs,
                       const QString &error, bool permanent = false);
    // The failure report of a reply outside 2xx; returns its text, "HTTP <status>" with
    // " (permanent)" when permanent, for the row as well.
    static QString reported(const PushContext &ctx, const SyncQueueData &row, const HttpResponse &reply,
                            qint64 durationMs, bool permanent);
    // Accepted, but the reply named no server id: the change stays to be sent again. Inside a
    // batch only the row's own members are known.
    static void keptPending(const PushContext &ctx, const SyncQueueData &row, const HttpResponse *reply,
                            std::optional<qint64> durationMs, const std::optional<QString> &preview);
    static void keptPendingInBatch(const PushContext &ctx, const SyncQueueData &row,
                                   const std::optional<QString> &preview);
};
