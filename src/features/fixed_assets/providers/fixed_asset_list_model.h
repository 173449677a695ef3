#pragma once

#include "core/db/paged_list_model.h"
#include "features/fixed_assets/data/fixed_asset_model.h"

#include <QString>

#include <optional>

class AppDatabase;

// The assets a search and a status let through, by name, read a page at a time and followed
// live: a write to the register reads the held pages again, the rows shown staying until their
// new values arrive. Nothing is read until the first setQuery. A read that fails puts the model
// in the error status with no rows, until reload() or a new query reads again.
class FixedAssetListModel : public PagedListModel<FixedAssetModel>
{
    Q_OBJECT

public:
    explicit FixedAssetListModel(AppDatabase &db, QObject *parent = nullptr);
    ~FixedAssetListModel() override;

    void setQuery(QString search, std::optional<AssetStatus> status);

    // Display: the name.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The row's asset, or null while its page is being read (the read is then asked for).
    const FixedAssetModel *assetAt(int row) const { return rowAt(row); }

private:
    Query query() const override;

    QString m_search;
    std::optional<AssetStatus> m_status;
};
