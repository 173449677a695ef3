#include "core/sync/pull/account_pull.h"

#include <stdexcept>

QCoro::Task<void> AccountPull::run(PullContext &)
{
    throw std::runtime_error("not built");
    co_return;
}
