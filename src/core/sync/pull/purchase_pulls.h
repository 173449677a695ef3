#pragma once

#include "core/sync/pull/entity_pull.h"
#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

// The purchasing documents' pulls. Each takes the clock its cursor notes the device time by, so a
// test can fix it; the mappers of the service run them on the device's clock.
namespace PurchasePulls {

// Style A: whatever fails reaches the caller.
QCoro::Task<EntityPull::Outcome> purchaseOrders(PullContext &ctx, PullCursor::Clock clock = {});
// A failed request is logged and the pull completes; other failures reach the caller.
QCoro::Task<EntityPull::Outcome> goodsReceivedNotes(PullContext &ctx, PullCursor::Clock clock = {});
// Never throws: the invoice screen's refresh calls it and has no failure of its own to show.
QCoro::Task<EntityPull::Outcome> purchaseInvoices(PullContext &ctx, PullCursor::Clock clock = {});
QCoro::Task<EntityPull::Outcome> supplierPayments(PullContext &ctx, PullCursor::Clock clock = {});
QCoro::Task<EntityPull::Outcome> purchaseReturns(PullContext &ctx, PullCursor::Clock clock = {});

} // namespace PurchasePulls
