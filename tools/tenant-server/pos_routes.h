#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct ServerTenant;

// What the till asks the tenant for besides placing a sale (which PushStore keeps):
//   "/product-variant/by-product/<id>"  GET  {"variants": [{"id", "name"}, ...]}: the variants
//                                             whose "product_id" is the product's server id
class PosRoutes
{
public:
    // The answer, or nothing when the path is none of the routes above.
    static std::optional<ServerReply> answer(const QByteArray &method, const QString &path, ServerTenant &tenant);
};
