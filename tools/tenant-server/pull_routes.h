#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct ServerTenant;

// The routes a device pulls the tenant's records by, below "/api/v1". The lists read the
// records PushStore keeps, so what a device pushed comes back with its server id, its
// "updated_at" and the idempotency key it was created with.
//   "/product/list"        GET   products      ("products", "total")
//   "/contacts"            GET   contacts      ("contacts", "total")
//   "/accounts"            GET   accounts      ("accounts", "total"), flat with "parent_id"
//   "/accounts/tree"       GET   the chart     ("accounts"), each node with its "children"
//   "/role/list"           GET   roles         ("role", "total")
//   "/sync/unified-pull"   POST  which entities changed since the times the body gives, their
//                                first records, and the deletions since then
// The lists take "limit" (records a page), "offset" (the page, from 1) and "updated_since" (only
// records changed at or after it).
class PullRoutes
{
public:
    using json = nlohmann::ordered_json;

    // The answer to a request, or nothing when the path and method are none of the routes above.
    static std::optional<ServerReply> answer(const QByteArray &method, const QString &path, const QString &query,
                                             const json &body, ServerTenant &tenant);

    // The name the pull knows a pushed resource's entity by ("product" -> "products",
    // "hr/salary" -> "salaries").
    static QString entityNameOf(const QString &resource);
    // Nodes nested deeper than this are listed at the top of the tree, after their parent, with
    // their "parent_id": a chain of accounts pushed one under the other must not make a reply no
    // client will read.
    static constexpr int maxTreeDepth = 32;
};
