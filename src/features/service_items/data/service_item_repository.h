#pragma once

#include "products_table.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// The values of a service item, new or edited.
struct ServiceItemFields
{
    QString code;
    std::optional<QString> description;
    QString name;
    std::optional<QString> nameAr;
    double discount = 0;
    double sellingPrice = 0;
    double tax = 0;
};

// Services the shop sells: products of type "service", written locally with their queued changes.
class ServiceItemRepository
{
public:
    explicit ServiceItemRepository(AppScope &scope) : m_scope(scope) {}

    // A products row of type "service" (discount type "percent", nothing bought, no stock, no
    // category) and its queued "/product/store"; the description goes only to the server.
    QCoro::Task<QString> create(ServiceItemFields fields);
    // Queues "/product/update" under the item's server id, or its local id while it has none.
    // Throws RecordNotFound, writing and queueing nothing, when the id has no service item.
    QCoro::Task<void> update(QString id, ServiceItemFields fields);
    // Hides the item and queues "/product/delete", also while its creation is still unsent, so
    // the server does not keep it. Throws RecordNotFound like update.
    QCoro::Task<void> remove(QString id);
    // Active or not; none for another kind of product.
    QCoro::Task<std::optional<Product>> getById(QString id);

    using Rows = std::function<void(const std::vector<Product> &)>;
    using Failure = std::function<void(const QString &)>;
    // The active service items, newest first; filtered: those whose name, Arabic name or code
    // holds the search as typed.
    std::unique_ptr<QueryWatch> watchAll(Rows onRows, Failure onError = {});
    std::unique_ptr<QueryWatch> watchFiltered(QString search, Rows onRows, Failure onError = {});

private:
    AppScope &m_scope;
};
