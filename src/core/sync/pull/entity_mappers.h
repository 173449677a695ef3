#pragma once

#include "core/sync/pull/pull_context.h"

#include <QCoroTask>

// The pulls of the entities beyond products, contacts, accounts and roles, one per mapper. Each
// completes when its entity is pulled and throws what its failure style lets through.
namespace EntityMappers {

// Sales (orders_pull.cpp)
QCoro::Task<void> syncOrders(PullContext &ctx);
QCoro::Task<void> syncSalesReturns(PullContext &ctx);

// The ledger and its registers (ledger_pulls.cpp)
QCoro::Task<void> syncVouchers(PullContext &ctx);
QCoro::Task<void> syncCostCenters(PullContext &ctx);
QCoro::Task<void> syncCurrencies(PullContext &ctx);
QCoro::Task<void> syncTaxConfigurations(PullContext &ctx);

// The catalogue (catalogue_pulls.cpp)
QCoro::Task<void> syncUnits(PullContext &ctx);
QCoro::Task<void> syncUnitConversions(PullContext &ctx);
QCoro::Task<void> syncCategories(PullContext &ctx);
QCoro::Task<void> syncSubcategories(PullContext &ctx);
QCoro::Task<void> syncBrands(PullContext &ctx);
QCoro::Task<void> syncProductVariants(PullContext &ctx);
QCoro::Task<void> syncStockTakes(PullContext &ctx);

// Purchasing (purchase_pulls.cpp)
QCoro::Task<void> syncPurchaseOrders(PullContext &ctx);
QCoro::Task<void> syncGoodsReceivedNotes(PullContext &ctx);
QCoro::Task<void> syncPurchaseInvoices(PullContext &ctx);
QCoro::Task<void> syncSupplierPayments(PullContext &ctx);
QCoro::Task<void> syncPurchaseReturns(PullContext &ctx);

// Partners, assets, payroll and subscriptions (people_pulls.cpp)
QCoro::Task<void> syncPartners(PullContext &ctx);
QCoro::Task<void> syncFixedAssets(PullContext &ctx);
QCoro::Task<void> syncSalaries(PullContext &ctx);
QCoro::Task<void> syncPayroll(PullContext &ctx);
QCoro::Task<void> syncAttendance(PullContext &ctx);
QCoro::Task<void> syncSubscriptionTypes(PullContext &ctx);
QCoro::Task<void> syncCustomerSubscriptions(PullContext &ctx);
QCoro::Task<void> syncSubscriptionInvoices(PullContext &ctx);

} // namespace EntityMappers
