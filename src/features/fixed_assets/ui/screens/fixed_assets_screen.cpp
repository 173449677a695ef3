#include "features/fixed_assets/ui/screens/fixed_assets_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/fixed_assets/data/fixed_asset_repository.h"
#include "features/fixed_assets/providers/fixed_asset_list_model.h"
#include "features/fixed_assets/providers/fixed_asset_search.h"
#include "features/fixed_assets/providers/fixed_asset_status_filter.h"
#include "features/fixed_assets/ui/widgets/asset_texts.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_card.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_detail_sheet.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_form_sheet.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_summary_section.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_fields.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"

#include <QMenu>
#include <QPointer>

namespace {

// The menu's entries in order, with the status each keeps (none for all).
struct FilterEntry
{
    const char *name;
    std::optional<AssetStatus> status;
};
constexpr FilterEntry kFilterEntries[] = {
    {"filterAll", std::nullopt},
    {"filterActive", AssetStatus::active},
    {"filterFullyDepreciated", AssetStatus::fullyDepreciated},
    {"filterDisposed", AssetStatus::disposed},
};

} // namespace

FixedAssetsScreen::FixedAssetsScreen(AppScope &scope, QWidget *parent)
    : CatalogueListScreen(scope, QString::fromLatin1(screenKey),
                          ResponsiveContext::localized(parent, u"Fixed Assets"_qs, u"الأصول الثابتة"_qs),
                          scope.service<FixedAssetSearch>(), parent),
      m_repository(scope.service<FixedAssetRepository>()), m_filter(scope.service<FixedAssetStatusFilter>()),
      m_summary(new FixedAssetSummarySection(this)),
      m_filterButton(new VIconButton(VIcons::filter, ResponsiveContext::localized(parent, u"Filter"_qs, u"تصفية"_qs),
                                     VButtonVariant::ghost, this)),
      m_filterMenu(new QMenu(this)), m_model(new FixedAssetListModel(scope.appDatabase(), this))
{
    setObjectName(QStringLiteral("FixedAssetsScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const QString addLabel = tr(u"Add Asset"_qs, u"إضافة أصل"_qs);
    addButton()->setTooltip(addLabel);
    addButton()->setOnPressed([this] { showAddEditSheet(); });

    m_filterButton->setObjectName(QStringLiteral("assetFilterButton"));
    m_filterButton->setOnPressed([this] { openFilterMenu(); });
    addBarAction(m_filterButton);
    m_filterMenu->setObjectName(QStringLiteral("assetFilterMenu"));
    for (const FilterEntry &entry : kFilterEntries) {
        const QString label = entry.status ? AssetTexts::status(this, *entry.status) : tr(u"All"_qs, u"الكل"_qs);
        QAction *action = m_filterMenu->addAction(label);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setCheckable(true);
        const std::optional<AssetStatus> status = entry.status;
        connect(action, &QAction::triggered, this, [this, status] { m_filter.setStatus(status); });
    }
    markFilter();
    connect(&m_filter, &FixedAssetStatusFilter::changed, this, [this] {
        markFilter();
        restart();
    });

    setHeader(m_summary);
    m_summaryWatch = m_repository->watchSummary(
        [this](const FixedAssetSummary &summary) { m_summary->setSummary(summary); },
        [this](const QString &) { m_summary->hide(); });

    page()->grid()->setFixedMode(ListViewMode::list);
    page()->setErrorAsEmptyState(true);
    VEmptyState *empty = page()->emptyState();
    empty->setDsIcon(VIcons::inventory);
    empty->setTitle(tr(u"No fixed assets found"_qs, u"لا توجد أصول ثابتة"_qs));
    empty->setActionLabel(addLabel);
    empty->setOnAction([this] { showAddEditSheet(); });
    connect(m_model, &FixedAssetListModel::statusChanged, this, &FixedAssetsScreen::followModel);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &first, const QModelIndex &last) { refreshCards(first.row(), last.row()); });
    restart();
}

FixedAssetsScreen::~FixedAssetsScreen() = default;

void FixedAssetsScreen::markFilter()
{
    const QList<QAction *> actions = m_filterMenu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(kFilterEntries[i].status == m_filter.status());
}

void FixedAssetsScreen::openFilterMenu()
{
    VFormFields::popupUnder(m_filterMenu, m_filterButton);
}

std::unique_ptr<QueryWatch> FixedAssetsScreen::watch(const QString &search)
{
    // The model follows the table itself.
    m_model->setQuery(search, m_filter.status());
    return nullptr;
}

void FixedAssetsScreen::followModel()
{
    switch (m_model->status()) {
    case ListStatus::loading:
        return;
    case ListStatus::error:
        showError(ResponsiveContext::localized(this, u"Error loading assets"_qs, u"خطأ في تحميل الأصول"_qs));
        return;
    case ListStatus::rows:
        showRows(m_model->rowCount());
        return;
    }
}

void FixedAssetsScreen::refreshCards(int first, int last)
{
    // Cards built while their page was read, and cards of assets written since, take the rows
    // as they are now; the others stay as they were.
    const QList<QWidget *> &views = page()->grid()->itemViews();
    for (int row = std::max(first, 0); row <= last && row < views.size(); ++row) {
        const FixedAssetModel *asset = m_model->assetAt(row);
        auto *card = static_cast<FixedAssetCard *>(views.at(row));
        if (asset && (!card->hasAsset() || card->asset() != *asset))
            card->setAsset(*asset);
    }
}

QWidget *FixedAssetsScreen::buildRow(int index, QWidget *parent)
{
    const FixedAssetModel *asset = m_model->assetAt(index);
    return new FixedAssetCard(
        asset ? std::optional(*asset) : std::nullopt, [this](const FixedAssetModel &chosen) { showDetail(chosen); },
        parent);
}

void FixedAssetsScreen::showAddEditSheet(std::optional<FixedAssetModel> asset)
{
    FixedAssetFormSheet::open(this, m_repository, std::move(asset));
}

void FixedAssetsScreen::showDetail(const FixedAssetModel &asset)
{
    QPointer<FixedAssetsScreen> self(this);
    FixedAssetDetailSheet::open(this, m_repository, asset, [self](const FixedAssetModel &chosen) {
        // After the detail has gone, and only while the list is still there.
        QMetaObject::invokeMethod(
            self.data(),
            [self, chosen] {
                if (self)
                    self->showAddEditSheet(chosen);
            },
            Qt::QueuedConnection);
    });
}
