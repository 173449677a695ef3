/*
 * Pulls units through the shared document pull, and unit conversions through the entity pull with
 * an upsert of its own. The two meet in ctx.maps.units, which turns server unit ids into local
 * ones, so units should be pulled first for new units to be found by their conversions. units lets
 * failures through to its caller, while conversions turns a failed request into a log line and a
 * call to ctx.caughtFailure.
 */
#include "core/sync/pull/unit_pull.h"

#include "core/api/http_error.h"
#include "core/db/date_time.h"
#include "core/db/sql_connection.h"
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/pull_id_maps_loader.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/unit_names.h"

#include <QDebug>

namespace {

using json = nlohmann::ordered_json;
using namespace PullFields;

DocumentPull::Declaration unitsDeclaration()
{
    DocumentPull::Declaration d;
    d.entity = u"units"_qs;
    d.mapper = u"syncUnits"_qs;
    d.words = u"units"_qs;
    d.endpoint = u"/unit/list"_qs;
    d.listKey = "units";
    d.pageSize = 500;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.table = u"units"_qs;
    d.ownMap = &PullIdMaps::units;
    d.mirror = true;
    // created_at is evaluated once, when the declaration is built, so all units inserted in one
    // run share it.
    d.fields = {text("short_name", {"short_name", "unit_short_name"}), integer("version", {"version"}, qint64(1)),
                UnitNames::insertOnlyFixed("created_at", DateTime::now().toUnixSeconds())};
    d.adjust = [](SqlConnection &, const json &record, Row &row) {
        UnitNames::setNames(record, row, "unit_type");
        row.set("active", qint64(UnitNames::activeUnlessZero(record) ? 1 : 0));
        return true;
    };
    return d;
}

// A factor is read as a number or a numeric text, and taken as 1 when the record gives none; a
// factor that is there but no number leaves the conversion out rather than store a wrong one.
std::optional<double> factorOf(const json &record)
{
    // Absent or null gives 1.0, "2.5" gives 2.5 and "abc" gives no value, on which the caller
    // skips the record.
    const auto it = record.find("conversion_factor");
    if (it == record.end() || it->is_null())
        return 1.0;
    return PullReaders::real(record, "conversion_factor");
}

bool upsertConversion(SqlConnection &c, const json &record, const QHash<QString, QString> &units)
{
    const std::optional<QString> serverId = PullReaders::idText(record);
    if (!serverId)
        return false;
    const std::optional<QString> fromServer = referenceId(record, "from_unit_id");
    const std::optional<QString> toServer = referenceId(record, "to_unit_id");
    // constEnd stands for both a reference the record lacks and a unit not held here, so one test
    // below covers the two. Both iterators point into units, which must not change while they are
    // in use.
    const auto from = fromServer ? units.constFind(*fromServer) : units.constEnd();
    const auto to = toServer ? units.constFind(*toServer) : units.constEnd();
    if (from == units.constEnd() || to == units.constEnd())
        return false;
    const std::optional<double> factor = factorOf(record);
    if (!factor) {
        qWarning().noquote() << u"DataSync: unit conversion "_qs + *serverId +
                                    u" skipped: its conversion_factor is not a number"_qs;
        return false;
    }
    // Rows stored twice under one server id are not a reason to stop: the first is kept current.
    const SqlRows stored =
        c.select(u"SELECT id FROM unit_conversions WHERE server_id = ? ORDER BY id LIMIT 1"_qs, {*serverId});
    // Both branches set synced to 1, as the values come from the server. The update goes by the
    // local id found above, so with two rows under one server id just the one with the lowest id
    // changes.
    if (stored.empty())
        c.execute(u"INSERT INTO unit_conversions (server_id, from_unit_id, to_unit_id, conversion_factor, synced) "
                  "VALUES (?, ?, ?, ?, 1)"_qs,
                  {*serverId, *from, *to, *factor});
    else
        c.execute(u"UPDATE unit_conversions SET from_unit_id = ?, to_unit_id = ?, conversion_factor = ?, synced = 1 "
                  "WHERE id = ?"_qs,
                  {*from, *to, *factor, stored.front().at(0)});
    return true;
}

} // namespace

QCoro::Task<void> UnitPull::units(PullContext &ctx, PullCursor::Clock clock)
{
    const DocumentPull::Declaration d = unitsDeclaration();
    QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, d, std::move(clock));
    co_await pulling;
}

QCoro::Task<void> UnitPull::conversions(PullContext &ctx)
{
    std::optional<QString> failed;
    try {
        // Normally filled by the unit pull just before; a conversion pull of its own reads the table.
        QCoro::Task<void> filling = PullIdMapsLoader::fillIfEmpty(ctx.db, u"units"_qs, ctx.maps.units);
        // Must finish before the upsert lambda below copies the map; a copy taken earlier could be
        // empty when conversions are pulled on their own, and each record would then be left out.
        co_await filling;

        EntityPull::Declaration entity;
        entity.entity = u"unit_conversions"_qs;
        entity.endpoint = u"/unit/conversions"_qs;
        entity.listKey = "conversions";
        entity.paging = EntityPull::Paging::whole;
        entity.cursor = EntityPull::Cursor::none;
        entity.table = u"unit_conversions"_qs;
        entity.upsert = [units = ctx.maps.units](SqlConnection &c, const json &record, StagedIdMap &) {
            return upsertConversion(c, record, units);
        };
        entity.write.changedTables = {u"unit_conversions"_qs};
        // A record whose write fails is named in the log by its server id, or as "without id" when
        // it has none.
        entity.write.savepointPerRecord = [](const json &record, const QString &error) {
            qWarning().noquote() << u"DataSync: unit conversion "_qs +
                                        PullReaders::idText(record).value_or(u"without id"_qs) +
                                        u" was not written: "_qs + error;
        };
        QCoro::Task<EntityPull::Outcome> pulling = EntityPull::run(ctx, entity);
        const EntityPull::Outcome outcome = co_await pulling;
        qInfo().noquote() << u"DataSync: synced "_qs + QString::number(outcome.received) + u" unit conversions"_qs;
        co_return;
    } catch (const HttpError &error) {
        failed = QString::fromUtf8(error.what());
    }
    // Reached only after an HttpError, since the try block ends in co_return; failed is therefore
    // set. Other exceptions leave the coroutine.
    qWarning().noquote() << u"DataSync: unit conversions sync failed: "_qs + *failed;
    if (ctx.caughtFailure)
        ctx.caughtFailure(*failed);
}
