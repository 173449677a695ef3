#pragma once

#include <QString>

#include <optional>

enum class OrderSyncActionOutcome { requeued, alreadySynced, notFound, failed };

// What a repair of an unsent or refused order came to.
struct OrderSyncActionResult
{
    OrderSyncActionOutcome outcome = OrderSyncActionOutcome::failed;
    // Only with failed: what stopped the repair.
    std::optional<QString> message;
    // Only after a recreate that succeeded: the copy's local id.
    std::optional<QString> newOrderId;
};
