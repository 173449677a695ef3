#pragma once

#include "core/db/date_time.h"
#include "features/purchase_orders/data/purchase_order_records.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AppScope;

// Goods received notes (a scope service: scope.service<GrnService>()). A note records what
// arrived against one purchase order; it changes nothing else on the device (no stock, no
// received quantity, no order status): the server's confirmation of the note does that, and the
// pull brings it back.
class GrnService
{
public:
    explicit GrnService(AppScope &scope);

    // Writes a draft note ("TEMP-" and the creation time in ms) with its lines and, in the same
    // transaction, queues its storing (priority 1) and its confirmation (priority 2) for the
    // server; returns the note's local id. Each line accepts at most what the order still
    // expects of its product and variant (received − rejected is cut to the remaining quantity,
    // the rejected units kept); a line left with nothing received is not stored, though the
    // server is told of every line as entered. The confirmation is sent only after the store:
    // for an order not on the server yet, both wait for its creation.
    // Refuses with GrnServiceException, writing nothing: "Purchase Order not found", "No items
    // to receive", "Invalid quantities for product <id>" (a negative count, or more rejected
    // than received).
    QCoro::Task<QString> createGRN(std::vector<GrnItemInput> items, std::optional<QString> notes,
                                   QString purchaseOrderId, QString supplierId);

    // The clock the note's number and dates read; tests set it.
    void setClock(std::function<DateTime()> now) { m_now = std::move(now); }

private:
    AppScope &m_scope;
    std::function<DateTime()> m_now;
};
