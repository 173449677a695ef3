#pragma once

#include "features/fixed_assets/data/fixed_asset_model.h"
#include "shared/widgets/catalogue_list_screen.h"

#include <memory>
#include <optional>

class FixedAssetListModel;
class FixedAssetRepository;
class FixedAssetStatusFilter;
class FixedAssetSummarySection;
class QMenu;
class VIconButton;

// "Fixed Assets": the register's totals over its assets by name, searched by the kept text and
// narrowed by the kept status; a card opens the asset's figures, from where it is edited,
// disposed or deleted.
class FixedAssetsScreen : public CatalogueListScreen
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "fixed_assets";

    explicit FixedAssetsScreen(AppScope &scope, QWidget *parent = nullptr);
    ~FixedAssetsScreen() override;

    // The assets listed now, read a page at a time as the list is scrolled.
    FixedAssetListModel *model() const { return m_model; }
    FixedAssetSummarySection *summarySection() const { return m_summary; }
    VIconButton *filterButton() const { return m_filterButton; }
    // The status menu, its entry of the kept status checked.
    QMenu *filterMenu() const { return m_filterMenu; }
    void openFilterMenu();

    void showAddEditSheet(std::optional<FixedAssetModel> asset = std::nullopt);
    void showDetail(const FixedAssetModel &asset);

protected:
    std::unique_ptr<QueryWatch> watch(const QString &search) override;
    QWidget *buildRow(int index, QWidget *parent) override;

private:
    void markFilter();
    void followModel();
    void refreshCards(int first, int last);

    std::shared_ptr<FixedAssetRepository> m_repository;
    FixedAssetStatusFilter &m_filter;
    FixedAssetSummarySection *m_summary;
    VIconButton *m_filterButton;
    QMenu *m_filterMenu;
    std::unique_ptr<QueryWatch> m_summaryWatch;
    FixedAssetListModel *m_model;
};
