#pragma once

#include "features/fixed_assets/data/fixed_asset_model.h"
#include "shared/widgets/catalogue_list_screen.h"

#include <memory>
#include <optional>

class FixedAssetCardDelegate;
class FixedAssetListModel;
class FixedAssetRepository;
class FixedAssetStatusFilter;
class FixedAssetSummarySection;
class QListView;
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
    // The cards, painted one per asset of the model.
    QListView *listView() const { return m_list; }
    FixedAssetCardDelegate *cardDelegate() const { return m_cards; }
    FixedAssetSummarySection *summarySection() const { return m_summary; }
    VIconButton *filterButton() const { return m_filterButton; }
    // The status menu, its entry of the kept status checked.
    QMenu *filterMenu() const { return m_filterMenu; }
    void openFilterMenu();

    void showAddEditSheet(std::optional<FixedAssetModel> asset = std::nullopt);
    void showDetail(const FixedAssetModel &asset);

protected:
    std::unique_ptr<QueryWatch> watch(const QString &search) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markFilter();
    void followModel();
    void relayout();

    std::shared_ptr<FixedAssetRepository> m_repository;
    FixedAssetStatusFilter &m_filter;
    FixedAssetSummarySection *m_summary;
    VIconButton *m_filterButton;
    QMenu *m_filterMenu;
    std::unique_ptr<QueryWatch> m_summaryWatch;
    FixedAssetListModel *m_model;
    FixedAssetCardDelegate *m_cards;
    QWidget *m_listPage;
    QListView *m_list;
    // The side padding the bar and the search took: the cards line up with them.
    int m_side;
};
