#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class ChangeLog;
class PushStore;

// The purchase order and goods received note routes beside the generic store, below "/api/v1":
//   "/purchase/order/store"    POST  {"supplier_id", "items", "notes"?}: a draft order, 201
//                                    {"purchase_order": {"id", "po_number", "status"}}; with an
//                                    "id" the stored order takes the body's supplier, notes and
//                                    lines instead (200, same shape), a draft only
//   "/purchase/order/approve"  POST  {"id", "status"?}: "approved" (the default) from a draft;
//                                    "received" from approved, sent or partial
//   "/purchase/order/cancel"   POST  {"id"}: a draft or approved order becomes cancelled
//   "/purchase/grn/store"      POST  {"purchase_order_id", "supplier_id", "received_date",
//                                    "items", "local_grn_id", "notes"?}: a draft note, 201
//                                    {"grn": {"id", "grn_number", "status"}}; a note whose
//                                    "local_grn_id" is already held answers that one (200)
//   "/purchase/grn/confirm"    POST  {"local_grn_id"} or {"id"}: the note becomes confirmed, and
//                                    what it accepted is added to its order's received quantities
// An order line names its product, and may name a unit and a variant, by ids this server gave
// out; a bad body, or a product, unit, variant or supplier it never gave out, is refused with
// 422; an order or note id never given out is 404. An order moved to a status its rules do not
// allow is refused with 422 and a message.
class PurchaseRoutes
{
public:
    using json = nlohmann::ordered_json;

    static inline const QString orders = QStringLiteral("purchase/order");
    static inline const QString notes = QStringLiteral("purchase/grn");

    // The answer, or nothing when the path is none of these routes.
    static std::optional<ServerReply> answer(PushStore &store, const QByteArray &method, const QString &path,
                                             const json &body, ChangeLog &changes, const QString &idempotencyKey);

    // A goods received note as the store route and a batch's "grn" creation both make it: one
    // "local_grn_id", one note. 201 with the new note, 200 with the one already held, else the
    // refusal.
    static ServerReply storeNote(PushStore &store, const json &body, ChangeLog &changes, const QString &idempotencyKey);
};
