#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class ChangeLog;
class PushStore;

// POST "/product/stock-adjustment" below "/api/v1": {"product_id": a product's server id,
// "quantity_delta": a number, "reason", "notes"} moves that product's "quantity" by the delta
// and answers {"new_quantity": q}; the change is noted as an update of the product, so the pull
// sees it. 404 for a product never given out, 422 for a body without a usable id or delta.
class StockAdjustmentRoute
{
public:
    static constexpr const char *path = "/product/stock-adjustment";

    // The answer, or nothing when the path is another route's.
    static std::optional<ServerReply> answer(PushStore &store, const QByteArray &method, const QString &path,
                                             const nlohmann::ordered_json &body, ChangeLog &changes);
};
