#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class ChangeLog;
class PushStore;

// The reports the tenant computes from its own records, below "/api/v1":
//   "/report/inventory"                  GET    ?status= "ok", "low" or "out" (none: all): every
//                                               stocked product, its variants, and the counts per
//                                               status; a product's threshold is its reorder
//                                               level, else 10
//   "/report/sold-goods"                 GET    ?from=&to= (yyyy-MM-dd, each optional): one row
//                                               per line of every order not cancelled made within
//                                               the days, with the totals
//   "/report/purchased-goods"            GET    the same over the purchase invoices' lines
//   "/report/sales-performance"          GET    ?from=&to=&sort=: the products those orders sold,
//                                               by revenue ("desc", the default, or "asc")
//   "/report/sold-goods/<line>/line"     PATCH  {"quantity"}: the line of a pending order
//   "/report/purchased-goods/<line>/line" PATCH {"quantity", "unit_price"}: the line of a draft
//                                               invoice
// A line is named "<order or invoice id>-<position from 1>". 404 for a line no record has; 422
// with "message" for a line whose order is not pending (invoice not a draft) or a quantity of 0
// or less (a price below 0). An edit changes the line and its record's totals and notes the record
// in the change log, so the next pull brings it.
class GoodsReportRoutes
{
public:
    // The answer, or nothing when the path is none of these reports.
    static std::optional<ServerReply> answer(const QByteArray &method, const QString &path, const QString &query,
                                             const nlohmann::ordered_json &body, PushStore &store, ChangeLog &changes);

    // The id of a record's line as the reports name it.
    static std::string lineId(qint64 record, std::size_t index);
};
