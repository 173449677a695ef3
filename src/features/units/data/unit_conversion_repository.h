#pragma once

#include "unit_conversions_table.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class AppScope;
class QueryWatch;

// Conversions between units, written locally with their queued changes.
class UnitConversionRepository
{
public:
    explicit UnitConversionRepository(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<void> create(QString fromUnitId, QString toUnitId, double factor);
    QCoro::Task<void> remove(qint64 id);
    std::unique_ptr<QueryWatch> watchAll(std::function<void(const std::vector<UnitConversion> &)> onRows,
                                         std::function<void(const QString &)> onError = {});
    // Those whose from-unit or to-unit is the unit, those awaiting deletion among them.
    QCoro::Task<std::vector<UnitConversion>> getForUnit(QString unitId);

private:
    AppScope &m_scope;
};
