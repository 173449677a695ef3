/*
 * Shows the orders as cards, grids, compact rows or a kanban board, narrowed by one filter and a
 * search text. A filter change goes through applyFilter(), which stores it in m_filter, updates
 * the controls and hands filter and search to both the list model and the kanban view. The search
 * text lives in the shared OrderListState, whose signal leads to the same query. The model answers
 * with signals to refreshState(), which picks the page to show and, when there are rows, calls
 * relayout() to size the cells. Actions on an order start from a click or a swipe.
 */
#include "features/orders/ui/screens/order_list_screen.h"

#include "core/app_scope.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/data/order_text.h"
#include "features/orders/providers/order_list_model.h"
#include "features/orders/providers/order_list_state.h"
#include "features/orders/ui/widgets/order_card_delegate.h"
#include "features/orders/ui/widgets/order_compact_delegate.h"
#include "features/orders/ui/widgets/order_sync_actions_sheet.h"
#include "features/orders/ui/widgets/orders_active_chips.h"
#include "features/orders/ui/widgets/orders_filter_action.h"
#include "features/orders/ui/widgets/orders_filter_page.h"
#include "features/orders/ui/widgets/orders_kanban_view.h"
#include "features/orders/ui/widgets/orders_swipe.h"
#include "features/orders/ui/widgets/orders_view_mode_action.h"
#include "features/orders/ui/widgets/quick_date_filter_row.h"
#include "features/orders/ui/widgets/today_stats_banner.h"
#include "features/returns/providers/return_items_notifier.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/saved_filter.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/saved_filters_repository.h"
#include "shared/filters/ui/manage_saved_filters_sheet.h"
#include "shared/filters/ui/save_filter_sheet.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_list_states.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantMap>

#include <chrono>

namespace {
using namespace std::chrono_literals;

constexpr int cardGap = 10;
constexpr std::chrono::milliseconds savedSnackDuration = 2s;
const QString fullReturn = QStringLiteral("full");

// An empty text becomes no search at all, so the queries need not tell an empty search from a
// missing one.
std::optional<QString> searchOf(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

OrderListScreen::OrderListScreen(AppScope &scope, QWidget *parent, Clock clock)
    : QWidget(parent), m_scope(scope), m_clock(std::move(clock)), m_state(scope.service<OrderListState>()),
      m_modes(scope.service<OrdersViewModeController>()),
      m_savedFiltersRepository(std::make_unique<SavedFiltersRepository>(scope.appDatabase())),
      m_savedFilters(new SavedFiltersController(*m_savedFiltersRepository, this)), m_model(new OrderListModel(scope, this)),
      m_cards(new OrderCardDelegate(*m_model, this)), m_compact(new OrderCompactDelegate(*m_model, this))
{
    setObjectName(QStringLiteral("orderListScreen"));
    const int side = int(ResponsiveContext::contentPadding(this));

    // Presets belong to whoever is signed in.
    CurrentUserProfileNotifier &profile = scope.currentUserProfile();
    // Set once by hand, because the signal connected next reports later changes and not the user
    // already signed in.
    m_savedFilters->setUserServerId(profile.state().serverId);
    connect(&profile, &CurrentUserProfileNotifier::changed, this,
            [this, &profile] { m_savedFilters->setUserServerId(profile.state().serverId); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    m_strip = new SavedFiltersStrip(*m_savedFilters->list(QString::fromLatin1(screenKey)),
                                    {[this](const SavedFilter &preset) { (void)applyPreset(preset); },
                                     [this] { (void)openSaveSheet(); }, [this] { openManageSheet(); }},
                                    this);
    column->addWidget(m_strip);

    m_quickDates = new QuickDateFilterRow(m_clock, this);
    // copyWith() names the date range alone, so the filter's other parts stay as they are.
    connect(m_quickDates, &QuickDateFilterRow::rangeChosen, this,
            [this](const DateRange &range) { applyFilter(m_filter.copyWith({.dateRange = range})); });
    column->addWidget(m_quickDates);

    m_chips = new OrdersActiveChips(scope, this);
    m_chips->onChanged = [this](OrdersFilterState next) { applyFilter(std::move(next)); };
    column->addWidget(m_chips);

    m_banner = new TodayStatsBanner(scope, m_clock, this);
    auto *bannerRow = new QVBoxLayout;
    bannerRow->setContentsMargins(side, 10, side, 6);
    bannerRow->addWidget(m_banner);
    column->addLayout(bannerRow);

    column->addWidget(buildStates(), 1);

    auto *pull = new QShortcut(QKeySequence::Refresh, this);
    // Limits the key to the time when the focus is in this screen or one of its children, so other
    // pages in the same window do not set it off.
    pull->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pull, &QShortcut::activated, this, &OrderListScreen::refresh);

    connect(m_model, &OrderListModel::statusChanged, this, &OrderListScreen::refreshState);
    // A reset brings other rows, so the measured height no longer holds. No cell is ever -1 wide,
    // which makes the next relayout() measure again even at the same width.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_measuredWidth = -1;
        refreshState();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &OrderListScreen::refreshState);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &OrderListScreen::refreshState);
    // Rows already counted by the model can get their data later; this is where their cards are
    // checked against the shared height.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &OrderListScreen::fitArrivedRows);
    connect(&m_state, &OrderListState::searchChanged, this, &OrderListScreen::restartQuery);
    connect(&m_modes, &OrdersViewModeController::changed, this, &OrderListScreen::refreshState);
    connect(m_cards, &OrderCardDelegate::repairRequested, this,
            [this](const QString &orderId) { (void)openRepair(orderId); });

    // These two come last, since they reach into the strip, chips, date row, kanban view and state
    // page built above.
    refreshFilterViews();
    restartQuery();
}

OrderListScreen::~OrderListScreen() = default;

QString OrderListScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QWidget *OrderListScreen::buildAppBar()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ordersAppBar"));
    auto *line = new QHBoxLayout(bar);
    line->setContentsMargins(side, 12, side - 4, 4);
    line->setSpacing(4);
    m_title = new VText(tr(QStringLiteral("Orders"), QStringLiteral("الطلبات")),
                        AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), bar);
    m_title->setObjectName(QStringLiteral("ordersTitle"));
    m_title->setMaxLines(1);
    // The field starts empty; a search kept from an earlier visit narrows the list unseen until
    // the user opens and closes the search.
    m_search = new VSearchBar(new VTextController(this), bar);
    m_search->setObjectName(QStringLiteral("ordersSearchBar"));
    m_search->setHint(tr(QStringLiteral("Search"), QStringLiteral("بحث")));
    m_search->setVisible(false);
    // Typing goes to the shared state, whose searchChanged signal restarts the query. The flag
    // keeps out the text change that setSearchOpen() makes while closing.
    connect(m_search, &VSearchBar::changed, this, [this](const QString &text) {
        if (m_searchOpen)
            m_state.setSearch(text);
    });
    m_searchToggle = new VIconButton(VIcons::search, tr(QStringLiteral("Search"), QStringLiteral("بحث")),
                                     VButtonVariant::ghost, bar);
    m_searchToggle->setObjectName(QStringLiteral("ordersSearchToggle"));
    m_searchToggle->setOnPressed([this] { setSearchOpen(!m_searchOpen); });
    m_viewMode = new OrdersViewModeAction(m_modes, bar);
    m_filterAction = new OrdersFilterAction(bar);
    connect(m_filterAction, &QAbstractButton::clicked, this, [this] { (void)openFilterSheet(); });
    line->addWidget(m_title, 1);
    line->addWidget(m_search, 1);
    line->addWidget(m_searchToggle);
    line->addWidget(m_viewMode);
    line->addWidget(m_filterAction);
    return bar;
}

// Builds the stack of two pages, the list view at index 0 and the kanban board at index 1, and
// wraps it in the page that shows loading, error and empty states. relayout() relies on these two
// indexes.
QWidget *OrderListScreen::buildStates()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    m_layouts = new QStackedWidget(this);
    m_list = new QListView(m_layouts);
    m_list->setObjectName(QStringLiteral("orderCards"));
    m_list->setModel(m_model);
    m_list->setViewMode(QListView::ListMode);
    // Left to right with wrapping makes one view serve every layout but the kanban: cells half as
    // wide give two columns, cells as wide as the view give one.
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    // The view then takes one size for every cell, so a card that needs more height has to raise
    // the height of all of them, as fitArrivedRows() does.
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(0);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grids scroll even when short, so every layout keeps the same width.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (const Order *order = m_model->orderAt(index.row()))
            openOrder(order->id);
    });
    // The swipe object wraps the card delegate and is what the list gets as its delegate in the
    // card layouts. It asks canSwipe() about a row.
    m_swipe = new OrdersSwipe(m_list, m_cards, [this](int row) { return canSwipe(row); }, this);
    m_swipe->setCardInset(cardGap / 2);
    // The order is copied into the coroutine, so the pointer into the model need not last while
    // the question is open.
    connect(m_swipe, &OrdersSwipe::swiped, this, [this](int row) {
        if (const Order *order = m_model->orderAt(row))
            (void)confirmReturn(*order);
    });
    auto *listPage = new QWidget(m_layouts);
    auto *listColumn = new QVBoxLayout(listPage);
    // The cards stand half a gap inside their cells, so the margin is shorter by that half: with a
    // side of 16, a margin of 11 and an inset of 5 put the card's edge at 16 again.
    listColumn->setContentsMargins(side - cardGap / 2, 0, side - cardGap / 2, 0);
    listColumn->addWidget(m_list);
    m_layouts->addWidget(listPage);

    m_kanban = new OrdersKanbanView(m_scope, m_layouts);
    connect(m_kanban, &OrdersKanbanView::orderClicked, this, &OrderListScreen::openOrder);
    connect(m_kanban, &OrdersKanbanView::repairRequested, this,
            [this](const QString &orderId) { (void)openRepair(orderId); });
    auto *kanbanPage = new QWidget(m_layouts);
    auto *kanbanColumn = new QVBoxLayout(kanbanPage);
    kanbanColumn->setContentsMargins(side, 4, side, 8);
    kanbanColumn->addWidget(m_kanban);
    m_layouts->addWidget(kanbanPage);

    m_states = new VListStates(QStringLiteral("orders"), m_layouts, this);
    // Retry reads the day's figures again along with the rows.
    m_states->setOnRetry([this] {
        m_model->reload();
        (void)m_banner->reload();
    });
    m_states->emptyState()->setDsIcon(VIcons::invoice);
    // The rows on screen stay until the new query answers.
    m_states->setKeepsRowsWhileLoading(true);
    return m_states;
}

OrdersViewMode OrderListScreen::viewMode() const
{
    return m_modes.mode();
}

// Swaps the title for the search field and back. The flag is set before anything else because the
// field's change handler reads it.
void OrderListScreen::setSearchOpen(bool open)
{
    m_searchOpen = open;
    m_title->setVisible(!open);
    m_search->setVisible(open);
    m_searchToggle->setDsIcon(open ? VIcons::close : VIcons::search);
    if (open) {
        m_search->setFocus();
        return;
    }
    // Leaving the search clears it, the kept text included.
    m_search->controller()->setText(QString());
    // Called directly, since the handler of the field ignores the clearing above now that the flag
    // is off. It also removes a kept search that never stood in the field.
    m_state.setSearch(QString());
}

// The one way for a filter to change, whether it comes from the date row, the chips, the filter
// page or a preset, so that m_filter, the controls and the query stay in step.
void OrderListScreen::applyFilter(OrdersFilterState state)
{
    m_filter = std::move(state);
    refreshFilterViews();
    restartQuery();
}

void OrderListScreen::refreshFilterViews()
{
    m_filterAction->setActiveCount(m_filter.activeCount());
    // The strip gets the filter in the JSON form that presets are stored in, and whether there is
    // a filter at all.
    m_strip->setCurrent(m_filter.toJson(), !m_filter.isEmpty());
    m_quickDates->setRange(m_filter.dateRange());
    m_chips->setState(m_filter);
}

// The list and the kanban board get the same selection whichever is on screen, so a change of
// layout needs no new query.
void OrderListScreen::restartQuery()
{
    const std::optional<QString> search = searchOf(m_state.search());
    m_model->setFilter(m_filter, search);
    m_kanban->setFilter(m_filter, search);
    refreshState();
}

void OrderListScreen::refresh()
{
    (void)m_banner->reload();
}

// Brings the page in line with the model and the layout mode. Runs after status changes, resets,
// inserted or removed rows, a new query and a change of layout.
void OrderListScreen::refreshState()
{
    const View view = m_states->follow(*m_model);
    // Loading and failure leave nothing to lay out. An empty answer gets past this test, which is
    // why the view is looked at next.
    if (m_model->status() != OrderListModel::Status::rows)
        return;
    if (view == View::empty) {
        // Tells a selection that matches nothing from a shop without orders. The search counts
        // too, even when its field is closed.
        const bool narrowed = !m_filter.isEmpty() || !m_state.search().isEmpty();
        m_states->emptyState()->setTitle(
            narrowed ? tr(QStringLiteral("No matching results"), QStringLiteral("لا نتائج مطابقة"))
                     : tr(QStringLiteral("No orders found"), QStringLiteral("لا توجد طلبات")));
        return;
    }
    relayout();
}

// Asks the delegate in use with an empty option and index: there is no row for the size to depend
// on, as the cells share one.
QSize OrderListScreen::cellSize() const
{
    if (viewMode() == OrdersViewMode::compact)
        return m_compact->sizeHint({}, {});
    return m_cards->sizeHint({}, {});
}

// Fits the delegate and its cell size to the present mode and width. It may be called at any time
// after construction and measures cards only when the width of a cell has changed or a reset asked
// for it.
void OrderListScreen::relayout()
{
    const OrdersViewMode mode = viewMode();
    m_layouts->setCurrentIndex(mode == OrdersViewMode::kanban ? 1 : 0);
    // The grids are drawn through the same object, so swiping is switched off there and not
    // removed.
    m_swipe->setEnabled(mode == OrdersViewMode::list);
    if (mode == OrdersViewMode::kanban)
        return;
    // The floor covers a view that has no real width yet. The spare pixel keeps a row's cells
    // within the view: 1000 gives 999, so three columns of 333 fit; two columns get 499 each.
    const int width = std::max(120, m_list->viewport()->width() - 1);
    if (mode == OrdersViewMode::compact) {
        m_compact->setWidth(width);
        if (m_list->itemDelegate() != m_compact)
            m_list->setItemDelegate(m_compact);
    } else {
        // Every layout's cells are as tall as the tallest card held at their width: a grid's
        // cell shaped by a fixed ratio would leave most of a wide card empty on a desktop.
        const int columns = mode == OrdersViewMode::grid2 ? 2 : mode == OrdersViewMode::grid3 ? 3 : 1;
        const int cellWidth = width / columns;
        if (m_measuredWidth != cellWidth) {
            m_measuredWidth = cellWidth;
            m_cellHeight = m_cards->heldCellHeight(cellWidth, cardGap, m_list);
        }
        // Set even when nothing was measured, because fitArrivedRows() may have raised the height
        // at an unchanged width.
        m_cards->setCell(QSize(cellWidth, m_cellHeight), cardGap);
        if (m_list->itemDelegate() != m_swipe)
            m_list->setItemDelegate(m_swipe);
    }
    // The view does not notice by itself that a delegate now reports another size, so it is told
    // to place the cells again.
    m_list->doItemsLayout();
    m_list->viewport()->update();
}

// Raises the shared cell height when newly filled rows hold a taller card. Compact rows and the
// kanban do not use that height, and without rows on screen there is nothing to fit.
void OrderListScreen::fitArrivedRows(const QModelIndex &first, const QModelIndex &last)
{
    const OrdersViewMode mode = viewMode();
    if (mode == OrdersViewMode::compact || mode == OrdersViewMode::kanban || m_states->view() != View::rows)
        return;
    // Rows whose order is not at hand are passed over, so the list may end up shorter than the
    // range.
    std::vector<OrderCardDelegate::Card> arrived;
    for (int row = first.row(); row <= last.row(); ++row)
        if (const Order *order = m_model->orderAt(row))
            arrived.push_back({order, m_model->figuresAt(row)});
    const int tallest = m_cards->tallestCellHeight(arrived, m_cards->cell().width(), cardGap, m_list);
    // Only a taller card changes the shared height while pages arrive, so the rows in view do not
    // jump as the user scrolls; a new selection or width measures the held rows anew.
    if (tallest > m_cellHeight) {
        // relayout() keeps this value because the cell width has not changed. With a height of
        // 120, a card of 110 changes nothing, while one of 140 makes every cell 140.
        m_cellHeight = tallest;
        relayout();
    }
}

void OrderListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void OrderListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_quickDates->refresh();
    relayout();
}

// A row can be swiped in the plain list, by a user with the returns permission, as long as its
// order is present and not fully returned. A partly returned order still qualifies.
bool OrderListScreen::canSwipe(int row) const
{
    if (viewMode() != OrdersViewMode::list)
        return false;
    if (!m_scope.currentUserProfile().state().hasPermission(ModulePermission::returns))
        return false;
    const Order *order = m_model->orderAt(row);
    return order && order->returnStatus != fullReturn;
}

void OrderListScreen::openOrder(const QString &orderId)
{
    if (orderId.isEmpty())
        return;
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("order-details"), {{QStringLiteral("id"), orderId}});
}

// The id is taken by value so that it lives in the coroutine, not in the signal's argument, which
// may be gone after the wait. An order no longer found opens nothing.
QCoro::Task<void> OrderListScreen::openRepair(QString orderId)
{
    QPointer<OrderListScreen> self(this);
    auto reading = m_scope.service<OrderRepository>().getById(orderId);
    const std::optional<Order> order = co_await reading;
    if (!self || !order)
        co_return;
    OrderSyncActionsSheet::open(this, m_scope, *order);
}

QCoro::Task<void> OrderListScreen::openFilterSheet()
{
    QPointer<OrderListScreen> self(this);
    auto answering = OrdersFilterPage::show(this, m_scope, m_filter, m_clock);
    std::optional<OrdersFilterState> next = co_await answering;
    // The sheet covers the screen while open; only a screen that has gone drops its answer.
    if (self && next)
        applyFilter(std::move(*next));
}

// The filter takes effect first, and recording the preset's use follows. Nothing of the screen is
// used after the wait, so no QPointer is needed.
QCoro::Task<void> OrderListScreen::applyPreset(SavedFilter preset)
{
    applyFilter(OrdersFilterState::fromJson(preset.filterJson()));
    auto touching = m_savedFilters->touchLastUsed(preset.id());
    co_await touching;
}

// Saves the filter under the name, icon and colour chosen in the sheet; a dismissed sheet saves
// nothing. m_filter is read after the answer, so what is saved is the filter in force at that
// moment.
QCoro::Task<void> OrderListScreen::openSaveSheet()
{
    QPointer<OrderListScreen> self(this);
    auto asking = SaveFilterSheet::show(this);
    const std::optional<SaveFilterResult> result = co_await asking;
    if (!self || !result)
        co_return;
    auto creating = m_savedFilters->create(QString::fromLatin1(screenKey), result->name, m_filter.toJson(),
                                           result->icon, result->color);
    co_await creating;
    if (!self)
        co_return;
    VSnackBar::show(this, tr(QStringLiteral("Filter saved"), QStringLiteral("تم حفظ الفلتر")), VSnackBarKind::normal,
                    savedSnackDuration);
}

void OrderListScreen::openManageSheet()
{
    ManageSavedFiltersSheet::open(this, *m_savedFilters, QString::fromLatin1(screenKey));
}

// Asks before a swipe leads to a return. The question names the order's reference and amount, so a
// swipe on the wrong row can be noticed and cancelled.
QCoro::Task<void> OrderListScreen::confirmReturn(Order order)
{
    QPointer<OrderListScreen> self(this);
    const QString title = tr(QStringLiteral("Sales Returns"), QStringLiteral("مرتجعات المبيعات"));
    const QString message = tr(QStringLiteral("Create Sales Return"), QStringLiteral("إنشاء مرتجع مبيعات")) +
                            QStringLiteral("\n\n") + tr(QStringLiteral("Orders"), QStringLiteral("الطلبات")) +
                            QStringLiteral(" ") + OrderText::serverReference(order, false) + QStringLiteral("\n") +
                            Formatters::amount(order.orderAmount);
    VConfirmOptions options;
    options.confirmLabel = tr(QStringLiteral("Confirm"), QStringLiteral("تأكيد"));
    options.cancelLabel = tr(QStringLiteral("Cancel"), QStringLiteral("إلغاء"));
    options.confirmColor = OrdersSwipe::panelColor;
    options.centredMessage = true;
    options.dsIcon = VIcons::exchange;
    auto asking = VConfirmDialog::show(this, message, title, options);
    const bool yes = co_await asking;
    if (!self || !yes)
        co_return;
    auto navigating = navigateToReturnWithOrder(order.id);
    co_await navigating;
}

// Loads the order's lines into the shared return list, then opens the return screen. The list is
// filled before the route is pushed, so the screen finds the lines in place.
QCoro::Task<void> OrderListScreen::navigateToReturnWithOrder(QString orderId)
{
    QPointer<OrderListScreen> self(this);
    auto reading = m_scope.service<OrderRepository>().getOrderItems(orderId);
    const std::vector<OrderItem> items = co_await reading;
    if (!self)
        co_return;
    ReturnItemsNotifier &lines = m_scope.service<ReturnItemsNotifier>();
    // The list is a service of the scope and may hold lines of an earlier return, which would
    // otherwise mix with these. Clearing after the read leaves no wait between emptying and
    // filling.
    lines.clear();
    for (const OrderItem &item : items)
        lines.addItem({item.productId, item.productName, item.quantity, item.price, item.purchasePrice, 0.0, 0.0});
    // The id travels as extra data beside the route, whose own parameters stay empty.
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("sales-return-create"), {}, {},
                                QVariantMap{{QStringLiteral("order_id"), orderId}});
}
