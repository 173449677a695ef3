/*
 * Shows the asset register as a searchable, filterable list of painted cards under a summary of
 * totals. The search text and status filter live in services that outlast the screen, so reopening
 * it finds them as they were left. A change to either ends in watch(), which passes both to the
 * list model; the model's status changes then come back through followModel(), which shows rows or
 * an error. The summary has its own watch on the table and ignores the search and filter. Adding,
 * editing and viewing an asset open as sheets over the screen.
 */
#include "features/fixed_assets/ui/screens/fixed_assets_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/fixed_assets/data/fixed_asset_repository.h"
#include "features/fixed_assets/providers/fixed_asset_list_model.h"
#include "features/fixed_assets/providers/fixed_asset_search.h"
#include "features/fixed_assets/providers/fixed_asset_status_filter.h"
#include "features/fixed_assets/ui/widgets/asset_texts.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_card_delegate.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_detail_sheet.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_form_sheet.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_summary_section.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_card_cell.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_fields.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The menu's entries in order, with the status each keeps (none for all).
struct FilterEntry
{
    // Becomes the action's object name; the visible label is made separately, in the reader's
    // language.
    const char *name;
    std::optional<AssetStatus> status;
};
// The order matters: markFilter() matches the menu's actions to these entries by position.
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
      m_filterMenu(new QMenu(this)), m_model(new FixedAssetListModel(scope.appDatabase(), this)),
      m_cards(new FixedAssetCardDelegate([this](int row) { return m_model->assetAt(row); }, this)),
      m_listPage(new QWidget(this)), m_list(new QListView(m_listPage)),
      m_side(int(ResponsiveContext::contentPadding(this)))
{
    setObjectName(QStringLiteral("FixedAssetsScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const QString addLabel = tr(u"Add Asset"_qs, u"إضافة أصل"_qs);
    addButton()->setTooltip(addLabel);
    // Called without an asset, the sheet opens for a new one.
    addButton()->setOnPressed([this] { showAddEditSheet(); });

    m_filterButton->setObjectName(QStringLiteral("assetFilterButton"));
    m_filterButton->setOnPressed([this] { openFilterMenu(); });
    addBarAction(m_filterButton);
    m_filterMenu->setObjectName(QStringLiteral("assetFilterMenu"));
    for (const FilterEntry &entry : kFilterEntries) {
        // Only the entry without a status needs its own label; the others use the shared status
        // texts.
        const QString label = entry.status ? AssetTexts::status(this, *entry.status) : tr(u"All"_qs, u"الكل"_qs);
        QAction *action = m_filterMenu->addAction(label);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setCheckable(true);
        // A copy for the callback to keep, as it runs long after this loop has ended.
        const std::optional<AssetStatus> status = entry.status;
        connect(action, &QAction::triggered, this, [this, status] { m_filter.setStatus(status); });
    }
    // The filter may already hold a status from an earlier visit, and no changed signal will
    // announce it.
    markFilter();
    // Passing the screen as context ends the connection when the screen is destroyed, which
    // matters because the filter service lives on.
    connect(&m_filter, &FixedAssetStatusFilter::changed, this, [this] {
        markFilter();
        restart();
    });

    setHeader(m_summary);
    // If the totals cannot be read, the section is hidden and the list carries on without it.
    m_summaryWatch = m_repository->watchSummary(
        [this](const FixedAssetSummary &summary) { m_summary->setSummary(summary); },
        [this](const QString &) { m_summary->hide(); });

    // The cards are painted, not built: a keystroke costs the rows it reads and no widgets.
    m_list->setObjectName(QStringLiteral("assetCards"));
    // The delegate looks each asset up in this model by row number, so the view has to show the
    // model directly, with no sorting or filtering proxy between them.
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_cards);
    VCardCell::setUpList(m_list);
    auto *listColumn = new QVBoxLayout(m_listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->addWidget(m_list);
    // Watches the viewport rather than the list, because a scroll bar that appears can narrow the
    // viewport while the list keeps its size.
    m_list->viewport()->installEventFilter(this);
    page()->setRowsView(m_listPage);
    // The model keeps its rows until the new search's arrive: no skeleton between keystrokes.
    setKeepsRowsWhileLoading(true);
    const auto open = [this](const QModelIndex &index) {
        // Null while the row's page is still being read, so a click on such a row does nothing.
        if (const FixedAssetModel *asset = m_model->assetAt(index.row()))
            showDetail(*asset);
    };
    connect(m_list, &QListView::clicked, this, open);
    connect(m_list, &QListView::activated, this, open);

    // A failed read uses the same empty-state area that is set up below for a list without assets.
    page()->setErrorAsEmptyState(true);
    VEmptyState *empty = page()->emptyState();
    empty->setDsIcon(VIcons::inventory);
    empty->setTitle(tr(u"No fixed assets found"_qs, u"لا توجد أصول ثابتة"_qs));
    empty->setActionLabel(addLabel);
    empty->setOnAction([this] { showAddEditSheet(); });
    // Connected before restart(), so the first read's status change is not missed.
    connect(m_model, &FixedAssetListModel::statusChanged, this, &FixedAssetsScreen::followModel);
    restart();
}

FixedAssetsScreen::~FixedAssetsScreen() = default;

void FixedAssetsScreen::markFilter()
{
    const QList<QAction *> actions = m_filterMenu->actions();
    // Two empty optionals compare equal, so "All" is ticked when no status is set. A separator or
    // extra action in the menu would shift the positions and could index past the table.
    // setChecked does not emit triggered, so marking never sets the filter again.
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
        // Leaves the screen as it is, so rows already shown stay until the read finishes or fails.
        return;
    case ListStatus::error:
        showError(ResponsiveContext::localized(this, u"Error loading assets"_qs, u"خطأ في تحميل الأصول"_qs));
        return;
    case ListStatus::rows:
        // Counts the rows the model reports, including those whose page has not been read yet.
        showRows(m_model->rowCount());
        relayout();
        return;
    }
}

void FixedAssetsScreen::relayout()
{
    // The delegate paints without widgets of its own, so it has to be told the card width each
    // time the layout is worked out.
    VCardCell::layOut(m_listPage, m_list, ListViewMode::list, FixedAssetCardDelegate::gap,
                      [this](int width, ListViewMode) { m_cards->setCellWidth(width); }, m_side);
}

bool FixedAssetsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The cards take the list's width, whenever and however it changes.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        relayout();
    // The resize is only observed; the base class still decides whether the event goes on to the
    // viewport.
    return CatalogueListScreen::eventFilter(watched, event);
}

void FixedAssetsScreen::showAddEditSheet(std::optional<FixedAssetModel> asset)
{
    // An empty optional opens the form for a new asset, a filled one for editing that asset.
    FixedAssetFormSheet::open(this, m_repository, std::move(asset));
}

void FixedAssetsScreen::showDetail(const FixedAssetModel &asset)
{
    // The detail sheet's callback may run after the screen is gone, and this pointer turns null
    // when that happens.
    QPointer<FixedAssetsScreen> self(this);
    FixedAssetDetailSheet::open(this, m_repository, asset, [self](const FixedAssetModel &chosen) {
        // After the detail has gone, and only while the list is still there.
        QMetaObject::invokeMethod(
            self.data(),
            [self, chosen] {
                // Holds its own copy of the chosen asset, since the callback that received the
                // reference has returned by the time this runs.
                if (self)
                    self->showAddEditSheet(chosen);
            },
            Qt::QueuedConnection);
    });
}
