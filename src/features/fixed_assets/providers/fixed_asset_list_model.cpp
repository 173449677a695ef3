/*
 * Supplies the asset list with rows a page at a time, using the same filter the repository builds
 * for its unpaged list. A new search or status is stored first and then requeried, and query()
 * hands the base class the functions that do the reading.
 */
#include "features/fixed_assets/providers/fixed_asset_list_model.h"

#include "core/db/sql_connection.h"
#include "features/fixed_assets/data/fixed_asset_repository.h"
#include "fixed_assets_table.h"

FixedAssetListModel::FixedAssetListModel(AppDatabase &db, QObject *parent) : PagedListModel(db, parent) {}

FixedAssetListModel::~FixedAssetListModel() = default;

void FixedAssetListModel::setQuery(QString search, std::optional<AssetStatus> status)
{
    // Both fields are set before requery(), so query() never pairs a new search with an old
    // status.
    m_search = std::move(search);
    m_status = status;
    requery();
}

FixedAssetListModel::Query FixedAssetListModel::query() const
{
    // The select is built now and captured by value, so the reading functions never touch the
    // model's own fields.
    return {{FixedAssetsTable::sqlName()},
            [select = FixedAssetRepository::listSelect(m_search, m_status)](SqlConnection &) { return select; },
            [](SqlConnection &c, const PagedSelect &select, int page) {
                std::vector<FixedAssetModel> assets;
                for (const FixedAsset &row :
                     c.select<FixedAssetsTable>(select.where, select.args, select.pageClause(page, pageSize)))
                    assets.push_back(FixedAssetModel::fromDbRow(row));
                return assets;
            },
            {},
            [](SqlConnection &c, const PagedSelect &select, int *count) {
                // The window count sees every matching row before the LIMIT keeps the page.
                std::vector<FixedAssetModel> assets;
                *count = 0;
                // Fetches the first page and the total in one statement.
                const SqlRows rows =
                    c.select(u"SELECT *, COUNT(*) OVER () AS matched_rows FROM "_qs + select.table +
                                 (select.where.isEmpty() ? QString() : u" WHERE "_qs + select.where) + u" ORDER BY "_qs +
                                 select.pageClause(0, pageSize),
                             select.args);
                // Each row repeats the same total. With no match there are no rows, and the count
                // stays at the 0 set above.
                for (const SqlRow &row : rows) {
                    *count = int(row.integer(u"matched_rows"));
                    assets.push_back(FixedAssetModel::fromDbRow(FixedAssetsTable::map(row)));
                }
                return assets;
            }};
}

QVariant FixedAssetListModel::data(const QModelIndex &index, int role) const
{
    const FixedAssetModel *asset = index.isValid() ? assetAt(index.row()) : nullptr;
    // Also covers a row whose page has not arrived yet.
    if (!asset)
        return {};
    return role == Qt::DisplayRole ? QVariant(asset->name) : QVariant();
}
