#include "features/service_items/data/service_item_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"

#include <stdexcept>

// A first form for the screens to build on.

QCoro::Task<QString> ServiceItemRepository::create(ServiceItemFields)
{
    throw std::logic_error("ServiceItemRepository::create is not built yet");
    co_return QString();
}

QCoro::Task<void> ServiceItemRepository::update(QString, ServiceItemFields)
{
    throw std::logic_error("ServiceItemRepository::update is not built yet");
    co_return;
}

QCoro::Task<void> ServiceItemRepository::remove(QString)
{
    throw std::logic_error("ServiceItemRepository::remove is not built yet");
    co_return;
}

QCoro::Task<std::optional<Product>> ServiceItemRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run([id](SqlConnection &c) {
        return c.selectSingle<ProductsTable>(QStringLiteral("id = ? AND product_type = 'service'"), {id});
    });
    co_return co_await row;
}

std::unique_ptr<QueryWatch> ServiceItemRepository::watchAll(Rows onRows, Failure onError)
{
    return m_scope.appDatabase().watch<std::vector<Product>>(
        {ProductsTable::sqlName()},
        [](SqlConnection &c) {
            return c.select<ProductsTable>(QStringLiteral("active = 1 AND product_type = 'service'"), {},
                                           QStringLiteral("name"));
        },
        std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> ServiceItemRepository::watchFiltered(QString, Rows onRows, Failure onError)
{
    return watchAll(std::move(onRows), std::move(onError));
}
