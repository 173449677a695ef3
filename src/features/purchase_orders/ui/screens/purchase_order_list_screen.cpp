/*
 * Shows purchase orders as a filterable list and opens the detail, new-order and filter pages from
 * it. The current filter is the centre: filter page, chips and saved presets all hand a new one to
 * applyFilter, which passes it on to the bar, the presets, the chips and the model. Changes in the
 * model lead to refreshState, which picks the page to show and lays the rows out when there are
 * some. The view mode lives in a shared store under this screen's key, and a change there lays the
 * cards out again.
 */
#include "features/purchase_orders/ui/screens/purchase_order_list_screen.h"

#include "shared/widgets/v_form_scaffold.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "features/purchase_orders/providers/purchase_order_list_model.h"
#include "features/purchase_orders/ui/widgets/purchase_order_active_chips.h"
#include "features/purchase_orders/ui/widgets/purchase_order_card_delegate.h"
#include "features/purchase_orders/ui/widgets/purchase_order_filter_labels.h"
#include "features/purchase_orders/ui/widgets/purchase_order_filter_page.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/saved_filter.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/ui/filter_button.h"
#include "shared/filters/ui/list_screen_bar.h"
#include "shared/filters/ui/list_screen_presets.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_card_cell.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include <chrono>

namespace {
using namespace std::chrono_literals;

// The list, the two grids and compact lines; a board by status is not offered here.
const QList<ListViewMode> poOfferedModes{ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3,
                                         ListViewMode::compact};
} // namespace

// Builds bar, presets, chips, list and add button, and applies the empty filter last. applyFilter
// and refreshState use nearly all of these members, so it can't run any earlier.
PurchaseOrderListScreen::PurchaseOrderListScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_modes(scope.service<ListViewModeStore>()),
      m_model(new PurchaseOrderListModel(scope, this)), m_cards(new PurchaseOrderCardDelegate(*m_model, this))
{
    setObjectName(QStringLiteral("purchaseOrderListScreen"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    // The presets don't hold the filter themselves: they read it as JSON when needed and return a
    // chosen preset as JSON, which is parsed and applied like a filter from the filter page. The
    // suggested name is built from the filter in force when it is asked for.
    m_presets = new ListScreenPresets(
        scope, QString::fromLatin1(screenKey), this,
        {
            .currentJson = [this] { return m_filter.toJson(); },
            .apply = [this](const QString &json) { applyFilter(PurchaseOrdersFilterState::fromJson(json)); },
            .suggestedName =
                [this] {
                    return std::optional(
                        PurchaseOrderFilterLabels::presetName(m_filter, ResponsiveContext::isRtl(this)));
                },
        });
    m_strip = m_presets->strip();
    column->addWidget(m_strip);

    m_chips = new PurchaseOrdersActiveChips(scope, this);
    // A chip's change comes back as a whole new filter and goes through applyFilter, so the bar's
    // count, the presets and the model follow it too.
    m_chips->onChanged = [this](PurchaseOrdersFilterState next) { applyFilter(std::move(next)); };
    column->addWidget(m_chips);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("purchaseOrderCards"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_cards);
    VCardCell::setUpList(m_list);
    // Reads the order's id from the row when it is opened, so the handler holds no position that a
    // reload could shift.
    auto open = [this](const QModelIndex &index) { openOrder(index.data(PurchaseOrderListModel::IdRole).toString()); };
    connect(m_list, &QListView::clicked, this, open);
    connect(m_list, &QListView::activated, this, open);

    m_listPage = new QWidget(this);
    auto *listColumn = new QVBoxLayout(m_listPage);
    listColumn->addWidget(m_list);
    // The pages sit in a holder of their own, so the stack never lifts one over the add button.
    m_states = new VListStates(QStringLiteral("purchaseOrders"), m_listPage, this);
    m_states->setOnRetry([this] { m_model->reload(); });
    m_states->emptyState()->setDsIcon(VIcons::cart);
    // The rows on screen stay until the new filter's first answer.
    m_states->setKeepsRowsWhileLoading(true);
    column->addWidget(m_states, 1);

    m_add = new VFloatingAddButton(this);
    m_add->setObjectName(QStringLiteral("purchaseOrderAddButton"));
    m_add->setTooltip(tr(QStringLiteral("New purchase order"), QStringLiteral("أمر شراء جديد")));
    // The router is looked up at the press, not while building, when the screen may not yet sit
    // inside one.
    m_add->setOnPressed([this] {
        if (Router *router = Router::of(this))
            (void)router->pushNamed(QStringLiteral("purchase-order-new"));
    });

    auto *reload = new QShortcut(QKeySequence::Refresh, this);
    // The shortcut fires only while focus is in this screen or one of its children, so a refresh
    // on another page doesn't reload this list.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, [this] { m_model->reload(); });

    VListStates::onChanges(m_model, this, &PurchaseOrderListScreen::refreshState);
    // The store reports changes for other lists as well; the key filters those out.
    connect(&m_modes, &ListViewModeStore::changed, this, [this](const QString &key) {
        if (key == QString::fromLatin1(screenKey))
            relayout();
    });

    // The first load takes the same path as a filter chosen by the user, which also sets the bar,
    // the chips and the presets to their unfiltered state.
    applyFilter(PurchaseOrdersFilterState::empty());
}

PurchaseOrderListScreen::~PurchaseOrderListScreen() = default;

SavedFiltersController &PurchaseOrderListScreen::savedFilters() const
{
    return m_presets->controller();
}

QString PurchaseOrderListScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Also fills m_viewMode and m_filterAction from the built bar. applyFilter dereferences the
// latter, so the bar has to exist before the first filter is applied.
QWidget *PurchaseOrderListScreen::buildAppBar()
{
    const ListScreenBar bar = ListScreenBar::build(
        this, tr(QStringLiteral("Purchase Orders"), QStringLiteral("أوامر الشراء")), QStringLiteral("purchaseOrders"),
        m_modes, QString::fromLatin1(screenKey), poOfferedModes, [this] { (void)openFilterSheet(); });
    m_viewMode = bar.viewMode;
    m_filterAction = bar.filter;
    return bar.bar;
}

// Asks the store each time and keeps no copy, so the answer can't lag behind a change made
// elsewhere.
ListViewMode PurchaseOrderListScreen::viewMode() const
{
    return m_modes.mode(QString::fromLatin1(screenKey));
}

// Takes over a new filter and tells each part that shows or uses it. Change the filter through
// here; setting m_filter alone would leave the chips and rows on the old one.
void PurchaseOrderListScreen::applyFilter(PurchaseOrdersFilterState filter)
{
    // Stored first, because the presets' callbacks and refreshState read the member.
    m_filter = std::move(filter);
    m_filterAction->setActiveCount(m_filter.activeCount());
    m_presets->setCurrent(m_filter.toJson(), !m_filter.isEmpty());
    m_chips->setFilter(m_filter);
    m_model->setFilter(m_filter);
    refreshState();
}

// Lets the model's condition choose the page. An empty result is worded by cause: without a filter
// there are no orders at all, with one there are merely no matches.
void PurchaseOrderListScreen::refreshState()
{
    const View view = m_states->follow(*m_model);
    if (view == View::empty) {
        m_states->emptyState()->setTitle(
            m_filter.isEmpty() ? tr(QStringLiteral("No purchase orders found"), QStringLiteral("لا توجد أوامر شراء"))
                               : tr(QStringLiteral("No matching results"), QStringLiteral("لا نتائج مطابقة")));
        return;
    }
    // The cards are measured only when rows are on show; the other pages have no cells to size.
    if (view == View::rows)
        relayout();
}

// Works out the cells for the present width and mode, then gives the delegate the resulting width
// and drawn mode, so that painting and layout agree.
void PurchaseOrderListScreen::relayout()
{
    const ListViewMode mode = viewMode();
    VCardCell::layOut(m_listPage, m_list, mode, PurchaseOrderCardDelegate::gap,
                      [this](int width, ListViewMode drawn) { m_cards->setCell(width, drawn); });
}

// Cell width depends on the list's width, so a resize needs a new layout even when the rows are
// the same.
void PurchaseOrderListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Sizes of a widget that hasn't been shown may not be final, so the layout is repeated once it
// appears.
void PurchaseOrderListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

// An index without data gives an empty id, and no page is opened for it.
void PurchaseOrderListScreen::openOrder(const QString &orderId)
{
    if (orderId.isEmpty())
        return;
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("purchase-order-detail"), {{QStringLiteral("id"), orderId}});
}

// Opens the filter page with the current filter as its starting point. Closing it without an
// answer keeps that filter, and the QPointer covers a screen deleted while the page was open.
QCoro::Task<void> PurchaseOrderListScreen::openFilterSheet()
{
    QPointer<PurchaseOrderListScreen> self(this);
    auto answering = PurchaseOrderFilterPage::show(this, m_scope, m_filter);
    std::optional<PurchaseOrdersFilterState> next = co_await answering;
    if (self && next)
        applyFilter(std::move(*next));
}

QCoro::Task<void> PurchaseOrderListScreen::applyPreset(SavedFilter preset)
{
    // Passes the presets' task straight on, so a caller that awaits this call waits for the preset
    // work itself.
    return m_presets->applyPreset(std::move(preset));
}

QCoro::Task<void> PurchaseOrderListScreen::openSaveSheet()
{
    return m_presets->openSaveSheet();
}

void PurchaseOrderListScreen::openManageSheet()
{
    m_presets->openManageSheet();
}
