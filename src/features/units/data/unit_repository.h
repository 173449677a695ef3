#pragma once

#include "units_table.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// Units of measure, written locally with their queued changes.
class UnitRepository
{
public:
    explicit UnitRepository(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<QString> create(QString name, std::optional<QString> nameAr = {},
                                std::optional<QString> shortName = {});
    // Throws RecordNotFound, writing and queueing nothing, when the id has no row.
    QCoro::Task<void> update(QString id, QString name, std::optional<QString> nameAr, std::optional<QString> shortName);
    QCoro::Task<void> remove(QString id);
    // Active or not.
    QCoro::Task<std::optional<Unit>> getById(QString id);
    // The active units; with a search, those it finds.
    std::unique_ptr<QueryWatch> watchAll(std::optional<QString> search,
                                         std::function<void(const std::vector<Unit> &)> onRows,
                                         std::function<void(const QString &)> onError = {});

private:
    AppScope &m_scope;
};
