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

    QCoro::Task<QString> create(ServiceItemFields fields);
    // Throws RecordNotFound, writing and queueing nothing, when the id has no row.
    QCoro::Task<void> update(QString id, ServiceItemFields fields);
    QCoro::Task<void> remove(QString id);
    // Active or not.
    QCoro::Task<std::optional<Product>> getById(QString id);

    using Rows = std::function<void(const std::vector<Product> &)>;
    using Failure = std::function<void(const QString &)>;
    std::unique_ptr<QueryWatch> watchAll(Rows onRows, Failure onError = {});
    std::unique_ptr<QueryWatch> watchFiltered(QString search, Rows onRows, Failure onError = {});

private:
    AppScope &m_scope;
};
