#pragma once

#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// Customers, suppliers and employees from "/contacts" into contacts, page by page since the
// cursor. A contact made on this device that the server took without the device hearing back
// is claimed (by its idempotency key, else its phone, else its email, else its name) and gets
// the server id. A full pull whose listing was complete removes the contacts the server no
// longer lists.
class ContactPull
{
public:
    // Throws a failed request or a failed write; the page it failed on is rolled back and the
    // cursor stays.
    static QCoro::Task<void> run(PullContext &ctx, PullCursor::Clock clock = {});
};
