#pragma once

#include "unit_conversions_table.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class AppScope;
class QueryWatch;

// Thrown by UnitConversionRepository::remove for a conversion the server has not named yet whose
// creation is on its way to it right now: removing it then would leave the server's copy behind.
class UnitConversionInFlightException : public std::runtime_error
{
public:
    UnitConversionInFlightException()
        : std::runtime_error("This unit conversion is being sent to the server; try again in a moment.")
    {
    }
};

// Conversions between units, written locally with their queued changes.
class UnitConversionRepository
{
public:
    explicit UnitConversionRepository(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<void> create(QString fromUnitId, QString toUnitId, double factor);
    // A conversion the server knows waits for its deletion to reach it (pending_deletion); one it
    // never received goes at once, with its creation still waiting in the queue. A creation on
    // its way throws UnitConversionInFlightException and changes nothing. No row: nothing.
    QCoro::Task<void> remove(qint64 id);
    // Those not awaiting deletion, by from-unit.
    std::unique_ptr<QueryWatch> watchAll(std::function<void(const std::vector<UnitConversion> &)> onRows,
                                         std::function<void(const QString &)> onError = {});
    // Those whose from-unit or to-unit is the unit, those awaiting deletion among them.
    QCoro::Task<std::vector<UnitConversion>> getForUnit(QString unitId);

private:
    AppScope &m_scope;
};
