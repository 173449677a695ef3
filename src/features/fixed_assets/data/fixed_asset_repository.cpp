/*
 * Writes assets to the local table and reads them back for the list and the totals. Creating,
 * editing and disposing each run one transaction on the sync queue, which changes the row and
 * enqueues the matching server request together. An edit or disposal first checks that the row
 * exists, then updates it, then reads it again to build the request, and that order matters.
 * Reading goes through static functions that take a connection, so watches and list models can run
 * them on whichever connection they are handed.
 */
#include "features/fixed_assets/data/fixed_asset_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/record_not_found.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/json_text.h"
#include "features/fixed_assets/data/fixed_asset_depreciation.h"
#include "fixed_assets_table.h"

#include <QDateTime>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace {
using json = nlohmann::ordered_json;

// Names the record in the RecordNotFound error; the sync queue uses the separate entityType.
const QString kAssetKind = QStringLiteral("Asset");

QString queuedKind()
{
    return QString::fromLatin1(FixedAssetRepository::entityType);
}

// The local calendar day of the purchase, as the server files it.
QString purchaseDay(const DateTime &date)
{
    // QDateTime counts in the machine's local zone here, so a purchase at 22:30 UTC is filed under
    // the next day in a zone three hours ahead.
    return QDateTime::fromMSecsSinceEpoch(date.toMSecs()).date().toString(Qt::ISODate);
}

FixedAsset requireRow(SqlConnection &c, const QString &id)
{
    // Runs on the caller's connection, so inside a transaction it sees the changes that
    // transaction has already made.
    std::optional<FixedAsset> row = c.selectSingle<FixedAssetsTable>(u"id = ?"_qs, {id});
    if (!row)
        throw RecordNotFound(kAssetKind, id);
    return std::move(*row);
}

// The record's own id as the server files it: its server id once it has one, else the local id,
// always as text.
json ownId(const FixedAsset &row)
{
    // An empty server id counts as none, so the server is not sent a blank id.
    return jsonString(row.serverId && !row.serverId->isEmpty() ? *row.serverId : row.id);
}

// What an edit tells the server, read back from the row it wrote, so values the edit left out
// go as they are stored rather than as nothing.
json updatePayload(const FixedAsset &row)
{
    // The purchase date and price are absent because FixedAssetEdit cannot change them.
    return json{{"id", ownId(row)},
                {"local_id", jsonString(row.id)},
                {"name", jsonString(row.name)},
                {"name_ar", textOrNull(row.nameAr)},
                {"asset_code", nullptr},
                {"category", nullptr},
                {"salvage_value", row.salvageValue},
                {"useful_life_months", row.usefulLifeMonths},
                {"depreciation_method", jsonString(row.depreciationMethod)},
                {"location", textOrNull(row.location)},
                {"notes", textOrNull(row.notes)}};
}

void requireNumber(double value, const char *what)
{
    // Infinity is refused as well as NaN, since JSON has no way to write either.
    if (!std::isfinite(value))
        throw std::invalid_argument(std::string("The ") + what + " is not a number");
}
} // namespace

// Leaves the clock at its default, DateTime::now; the other constructor lets the caller supply
// one.
FixedAssetRepository::FixedAssetRepository(AppScope &scope)
    : FixedAssetRepository(scope.appDatabase(), scope.syncQueueDao())
{
}

FixedAssetRepository::FixedAssetRepository(AppDatabase &db, SyncQueueDao &queue, std::function<DateTime()> clock)
    : m_db(db), m_queue(queue), m_now(std::move(clock))
{
}

QCoro::Task<QString> FixedAssetRepository::create(FixedAssetDraft draft)
{
    // These checks come before the comparison below because any ordering test against NaN is
    // false, so a NaN would slip past it.
    requireNumber(draft.purchasePrice, "purchase price");
    requireNumber(draft.salvageValue, "salvage value");
    // Nothing could be written off such an asset, and its figures would contradict each other.
    if (draft.salvageValue > draft.purchasePrice)
        throw std::invalid_argument("The salvage value exceeds the purchase price");
    // The id is made locally, so the asset can be used and queued before the server has answered.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Read once, so the depreciation and both timestamps refer to the same instant.
    const DateTime now = m_now();
    const FixedAssetDepreciation depreciation =
        FixedAssetDepreciation::toDate(draft.purchaseDate, draft.purchasePrice, draft.salvageValue,
                                       draft.usefulLifeMonths, draft.method, now);

    FixedAssetsCompanion row =
        FixedAssetsCompanion::insert(id, draft.name, draft.purchaseDate, draft.purchasePrice, depreciation.currentValue);
    row.nameAr = draft.nameAr;
    // The draft carries neither a code nor a category, so both are set to null here, as they are
    // in the payload.
    row.assetCode = std::optional<QString>();
    row.category = std::optional<QString>();
    row.salvageValue = draft.salvageValue;
    row.usefulLifeMonths = draft.usefulLifeMonths;
    row.depreciationMethod = FixedAssetModel::storedMethod(draft.method);
    row.accumulatedDepreciation = depreciation.accumulatedDepreciation;
    row.status = FixedAssetModel::storedStatus(depreciation.status);
    row.location = draft.location;
    row.notes = draft.notes;
    row.createdAt = now;
    row.updatedAt = now;

    // Unlike an edit's payload, this one has no "id", only "local_id": a new asset has no server
    // id yet. The depreciation figures worked out above stay in the local row and are not sent.
    const json payload{{"local_id", jsonString(id)},
                       {"name", jsonString(draft.name)},
                       {"name_ar", textOrNull(draft.nameAr)},
                       {"asset_code", nullptr},
                       {"category", nullptr},
                       {"purchase_date", jsonString(purchaseDay(draft.purchaseDate))},
                       {"purchase_price", draft.purchasePrice},
                       {"salvage_value", draft.salvageValue},
                       {"useful_life_months", draft.usefulLifeMonths},
                       {"depreciation_method", jsonString(FixedAssetModel::storedMethod(draft.method))},
                       {"location", textOrNull(draft.location)},
                       {"notes", textOrNull(draft.notes)}};
    // The row, id and finished JSON are copied into the callback, so it does not depend on this
    // function's locals. The insert and the queue entry share one transaction, so neither is kept
    // without the other.
    auto written = m_queue.transaction(
        [row, id, body = compactJson(payload)](SqlConnection &c, SyncQueueDao::Writer &queue) {
            c.insert(row);
            queue.enqueue({u"/asset/store"_qs, id, queuedKind(), u"POST"_qs, u"create"_qs, body});
        });
    co_await written;
    co_return id;
}

QCoro::Task<void> FixedAssetRepository::update(FixedAssetEdit edit)
{
    requireNumber(edit.salvageValue, "salvage value");
    FixedAssetsCompanion changes;
    changes.name = edit.name;
    changes.salvageValue = edit.salvageValue;
    changes.usefulLifeMonths = edit.usefulLifeMonths;
    // Marks the row as holding a change the server has not confirmed; disposeAsset does the same.
    changes.synced = false;
    changes.updatedAt = m_now();
    // An absent optional leaves its column out of the update. A text that is present but empty is
    // still written, which is how a note can be blanked.
    if (edit.nameAr)
        changes.nameAr = edit.nameAr;
    if (edit.method)
        changes.depreciationMethod = FixedAssetModel::storedMethod(*edit.method);
    if (edit.location)
        changes.location = edit.location;
    if (edit.notes)
        changes.notes = edit.notes;
    auto written =
        m_queue.transaction([id = edit.id, changes](SqlConnection &c, SyncQueueDao::Writer &queue) {
            // An UPDATE that matches no row is not an error in SQL, so the missing id has to be
            // caught here, before anything is written or queued.
            requireRow(c, id);
            c.update(changes, u"id = ?"_qs, {id});
            // Has to follow the update: the payload then carries the new values along with the
            // stored ones the edit left out.
            const FixedAsset stored = requireRow(c, id);
            queue.enqueue({u"/asset/update"_qs, id, queuedKind(), u"POST"_qs, u"update"_qs,
                           compactJson(updatePayload(stored))});
        });
    co_await written;
}

QCoro::Task<void> FixedAssetRepository::disposeAsset(QString id)
{
    FixedAssetsCompanion changes;
    // Only the status changes. The price and the amount written off stay in the row, and
    // FixedAssetSummary leaves them out of its totals because of this status.
    changes.status = FixedAssetModel::storedStatus(AssetStatus::disposed);
    changes.synced = false;
    changes.updatedAt = m_now();
    auto written = m_queue.transaction([id, changes](SqlConnection &c, SyncQueueDao::Writer &queue) {
        requireRow(c, id);
        c.update(changes, u"id = ?"_qs, {id});
        // Read for the server id, which the caller does not pass and ownId needs.
        const FixedAsset stored = requireRow(c, id);
        queue.enqueue({u"/asset/dispose"_qs, id, queuedKind(), u"POST"_qs, u"dispose"_qs,
                       compactJson(json{{"id", ownId(stored)}, {"local_id", jsonString(id)}})});
    });
    co_await written;
}

QCoro::Task<void> FixedAssetRepository::remove(QString id)
{
    // Goes straight to the database, not through the sync queue, so no request is enqueued.
    auto removed = m_db.deleteWhere(FixedAssetsTable{}, u"id = ?"_qs, {id});
    co_await removed;
}

PagedSelect FixedAssetRepository::listSelect(const QString &search, std::optional<AssetStatus> status)
{
    PagedSelect select{FixedAssetsTable::sqlName(), {}, {}, u"name"_qs, u"id"_qs};
    QStringList conditions;
    if (status) {
        // This has to stay ahead of the search condition: its bare "?" takes the first parameter
        // number.
        conditions << u"status = ?"_qs;
        select.args.push_back(FixedAssetModel::storedStatus(*status));
    }
    if (!search.isEmpty()) {
        // The four LIKE tests share one bound value through a numbered parameter. With a status
        // set, args already holds one entry, so n is 2 and each test reads "?2"; without one it is
        // "?1".
        const QString n = QString::number(select.args.size() + 1);
        conditions << u"(name LIKE ?"_qs + n + u" OR name_ar LIKE ?"_qs + n + u" OR asset_code LIKE ?"_qs + n +
                          u" OR location LIKE ?"_qs + n + u")"_qs;
        select.args.push_back(u'%' + search + u'%');
    }
    // With neither a status nor a search this is empty text, so code that builds its own SQL must
    // check before writing WHERE.
    select.where = conditions.join(u" AND "_qs);
    return select;
}

std::vector<FixedAssetModel> FixedAssetRepository::list(SqlConnection &c, const QString &search,
                                                        std::optional<AssetStatus> status)
{
    const PagedSelect select = listSelect(search, status);
    std::vector<FixedAssetModel> assets;
    for (const FixedAsset &row : c.select<FixedAssetsTable>(select.where, select.args, select.ordering()))
        assets.push_back(FixedAssetModel::fromDbRow(row));
    return assets;
}

FixedAssetSummary FixedAssetRepository::summary(SqlConnection &c)
{
    std::vector<FixedAssetModel> assets;
    // The condition "1" is true for every row, so disposed assets are read as well and still reach
    // the total count.
    for (const FixedAsset &row : c.select<FixedAssetsTable>(u"1"_qs, {}, u"rowid"_qs))
        assets.push_back(FixedAssetModel::fromDbRow(row));
    return FixedAssetSummary::of(assets);
}

std::unique_ptr<QueryWatch> FixedAssetRepository::watchSummary(std::function<void(const FixedAssetSummary &)> onSummary,
                                                               std::function<void(const QString &)> onError)
{
    // Names the asset table as the one to follow and recomputes the whole summary on each read.
    // The caller owns the returned watch.
    return m_db.watch<FixedAssetSummary>({FixedAssetsTable::sqlName()}, [](SqlConnection &c) { return summary(c); },
                                         std::move(onSummary), std::move(onError));
}
