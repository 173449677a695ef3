#pragma once

#include "core/db/date_time.h"
#include "core/db/paged_select.h"
#include "features/fixed_assets/data/fixed_asset_model.h"
#include "features/fixed_assets/data/fixed_asset_summary.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppDatabase;
class AppScope;
class QueryWatch;
class SqlConnection;
class SyncQueueDao;

// What the user enters for a new asset.
struct FixedAssetDraft
{
    QString name;
    std::optional<QString> nameAr;
    DateTime purchaseDate;
    double purchasePrice = 0;
    double salvageValue = 0;
    qint64 usefulLifeMonths = 60;
    DepreciationMethod method = DepreciationMethod::straightLine;
    std::optional<QString> location;
    std::optional<QString> notes;
};

// An edit of an asset: a text or method left out keeps the stored one.
struct FixedAssetEdit
{
    QString id;
    QString name;
    std::optional<QString> nameAr;
    double salvageValue = 0;
    qint64 usefulLifeMonths = 60;
    std::optional<DepreciationMethod> method;
    std::optional<QString> location;
    std::optional<QString> notes;
};

// The fixed asset register (a scope service): each write commits with its queued change, and
// an asset's depreciation is worked out once, when it is entered; later figures come from the
// server's pull. Deleting an asset is local only: the server is not told.
class FixedAssetRepository
{
public:
    static constexpr bool dependsOnSignIn = true;
    static constexpr const char *entityType = "fixed_asset";

    explicit FixedAssetRepository(AppScope &scope);
    FixedAssetRepository(AppDatabase &db, SyncQueueDao &queue, std::function<DateTime()> clock = &DateTime::now);

    void setClock(std::function<DateTime()> now) { m_now = std::move(now); }
    DateTime now() const { return m_now(); }

    // Returns the new id. Throws std::invalid_argument, writing nothing, for a salvage value
    // above the price or a figure that is not a number.
    QCoro::Task<QString> create(FixedAssetDraft draft);
    // Throws RecordNotFound ("Asset not found"), writing and queueing nothing, for an id
    // without a row.
    QCoro::Task<void> update(FixedAssetEdit edit);
    QCoro::Task<void> disposeAsset(QString id);
    QCoro::Task<void> remove(QString id);

    // The assets by name; a status keeps those in it, a non-empty search those whose name,
    // Arabic name, code or location holds it (LIKE between two "%", so "%" and "_" typed act
    // as wildcards). The select is what the paged list reads too.
    static PagedSelect listSelect(const QString &search, std::optional<AssetStatus> status);
    static std::vector<FixedAssetModel> list(SqlConnection &c, const QString &search,
                                             std::optional<AssetStatus> status);
    static FixedAssetSummary summary(SqlConnection &c);

    std::unique_ptr<QueryWatch> watchSummary(std::function<void(const FixedAssetSummary &)> onSummary,
                                             std::function<void(const QString &)> onError = {});

private:
    AppDatabase &m_db;
    SyncQueueDao &m_queue;
    std::function<DateTime()> m_now;
};
