/*
 * Stacks the bar, the summary cards, the tabs and the list in a column and keeps them in line with
 * services that outlive the screen. Search, sort and tab choices are written to StockListState,
 * not kept here as the source of truth. Signals from that state, the summary, the threshold and
 * the model lead back to refreshes that read the current values again. VListStates follows the
 * model to choose between the list and its other views. The builders have to run before the
 * connections and refreshes, which use their widgets.
 */
#include "features/stock/ui/screens/stock_list_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/search_text.h"
#include "features/stock/data/stock_quantity_text.h"
#include "features/stock/providers/low_stock_threshold_notifier.h"
#include "features/stock/providers/stock_list_model.h"
#include "features/stock/providers/stock_list_state.h"
#include "features/stock/providers/stock_summary_state.h"
#include "features/stock/ui/widgets/stock_adjustment_sheet.h"
#include "features/stock/ui/widgets/stock_band_colors.h"
#include "features/stock/ui/widgets/stock_card_delegate.h"
#include "features/stock/ui/widgets/stock_summary_card.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_loading_shimmer.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The widest the list grows on a desktop window; it stays centred beyond it.
constexpr int stockListMaxWidth = 820;

// Has to keep the order of sortLabels(), because a label's position in the menu is the index given
// to chooseSort. Entry 2, the quantity with the down arrow, picks quantityDesc.
const StockSort kSorts[] = {StockSort::name, StockSort::quantityAsc, StockSort::quantityDesc, StockSort::valueDesc};

} // namespace

StockListScreen::StockListScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_model(new StockListModel(scope, this)), m_cards(new StockCardDelegate(*m_model, this))
{
    setObjectName(u"stockListScreen"_qs);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(buildBar());
    column->addWidget(buildSummary());
    column->addWidget(buildTabs());
    column->addWidget(buildStates(), 1);

    auto &summary = scope.service<StockSummaryState>();
    connect(&summary, &StockSummaryState::changed, this, &StockListScreen::refreshSummary);
    // Only the visible cards are painted again; this asks for no new layout and no new read.
    connect(&scope.service<LowStockThresholdNotifier>(), &LowStockThresholdNotifier::changed, this,
            [this] { m_list->viewport()->update(); });
    connect(&scope.service<StockListState>(), &StockListState::lowOnlyChanged, this, &StockListScreen::refreshTabs);
    connect(m_model, &StockListModel::statusChanged, this, &StockListScreen::refreshState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &StockListScreen::refreshState);
    // The view keeps the row positions it worked out earlier, so it has to lay the rows out again
    // when a height changes.
    connect(m_model, &StockListModel::rowHeightsChanged, this, [this] { m_list->doItemsLayout(); });
    // Called after the connection, so a change signalled during the read is not missed. The
    // refresh that follows is still needed: figures kept from an earlier visit are shown without
    // any signal.
    summary.ensureLoaded();
    refreshSummary();
    refreshTabs();
    refreshState();
    // A search kept from an earlier visit shows in an open field, never as a list narrowed by
    // text the user cannot see.
    if (!scope.service<StockListState>().search().isEmpty())
        setSearchOpen(true);
}

StockListScreen::~StockListScreen() = default;

// Hides QObject::tr in this class and picks one of the two given texts by the widget's context.
QString StockListScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QWidget *StockListScreen::buildBar()
{
    auto *holder = new QWidget(this);
    VScreenBar bar = buildScreenBar(this, tr(u"Stock Management"_qs, u"إدارة المخزون"_qs), u"stockListBack"_qs,
                                    u"stockListTitle"_qs);
    m_title = bar.title;
    holder->setLayout(bar.row);

    m_search = new QLineEdit(holder);
    m_search->setObjectName(u"stockSearchField"_qs);
    m_search->setMaxLength(SearchText::maxLength);
    m_search->setPlaceholderText(tr(u"Search"_qs, u"بحث"_qs));
    m_search->setFrame(false);
    m_search->setVisible(false);
    m_search->setClearButtonEnabled(false);
    // textEdited fires for the user's typing only. Text set or cleared from code does not reach
    // the state this way, so setSearchOpen has to empty the state itself.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_scope.service<StockListState>().setSearch(text); });
    bar.row->insertWidget(bar.row->indexOf(bar.title) + 1, m_search, 1);

    m_searchButton = new VIconButton(VIcons::search, tr(u"Search"_qs, u"بحث"_qs), VButtonVariant::ghost, holder);
    m_searchButton->setObjectName(u"stockSearchToggle"_qs);
    m_searchButton->setOnPressed([this] { setSearchOpen(!m_searchOpen); });
    bar.row->addWidget(m_searchButton);

    m_sortButton = new VIconButton(VIcons::filter, tr(u"Sort By"_qs, u"ترتيب حسب"_qs), VButtonVariant::ghost, holder);
    m_sortButton->setObjectName(u"stockSortButton"_qs);
    m_sortButton->setOnPressed([this] {
        // Built anew at each press, so the check mark shows the sort of that moment. exec()
        // returns only once the menu is closed, so a local menu lives long enough.
        QMenu menu(this);
        menu.setObjectName(u"stockSortMenu"_qs);
        const QStringList labels = sortLabels();
        const StockSort current = m_scope.service<StockListState>().sort();
        for (int i = 0; i < labels.size(); ++i) {
            QAction *action = menu.addAction(labels[i]);
            action->setCheckable(true);
            action->setChecked(kSorts[i] == current);
            // The index is captured by value, as the loop variable is gone when the action fires.
            // Choosing the checked entry again changes nothing, since setSort returns on an equal
            // value.
            connect(action, &QAction::triggered, this, [this, i] { chooseSort(i); });
        }
        // exec() wants screen coordinates; the point is the button's lower left corner, so the
        // menu drops from below it.
        menu.exec(m_sortButton->mapToGlobal(QPoint(0, m_sortButton->height())));
    });
    bar.row->addWidget(m_sortButton);

    // Setting the starting quantities of many products at once opens from here.
    auto *opening = new VIconButton(VIcons::inventory, tr(u"Opening Inventory"_qs, u"مخزون افتتاحي"_qs),
                                    VButtonVariant::ghost, holder);
    opening->setObjectName(u"stockOpeningInventoryButton"_qs);
    opening->setOnPressed([this] {
        // Without a router the press does nothing.
        if (Router *router = Router::of(this))
            (void)router->pushNamed(u"opening-inventory"_qs);
    });
    bar.row->addWidget(opening);
    return holder;
}

QStringList StockListScreen::sortLabels() const
{
    // The two quantity entries share one word and differ in the arrow alone, so each arrow has to
    // match its direction in kSorts.
    return {tr(u"Name (A-Z)"_qs, u"الاسم (أ-ي)"_qs), tr(u"Quantity"_qs, u"الكمية"_qs) + u" ↑"_qs,
            tr(u"Quantity"_qs, u"الكمية"_qs) + u" ↓"_qs, tr(u"Stock Value"_qs, u"قيمة المخزون"_qs) + u" ↓"_qs};
}

void StockListScreen::chooseSort(int entry)
{
    // Entries outside 0 to 3 are ignored and leave the sort as it was.
    if (entry >= 0 && entry < int(std::size(kSorts)))
        m_scope.service<StockListState>().setSort(kSorts[entry]);
}

void StockListScreen::setSearchOpen(bool open)
{
    m_searchOpen = open;
    m_title->setVisible(!open);
    m_search->setVisible(open);
    m_searchButton->setDsIcon(open ? VIcons::close : VIcons::search);
    auto &state = m_scope.service<StockListState>();
    if (open) {
        // Opening leaves the search text as it is.
        m_search->setText(state.search());
        m_search->setFocus();
        return;
    }
    m_search->clear();
    // Without this the list would stay narrowed by text that is no longer on screen.
    state.setSearch(QString());
}

QWidget *StockListScreen::buildSummary()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *holder = new QWidget(this);
    // The shimmer and the cards are two pages of one stack, so they take turns in the same place.
    auto *stack = new QStackedLayout(holder);
    m_summaryLoading = new QWidget(holder);
    auto *loadingColumn = new QVBoxLayout(m_summaryLoading);
    loadingColumn->setContentsMargins(side, 0, side, 0);
    loadingColumn->addWidget(new VLoadingShimmer(VShimmerType::list, 1, 96.0, m_summaryLoading));
    m_summaryRow = new QWidget(holder);
    m_summaryRow->setObjectName(u"stockSummaryRow"_qs);
    auto *row = new QHBoxLayout(m_summaryRow);
    row->setContentsMargins(side, 0, side, 0);
    row->setSpacing(8);
    // The order decides which figure a card carries: refreshSummary writes the product count to
    // card 0, the value to card 1 and the low-stock count to card 2.
    const VIconData icons[] = {VIcons::inventory, VIcons::cash, VIcons::alert};
    const QString labels[] = {tr(u"Total Products"_qs, u"إجمالي المنتجات"_qs),
                              tr(u"Total Stock Value"_qs, u"إجمالي قيمة المخزون"_qs),
                              tr(u"Low Stock Items"_qs, u"منتجات بمخزون منخفض"_qs)};
    for (int i = 0; i < 3; ++i) {
        m_summary[i] = new StockSummaryCard(icons[i], labels[i], m_summaryRow);
        m_summary[i]->setObjectName(u"stockSummaryCard%1"_qs.arg(i));
        row->addWidget(m_summary[i], 1);
    }
    stack->addWidget(m_summaryLoading);
    stack->addWidget(m_summaryRow);
    // The same 96 as the shimmer's height, so the tabs and list below do not jump when the figures
    // replace it.
    holder->setFixedHeight(96);
    return holder;
}

StockSummaryCard *StockListScreen::summaryCard(int index) const
{
    // An index such as -1 or 3 gives null, so callers have to check the result.
    return index >= 0 && index < 3 ? m_summary[index] : nullptr;
}

void StockListScreen::refreshSummary()
{
    const auto &state = m_scope.service<StockSummaryState>();
    // The row's parent is the holder made in buildSummary. The cast is unchecked and holds only as
    // long as that holder's layout is a QStackedLayout.
    auto *stack = static_cast<QStackedLayout *>(m_summaryRow->parentWidget()->layout());
    const Brightness brightness = AppTheme::brightnessOf(this);
    switch (state.status()) {
    case StockSummaryState::Status::idle:
    case StockSummaryState::Status::loading:
        stack->setCurrentWidget(m_summaryLoading);
        // An earlier error may have hidden the holder, so it is shown again for the new read.
        m_summaryRow->parentWidget()->setVisible(true);
        return;
    case StockSummaryState::Status::error:
        // Nothing at all: the list below still works without the figures.
        m_summaryRow->parentWidget()->setVisible(false);
        return;
    case StockSummaryState::Status::ready:
        break;
    }
    m_summaryRow->parentWidget()->setVisible(true);
    stack->setCurrentWidget(m_summaryRow);
    const StockSummary &s = state.summary();
    m_summary[0]->setFigure(QString::number(s.totalProducts), AppTheme::of(this).colorScheme.primary);
    m_summary[1]->setFigure(StockQuantityText::rounded(s.totalValue), StockBandColors::good(brightness));
    // No low product gives the good colour; a single one is enough for the bad.
    m_summary[2]->setFigure(QString::number(s.lowStockCount),
                            s.lowStockCount == 0 ? StockBandColors::good(brightness) : StockBandColors::bad(brightness));
}

QWidget *StockListScreen::buildTabs()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(side, 0, side, 0);
    line->setSpacing(8);
    // The selection given here is only a start: the constructor calls refreshTabs, which sets both
    // chips from the state, where the low tab may still be chosen from an earlier visit.
    m_allTab = new VChip(tr(u"All Stock"_qs, u"كل المخزون"_qs), true, row);
    m_allTab->setObjectName(u"stockAllTab"_qs);
    m_lowTab = new VChip(tr(u"Low Stock"_qs, u"مخزون منخفض"_qs), false, row);
    m_lowTab->setObjectName(u"stockLowTab"_qs);
    // A click writes to the state alone, and refreshTabs marks the chips when lowOnlyChanged
    // arrives. A click on the tab already chosen ends in the setter without a signal.
    connect(m_allTab, &VChip::clicked, this, [this] { m_scope.service<StockListState>().setLowOnly(false); });
    connect(m_lowTab, &VChip::clicked, this, [this] { m_scope.service<StockListState>().setLowOnly(true); });
    line->addWidget(m_allTab);
    line->addWidget(m_lowTab);
    line->addStretch(1);
    return row;
}

void StockListScreen::refreshTabs()
{
    const bool low = m_scope.service<StockListState>().lowOnly();
    m_allTab->setSelected(!low);
    m_lowTab->setSelected(low);
    // The warning mark invites a look at the low stock while it is not shown.
    m_lowTab->setIcon(low ? QIcon()
                          : VIcon::toIcon(VIcons::alert,
                                          StockBandColors::of(StockBand::orange, AppTheme::brightnessOf(this))));
    // Adding or removing the icon can change the width the chip asks for, so its layout is told to
    // ask again.
    m_lowTab->updateGeometry();
}

QWidget *StockListScreen::buildStates()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    m_listPage = new QWidget(this);
    auto *listRow = new QHBoxLayout(m_listPage);
    listRow->setContentsMargins(side, 0, side, 0);
    listRow->setSpacing(0);
    m_list = new QListView(m_listPage);
    m_list->setObjectName(u"stockCards"_qs);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_cards);
    // A product opened into its variants can be taller than a closed one, so each row is measured
    // by itself.
    m_list->setUniformItemSizes(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { activate(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { activate(index.row()); });
    listRow->addStretch(1);
    // The list takes nearly all the width until it reaches the maximum set in relayout; the equal
    // stretches then share the rest and centre it.
    listRow->addWidget(m_list, 100);
    listRow->addStretch(1);

    m_states = new VListStates(u"stockList"_qs, m_listPage, this);
    m_states->setOnRetry([this] { m_model->refresh(); });
    m_states->emptyState()->setTitle(tr(u"No data available"_qs, u"لا توجد بيانات"_qs));
    m_states->emptyState()->setDsIcon(VIcons::inventory);
    return m_states;
}

void StockListScreen::refreshState()
{
    // follow() returns the view it chose. The list needs a new layout only when its rows are the
    // ones shown.
    if (m_states->follow(*m_model) == View::rows)
        relayout();
}

void StockListScreen::relayout()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    // With a padding of 24, a width of 1200 leaves 1152 and is capped at 820; with a padding of
    // 16, a width of 360 gives 328. The lower bound of 200 holds for anything narrower.
    m_list->setMaximumWidth(std::max(200, std::min(stockListMaxWidth, width() - 2 * side)));
    // In its default resize mode the view does not lay its rows out again when its width changes,
    // so it is asked to here.
    m_list->doItemsLayout();
}

void StockListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void StockListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The padding comes from the widget's context, which can differ once the screen stands in its
    // window, so the width is worked out again on show.
    relayout();
}

void StockListScreen::activate(int row)
{
    // A row without a product gives null, and the tap is ignored.
    const Product *product = m_model->productAt(row);
    if (!product)
        return;
    if (product->hasVariants) {
        // Returns right after the toggle: it changes the model that product was taken from, so the
        // pointer is not used again.
        m_model->toggleExpanded(row);
        return;
    }
    StockAdjustmentSheet::open(this, m_scope, *product);
}
