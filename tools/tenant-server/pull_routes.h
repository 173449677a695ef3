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
//   "/order/list", "/sales-return/list", "/unit/list", "/category/list", "/brand/list",
//   "/stock-take/list", "/purchase/order/list", "/purchase/grn/list" (under "data"),
//   "/purchase/invoice/list", "/purchase/payment/list", "/purchase-return/list",
//   "/cost-centers/list" and "/tax-configurations" (under "data"), "/currency/list",
//   "/partner/list", "/asset/list", "/hr/salary/list", "/hr/payroll/list",
//   "/hr/attendance/list"   GET   the documents and records devices pushed, each under its key
//   "/vouchers"            GET   {"data": {"vouchers", "pagination"}}
//   "/product-variant/list" GET  "variants" with the "server_time" to ask from next
//   "/sub/category/list"   GET   the categories under "category_id" ("subCategories")
//   "/unit/conversions", "/subscriptions/types", "/subscriptions", "/subscriptions/invoices"
//                          GET   every record at once, whatever the query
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
