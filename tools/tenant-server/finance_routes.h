#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class ChangeLog;
class PushStore;

// The finance registers' pushes below "/api/v1", ahead of the generic store:
//   "/asset/store"     POST  a fixed asset; its depreciation to date is worked out here as the
//                            device works it out (30-day months since the purchase date), so a
//                            pull brings back the figures the device stored
//   "/asset/update"    POST  as the generic update, refusing a blank name
//   "/asset/dispose"   POST  {"id": the asset's server id, as a number or text} sets its status
//                            to "disposed"; 404 for an asset never given out
//   "/currency/store"  POST  as the generic store, refusing a missing name or code
// A refused body is answered 422 with a "message".
class FinanceRoutes
{
public:
    // The answer, or nothing when the generic store answers the path.
    static std::optional<ServerReply> answer(PushStore &store, const QByteArray &method, const QString &path,
                                             const nlohmann::ordered_json &body, ChangeLog &changes,
                                             const QString &idempotencyKey);

    // Puts "accumulated_depreciation", "current_value" and "status" into an asset record from its
    // "purchase_date", "purchase_price", "salvage_value", "useful_life_months" and
    // "depreciation_method", as of the day given.
    static void depreciate(nlohmann::ordered_json &asset, const QDate &today);
};
