#include "features/units/data/unit_conversion_repository.h"

#include "core/api/endpoints.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/bounded_json.h"
#include "sync_queue_table.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <optional>

using json = nlohmann::ordered_json;

namespace {

const QString kConversionEntity = QStringLiteral("unit_conversion");
const QString kTable = QStringLiteral("unit_conversions");

QString createEntityId(const QString &fromUnitId, const QString &toUnitId)
{
    return fromUnitId + u"-"_qs + toUnitId;
}

// The factor a queued creation carries, when its payload still reads.
std::optional<double> queuedFactor(const SyncQueueData &row)
{
    const auto payload = parseBoundedJson(row.payload.toStdString());
    if (!payload || !payload->is_object())
        return std::nullopt;
    const auto it = payload->find("conversion_factor");
    if (it == payload->end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// The queued creation of a conversion the server never named. Its entity id names only the two
// units, so among creations of the same pair the one carrying this conversion's factor is it
// (one whose payload no longer reads may be it too); one not on its way is taken before one
// that is, as either stands for an equal conversion.
std::optional<SyncQueueData> unsentCreation(SqlConnection &c, const QString &fromUnitId, const QString &toUnitId,
                                            double factor)
{
    const std::vector<SyncQueueData> creations = c.select<SyncQueueTable>(
        QStringLiteral("entity_type = ? AND operation = ? AND entity_id = ? AND status != ?"),
        {kConversionEntity, QStringLiteral("create"), createEntityId(fromUnitId, toUnitId), SyncQueueDao::completed},
        QStringLiteral("id"));
    std::optional<SyncQueueData> best;
    int bestRank = 0;
    for (const SyncQueueData &row : creations) {
        const std::optional<double> carried = queuedFactor(row);
        if (carried && *carried != factor)
            continue; // another conversion of the same pair
        const int rank = (carried ? 0 : 2) + (row.status == SyncQueueDao::inProgress ? 1 : 0);
        if (!best || rank < bestRank) {
            best = row;
            bestRank = rank;
        }
    }
    return best;
}

} // namespace

QCoro::Task<void> UnitConversionRepository::create(QString fromUnitId, QString toUnitId, double factor)
{
    const UnitConversionsCompanion row = UnitConversionsCompanion::insert(fromUnitId, toUnitId, factor);
    json body = json::object();
    body["from_unit_id"] = fromUnitId.toStdString();
    body["to_unit_id"] = toUnitId.toStdString();
    body["conversion_factor"] = factor;
    const QString payload = QString::fromStdString(body.dump());
    const QString entityId = createEntityId(fromUnitId, toUnitId);
    auto written =
        m_scope.syncQueueDao().transaction([row, entityId, payload](SqlConnection &c, SyncQueueDao::Writer &queue) {
            c.insert(row);
            queue.enqueue(QueuedChange(QStringLiteral("/unit/conversions/store"), entityId, kConversionEntity,
                                       QStringLiteral("POST"), QStringLiteral("create"), payload));
        });
    co_await written;
}

QCoro::Task<void> UnitConversionRepository::remove(qint64 id)
{
    // Every other stored time is in seconds; this one is read in milliseconds by the push.
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    auto written = m_scope.syncQueueDao().transaction([id, nowMs](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const auto row = c.selectFirst(QStringLiteral("SELECT server_id, from_unit_id, to_unit_id, conversion_factor, "
                                                      "pending_deletion FROM unit_conversions WHERE id = ?"),
                                       {id});
        if (!row)
            return;
        if (isNull(row->value(u"server_id"))) {
            // Never received by the server: the row goes, and so does its creation, or the
            // server would be sent a conversion nobody has any more.
            const auto creation = unsentCreation(c, row->text(u"from_unit_id"), row->text(u"to_unit_id"),
                                                 row->real(u"conversion_factor"));
            if (creation && creation->status == SyncQueueDao::inProgress)
                throw UnitConversionInFlightException();
            if (creation)
                c.deleteWhere<SyncQueueTable>(QStringLiteral("id = ?"), {creation->id});
            c.deleteWhere<UnitConversionsTable>(QStringLiteral("id = ?"), {id});
            return;
        }
        // Already waiting for the server: its deletion is queued once.
        if (row->integer(u"pending_deletion") == 1)
            return;
        const QString serverId = row->text(u"server_id");
        // Checked before anything is written: an id that cannot stand in a path refuses the
        // deletion rather than steer where it is sent.
        const QString endpoint = u"/unit/conversions/delete/"_qs + Endpoints::serverPathId(serverId);
        c.execute(QStringLiteral("UPDATE unit_conversions SET pending_deletion = 1, deletion_enqueued_at = ? "
                                 "WHERE id = ?"),
                  {nowMs, id});
        // The raw update is invisible to the watched queries otherwise.
        c.markTablesChanged({kTable});
        json body = json::object();
        body["id"] = serverId.toStdString();
        queue.enqueue(QueuedChange(endpoint, QString::number(id), kConversionEntity, QStringLiteral("DELETE"),
                                   QStringLiteral("delete"), QString::fromStdString(body.dump())));
    });
    co_await written;
}

std::unique_ptr<QueryWatch>
UnitConversionRepository::watchAll(std::function<void(const std::vector<UnitConversion> &)> onRows,
                                   std::function<void(const QString &)> onError)
{
    return m_scope.appDatabase().watch<std::vector<UnitConversion>>(
        {kTable},
        [](SqlConnection &c) {
            std::vector<UnitConversion> conversions;
            c.forEachRow(QStringLiteral("SELECT * FROM unit_conversions WHERE pending_deletion = 0 OR "
                                        "pending_deletion IS NULL ORDER BY from_unit_id"),
                         {}, [&](const SqlRow &row) { conversions.push_back(UnitConversionsTable::map(row)); });
            return conversions;
        },
        std::move(onRows), std::move(onError));
}

QCoro::Task<std::vector<UnitConversion>> UnitConversionRepository::getForUnit(QString unitId)
{
    auto rows = m_scope.appDatabase().run([unitId](SqlConnection &c) {
        return c.select<UnitConversionsTable>(QStringLiteral("from_unit_id = ? OR to_unit_id = ?"), {unitId, unitId});
    });
    co_return co_await rows;
}
