#pragma once

#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// The ledger's vouchers with their journal lines from "/vouchers", page by page. A voucher the
// device made and the server never confirmed is claimed by its idempotency key, then by its
// number; a complete full pull removes the vouchers the server no longer lists; and never-sent
// purchase-payment vouchers of an older kind, which no queued change still needs, are cleared.
class VoucherPull
{
public:
    static DocumentPull::Declaration declaration();
    // Throws a failed request or a failed page transaction (the clean-up of old vouchers only
    // logs its failures).
    static QCoro::Task<void> run(PullContext &ctx, PullCursor::Clock clock = {});
};
