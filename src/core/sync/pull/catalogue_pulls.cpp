/*
 * Entry points that hand the PullContext to the pull behind each catalogue entity and finish when
 * it does. None of them catches, so whatever a pull throws reaches the caller, who also decides
 * the order.
 */
#include "core/sync/pull/brand_pull.h"
#include "core/sync/pull/category_pull.h"
#include "core/sync/pull/entity_mappers.h"
#include "core/sync/pull/stock_take_pull.h"
#include "core/sync/pull/unit_pull.h"
#include "core/sync/pull/variant_pull.h"

namespace EntityMappers {

QCoro::Task<void> syncUnits(PullContext &ctx)
{
    QCoro::Task<void> pulling = UnitPull::units(ctx);
    co_await pulling;
}

QCoro::Task<void> syncUnitConversions(PullContext &ctx)
{
    QCoro::Task<void> pulling = UnitPull::conversions(ctx);
    co_await pulling;
}

QCoro::Task<void> syncCategories(PullContext &ctx)
{
    QCoro::Task<void> pulling = CategoryPull::categories(ctx);
    co_await pulling;
}

QCoro::Task<void> syncSubcategories(PullContext &ctx)
{
    // Asks once for each top-level category already in the local table, so on an empty table it
    // requests nothing until syncCategories has stored the tree.
    QCoro::Task<void> pulling = CategoryPull::subcategories(ctx);
    co_await pulling;
}

QCoro::Task<void> syncBrands(PullContext &ctx)
{
    QCoro::Task<void> pulling = BrandPull::run(ctx);
    co_await pulling;
}

QCoro::Task<void> syncProductVariants(PullContext &ctx)
{
    QCoro::Task<void> pulling = VariantPull::run(ctx);
    co_await pulling;
}

QCoro::Task<void> syncStockTakes(PullContext &ctx)
{
    QCoro::Task<void> pulling = StockTakePull::run(ctx);
    co_await pulling;
}

} // namespace EntityMappers
