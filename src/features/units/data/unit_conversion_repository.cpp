#include "features/units/data/unit_conversion_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"

#include <stdexcept>

// A first form for the screens to build on.

QCoro::Task<void> UnitConversionRepository::create(QString, QString, double)
{
    throw std::logic_error("UnitConversionRepository::create is not built yet");
    co_return;
}

QCoro::Task<void> UnitConversionRepository::remove(qint64)
{
    throw std::logic_error("UnitConversionRepository::remove is not built yet");
    co_return;
}

std::unique_ptr<QueryWatch>
UnitConversionRepository::watchAll(std::function<void(const std::vector<UnitConversion> &)> onRows,
                                   std::function<void(const QString &)> onError)
{
    return m_scope.appDatabase().watch<std::vector<UnitConversion>>(
        {UnitConversionsTable::sqlName()}, [](SqlConnection &c) { return c.select<UnitConversionsTable>(); },
        std::move(onRows), std::move(onError));
}

QCoro::Task<std::vector<UnitConversion>> UnitConversionRepository::getForUnit(QString unitId)
{
    auto rows = m_scope.appDatabase().run([unitId](SqlConnection &c) {
        return c.select<UnitConversionsTable>(QStringLiteral("from_unit_id = ? OR to_unit_id = ?"), {unitId, unitId});
    });
    co_return co_await rows;
}
