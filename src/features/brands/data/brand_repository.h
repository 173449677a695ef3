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

// Brands, written locally with their queued changes: each write and its change commit together.
class BrandRepository
{
public:
    explicit BrandRepository(AppScope &scope) : m_scope(scope) {}

    // Queues "/brand/store" with {"local_id", "name", "name_ar"}; returns the new local id.
    QCoro::Task<QString> create(QString name, std::optional<QString> nameAr = {});
    // Without an Arabic name the stored one stays, while the server is told null.
    // Throws RecordNotFound, writing and queueing nothing, when the id has no row.
    QCoro::Task<void> update(QString id, QString name, std::optional<QString> nameAr);
    // Hides the brand (its row stays until the server has the deletion) and queues
    // "/brand/delete" with its local id, sent or not. Throws RecordNotFound like update.
    QCoro::Task<void> remove(QString id);
    // The active brands by name; with a non-empty search, those whose name or Arabic name holds it.
    std::unique_ptr<QueryWatch> watchAll(std::optional<QString> search,
                                         std::function<void(const std::vector<Brand> &)> onRows,
                                         std::function<void(const QString &)> onError = {});

private:
    AppScope &m_scope;
};
