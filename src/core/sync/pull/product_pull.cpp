#include "core/sync/pull/product_pull.h"

#include <stdexcept>

QCoro::Task<void> ProductPull::run(PullContext &)
{
    throw std::runtime_error("not built");
    co_return;
}
