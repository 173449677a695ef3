/*
 * Builds the lookup indexes on the worker, once per holder.
 */
#include "core/db/lookup_indexes.h"

#include "core/db/app_database.h"
#include "core/db/schema_migrator.h"
#include "core/utils/current_error.h"

#include <QDebug>

QCoro::Task<void> LookupIndexes::ensure(AppDatabase &database)
{
    if (m_ensured)
        co_return;
    // Set before the await, so a second call during the build returns at once instead of starting
    // another.
    m_ensured = true;
    try {
        auto ensuring = database.run([](SqlConnection &c) { SchemaMigrator(c).ensureLookupIndexes(); });
        co_await ensuring;
    } catch (...) {
        qWarning().noquote() << m_component + u": lookup indexes not made: "_qs + currentError();
    }
}
