#pragma once

#include <QCoroTask>

struct PullContext;

// The tenant's roles into admin_roles. Roles changed on this device are never sent, so the
// server's list is the truth: a full pull that listed every page removes the roles it no longer
// names. Throws what the request or the database throws; the cursor then stays.
class RolePull
{
public:
    static constexpr const char *path = "/role/list";
    static constexpr const char *cursorKey = "roles";
    static constexpr int pageSize = 500;
    // A runaway server that never ends its list stops here.
    static constexpr int maxPages = 1000;

    static QCoro::Task<void> run(PullContext &ctx);
};
