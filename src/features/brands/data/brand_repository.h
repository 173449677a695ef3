#pragma once

#include "brands_table.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// Brands, written locally with their queued changes.
class BrandRepository
{
public:
    explicit BrandRepository(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<QString> create(QString name, std::optional<QString> nameAr = {});
    // Throws RecordNotFound, writing and queueing nothing, when the id has no row.
    QCoro::Task<void> update(QString id, QString name, std::optional<QString> nameAr);
    QCoro::Task<void> remove(QString id);
    // The active brands; with a search, those it finds.
    std::unique_ptr<QueryWatch> watchAll(std::optional<QString> search,
                                         std::function<void(const std::vector<Brand> &)> onRows,
                                         std::function<void(const QString &)> onError = {});

private:
    AppScope &m_scope;
};
