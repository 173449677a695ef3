#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class ChangeLog;
class PushStore;

// The stock take routes beside the generic store, below "/api/v1":
//   "/stock-take/count"     POST  {"stock_take_id", "product_id", "variant_id"?, "physical_quantity"}:
//                                 the counted quantity of that line of an in-progress stock take
//   "/stock-take/complete"  POST  {"id", "status", "items"?}: "completed" takes the lines sent as
//                                 the stock take's counts and sets its products' and variants'
//                                 quantities to them; "cancelled" cancels it
// A stock take that is not in progress refuses a count and a completion, a completed one a
// cancellation (422); an id never given out is 404. Every record changed is noted in the change
// log, so the pull brings it back.
class StockTakeRoutes
{
public:
    using json = nlohmann::ordered_json;

    // The answer, or nothing when the path is none of these routes.
    static std::optional<ServerReply> answer(PushStore &store, const QByteArray &method, const QString &path,
                                             const json &body, ChangeLog &changes);
};
