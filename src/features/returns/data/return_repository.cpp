#include "features/returns/data/return_repository.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "orders_table.h"
#include "products_table.h"

#include <QStringList>

ReturnRepository::ReturnRepository(AppScope &scope) : m_scope(scope), m_now([] { return DateTime::now(); }) {}

QCoro::Task<std::vector<ReturnRecord>> ReturnRepository::getReturns(ReturnKind, std::optional<QString>)
{
    co_return {};
}

QCoro::Task<std::optional<ReturnRecord>> ReturnRepository::getReturnById(ReturnKind, QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::vector<ReturnRecordItem>> ReturnRepository::getReturnItems(ReturnKind, QString)
{
    co_return {};
}

QCoro::Task<std::optional<ReturnWithItems>> ReturnRepository::getReturnWithItems(ReturnKind, QString)
{
    co_return std::nullopt;
}

QStringList ReturnRepository::listTables(ReturnKind kind)
{
    const ReturnKindInfo &info = ReturnKindInfo::of(kind);
    return {QString::fromLatin1(info.table), QString::fromLatin1(info.itemsTable)};
}

QString ReturnRepository::nextNumber(SqlConnection &, ReturnKind, const DateTime &)
{
    return {};
}

QCoro::Task<std::optional<ReturnSource>> ReturnRepository::loadSource(ReturnKind, QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::vector<Order>> ReturnRepository::recentCompletedOrders(int)
{
    co_return {};
}

QCoro::Task<std::vector<Contact>> ReturnRepository::parties(ReturnKind)
{
    co_return {};
}

QCoro::Task<std::vector<Product>> ReturnRepository::activeProducts()
{
    co_return {};
}

QCoro::Task<QString> ReturnRepository::createReturn(ReturnDraft)
{
    co_return {};
}

QCoro::Task<void> ReturnRepository::approveReturn(ReturnKind, QString)
{
    co_return;
}

QCoro::Task<void> ReturnRepository::reverseReturn(ReturnKind, QString)
{
    co_return;
}

QCoro::Task<QString> ReturnRepository::createSalesReturn(std::optional<QString> contactId,
                                                         std::vector<ReturnItemInput> items,
                                                         std::optional<QString> notes, std::optional<QString> orderId,
                                                         std::optional<QString> reason, QString refundMethod,
                                                         DateTime returnDate)
{
    auto creating = createReturn({ReturnKind::sales, std::move(contactId), std::move(items), std::move(notes),
                                  std::move(orderId), std::move(reason), std::move(refundMethod), returnDate});
    co_return co_await creating;
}

QCoro::Task<QString> ReturnRepository::createPurchaseReturn(std::optional<QString> contactId,
                                                            std::vector<ReturnItemInput> items,
                                                            std::optional<QString> notes,
                                                            std::optional<QString> purchaseInvoiceId,
                                                            std::optional<QString> reason, DateTime returnDate)
{
    auto creating = createReturn({ReturnKind::purchase, std::move(contactId), std::move(items), std::move(notes),
                                  std::move(purchaseInvoiceId), std::move(reason), QString(), returnDate});
    co_return co_await creating;
}
