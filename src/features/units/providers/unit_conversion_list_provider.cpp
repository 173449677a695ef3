/*
 * Holds the latest state of the conversion list and emits changed each time it is replaced. Rows
 * or an error from the repository's watch become a whole new state, and refresh returns to loading
 * before it starts another watch.
 */
#include "features/units/providers/unit_conversion_list_provider.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/units/data/unit_conversion_repository.h"

UnitConversionListProvider::UnitConversionListProvider(AppScope &scope, QObject *parent)
    : QObject(parent), m_scope(scope)
{
    start();
}

UnitConversionListProvider::~UnitConversionListProvider() = default;

void UnitConversionListProvider::refresh()
{
    m_state = State{};
    emit changed();
    start();
}

void UnitConversionListProvider::start()
{
    // The old watch is ended before its successor is made, so the two never overlap.
    m_watch.reset();
    m_watch = m_scope.service<UnitConversionRepository>().watchAll(
        [this](const std::vector<UnitConversion> &conversions) {
            m_state = State{false, std::nullopt, conversions};
            emit changed();
        },
        [this](const QString &error) {
            m_state = State{false, error, {}};
            emit changed();
        });
}
