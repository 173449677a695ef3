#pragma once

#include <QCoroTask>

struct PullContext;

// Stands in until the mapper is written.
class ProductPull
{
public:
    static QCoro::Task<void> run(PullContext &ctx);
};
