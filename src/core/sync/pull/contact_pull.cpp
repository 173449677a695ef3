#include "core/sync/pull/contact_pull.h"

#include <stdexcept>

QCoro::Task<void> ContactPull::run(PullContext &)
{
    throw std::runtime_error("not built");
    co_return;
}
