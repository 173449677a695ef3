/*
 * Shows the product catalogue page by page and turns what the user does into calls on a
 * ProductPageList. A search, sort or chip choice goes to that list, and its signals come back to
 * switch the page between loading, rows, empty and error. Scrolling near the end, or a page too
 * short to scroll, asks for the next page. Each change to the rows rebuilds them from the top, so
 * a shared flag holds back paging while the old scroll place is found again. Dialogs and pushed
 * pages are awaited in coroutines, which check that the screen still exists before touching it.
 */
#include "features/products/ui/screens/product_list_screen.h"

#include "core/api/image_loader.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "features/currency/data/currency_repository.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/product_category_tree.h"
#include "features/products/providers/product_page_list.h"
#include "features/products/providers/product_search_text.h"
#include "features/products/ui/widgets/product_list_tile.h"
#include "features/products/ui/widgets/quick_product_sheets.h"
#include "features/stock/providers/low_stock_threshold_notifier.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_toast.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Enough rounds to build down to any place: the grid builds 40 views a round.
constexpr int maxRestoreRounds = 500;
// Turns of the event loop allowed for new rows to be laid out before the scroll range is believed.
// Both the scroll restore and the fit check count with it.
constexpr int settleRounds = 3;

// Makes an empty strip that stays hidden until rebuildChips() has categories to put in it. Both
// scroll bars are off, so the fixed height is left to the chips alone.
QScrollArea *chipStrip(const QString &name, int height, QWidget *parent)
{
    auto *strip = new QScrollArea(parent);
    strip->setObjectName(name);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(height);
    strip->viewport()->setAutoFillBackground(false);
    strip->hide();
    return strip;
}

// Makes a button that shows only an icon, so the tooltip doubles as the accessible name. With
// InstantPopup a press opens the menu set on the button, with no action of its own. The icon
// colour is taken from the theme once, here.
QToolButton *barButton(const QString &name, VIconData icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(VIcon::toIcon(icon, AppTheme::of(parent).mode.text2));
    button->setIconSize(QSize(22, 22));
    return button;
}
} // namespace

// The order matters here: widgets first, then the signal connections, and the stored search last,
// so that what the list emits in answer to it already has its receivers. m_page starts as null
// because the tile builder handed to the page's constructor reads it.
ProductListScreen::ProductListScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope),
      m_list(std::make_unique<ProductPageList>(ProductPageList::readerOf(scope.service<ProductRepository>()))),
      m_page(nullptr), m_topChips(chipStrip(u"productTopChips"_qs, 44, this)),
      m_subChips(chipStrip(u"productSubChips"_qs, 40, this)), m_add(new VFloatingAddButton(this)),
      m_viewMode(new ListViewModeAction(
          scope.service<ListViewModeStore>(), QString::fromLatin1(screenKey),
          {ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3, ListViewMode::compact}, this)),
      m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("productListScreen"));
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QHBoxLayout;
    const int side = int(ResponsiveContext::contentPadding(this));
    bar->setContentsMargins(side, 12, side - 4, 4);
    bar->setSpacing(2);
    auto *title =
        new VText(tr(u"Products"_qs, u"المنتجات"_qs), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this);
    title->setObjectName(QStringLiteral("productsTitle"));
    title->setMaxLines(1);
    bar->addWidget(title, 1);
    m_viewMode->setToolTip(tr(u"View mode"_qs, u"طريقة العرض"_qs));
    bar->addWidget(m_viewMode);
    auto *scan =
        new VIconButton(VIcons::scanner, tr(u"Scan Barcode"_qs, u"مسح الباركود"_qs), VButtonVariant::ghost, this);
    scan->setObjectName(QStringLiteral("productScanButton"));
    scan->setOnPressed([this] {
        if (Router *router = Router::of(this))
            router->pushNamed(u"scanner"_qs, {}, {{u"mode"_qs, u"productSearch"_qs}});
    });
    bar->addWidget(scan);
    auto *more = barButton(u"productMoreButton"_qs, VIcons::menu, tr(u"more"_qs, u"المزيد"_qs), this);
    auto *sort = barButton(u"productSortButton"_qs, VIcons::filter, tr(u"Sort By"_qs, u"ترتيب حسب"_qs), this);
    bar->addWidget(more);
    bar->addWidget(sort);
    column->addLayout(bar);
    buildMenus(more, sort);

    m_page = new SearchableListPage(
        scope.service<ListViewModeStore>(), QString::fromLatin1(screenKey),
        [this](int index, QWidget *parent) { return buildTile(index, parent); }, this);
    m_page->setObjectName(QStringLiteral("productListPage"));
    // The chips sit between the search bar and the rows, as the second and third rows of the page.
    if (auto *pageColumn = qobject_cast<QVBoxLayout *>(m_page->layout())) {
        pageColumn->insertWidget(1, m_topChips);
        pageColumn->insertWidget(2, m_subChips);
    }
    column->addWidget(m_page, 1);
    showEmptyState(false);

    auto *grid = m_page->grid();
    // Sets the shape of the grid cells from the column count: 0.85 for three columns and 1.1 for
    // any other count. It runs once now and again when the stored view mode of this screen's key
    // changes; changes under other keys are ignored.
    auto applyMode = [grid] { grid->setGridAspectRatio(grid->columnCount() == 3 ? 0.85 : 1.1); };
    applyMode();
    connect(&scope.service<ListViewModeStore>(), &ListViewModeStore::changed, this,
            [applyMode](const QString &key, ListViewMode) {
                if (key == QLatin1String(screenKey))
                    applyMode();
            });
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &ProductListScreen::loadMoreWhenNearEnd);
    // A page that fits the window cannot be scrolled, so a new range is also a cue.
    connect(grid->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { checkFitLater(); });

    m_add->setObjectName(QStringLiteral("productAddButton"));
    m_add->setTooltip(tr(u"Add Product"_qs, u"إضافة منتج"_qs));
    m_add->setOnPressed([this] { openAndReload(u"product-add"_qs, {}); });

    // A reset puts the page in its loading view, and the first appended or failed page takes it
    // out again. Removed and replaced rows go through refreshRows(), which keeps the scroll place.
    connect(m_list.get(), &ProductPageList::reset, m_page, &SearchableListPage::showLoading);
    connect(m_list.get(), &ProductPageList::appended, this, &ProductListScreen::onAppended);
    connect(m_list.get(), &ProductPageList::failed, this, &ProductListScreen::onFailed);
    connect(m_list.get(), &ProductPageList::removed, this, &ProductListScreen::refreshRows);
    connect(m_list.get(), &ProductPageList::replaced, this, &ProductListScreen::refreshRows);
    connect(m_page, &SearchableListPage::refreshRequested, m_list.get(), &ProductPageList::reload);
    ProductSearchText &stored = scope.service<ProductSearchText>();
    // The text is also kept in the shared ProductSearchText, from which the end of this
    // constructor fills both the search bar and the list. A screen made later in the same scope
    // thus starts with the last search.
    connect(m_page, &SearchableListPage::searchChanged, this, [this, &stored](const QString &text) {
        stored.setText(text);
        m_list->setSearch(text);
    });
    // Every row follows the shop's threshold and currency.
    connect(&scope.service<LowStockThresholdNotifier>(), &LowStockThresholdNotifier::changed, this,
            &ProductListScreen::refreshRows);
    if (auto currencies = scope.service<CurrencyRepository>())
        connect(currencies.get(), &CurrencyRepository::changed, this, &ProductListScreen::refreshRows);

    // The watch is held as a member because its callback uses this screen; it is released together
    // with the screen.
    m_categoryWatch = scope.service<ProductRepository>().watchCategories(
        [this](const std::vector<Category> &rows) { showCategories(rows); });
    m_page->setSearchText(stored.text());
    m_list->setSearch(stored.text());
}

// Defined here rather than in the header, where ProductPageList and QueryWatch are only declared:
// a unique_ptr needs the whole type to delete what it owns.
ProductListScreen::~ProductListScreen() = default;

// Tiles are given the day when they are built, so a new day needs the rows built again.
void ProductListScreen::setToday(QDate today)
{
    m_today = today;
    refreshRows();
}

// Fills both menus once, with labels in the language in force at that moment. Each action's object
// name is a fixed key that does not change with the language.
void ProductListScreen::buildMenus(QToolButton *more, QToolButton *sort)
{
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    const QColor iconColor = AppTheme::of(this).mode.text2;
    m_moreMenu = new QMenu(more);
    m_moreMenu->setObjectName(QStringLiteral("productMoreMenu"));
    // Adds one action to the "more" menu. The connection has the screen as its context, so it ends
    // when the screen is destroyed.
    auto entry = [&](const char *value, VIconData icon, const QString &label, std::function<void()> run) {
        QAction *action = m_moreMenu->addAction(VIcon::toIcon(icon, iconColor), label);
        action->setObjectName(QString::fromLatin1(value));
        connect(action, &QAction::triggered, this, std::move(run));
    };
    // Returns a handler that opens a named page, looking up the router only when it runs. Nothing
    // waits for the page to close, so unlike openAndReload() the list is not read again on return.
    auto open = [this](const QString &name) {
        return [this, name] {
            if (Router *router = Router::of(this))
                router->pushNamed(name);
        };
    };
    // The task returned by quickAdd() is dropped on purpose: a QCoro task starts at once and runs
    // to its end without being held.
    entry("quickAdd", VIcons::plus, tr(u"Quick Add"_qs, u"إضافة سريعة"_qs), [this] { quickAdd(); });
    entry("quickEntry", VIcons::edit, tr(u"Quick Product Entry"_qs, u"إدخال المنتجات السريع"_qs),
          open(u"product-quick-entry"_qs));
    entry("quickEdit", VIcons::edit, tr(u"Quick Edit Product"_qs, u"تعديل منتج سريع"_qs),
          open(u"product-quick-edit"_qs));
    m_moreMenu->addSeparator();
    entry("export", VIcons::download, tr(u"Export Products"_qs, u"تصدير المنتجات"_qs), open(u"product-export"_qs));
    entry("import", VIcons::upload, tr(u"Import Products"_qs, u"استيراد المنتجات"_qs), open(u"product-import"_qs));
    more->setMenu(m_moreMenu);

    m_sortMenu = new QMenu(sort);
    m_sortMenu->setObjectName(QStringLiteral("productSortMenu"));
    const bool rtl = ResponsiveContext::isRtl(this);
    for (const ProductSortInfo &info : ProductSortInfo::all()) {
        QAction *action = m_sortMenu->addAction(rtl ? info.labelAr : info.labelEn);
        action->setObjectName(QString::fromLatin1(info.name));
        // The sort is copied out of the loop's reference, since the handler runs long after the
        // loop has ended.
        const ProductSort value = info.sort;
        connect(action, &QAction::triggered, this, [this, value] { m_list->setSort(value); });
    }
    sort->setMenu(m_sortMenu);
}

QWidget *ProductListScreen::buildTile(int index, QWidget *parent)
{
    // There is no range check: the index must be below the count last given to showRows(), and
    // that count has to match the list's products.
    const Product &product = m_list->products()[std::size_t(index)];
    ProductListTile::Context context;
    context.lowStockThreshold = m_scope.service<LowStockThresholdNotifier>().value();
    if (auto currencies = m_scope.service<CurrencyRepository>())
        context.currencySymbol = currencies->baseCurrencySymbol();
    context.today = m_today;
    // Tiles are stacked as soon as the grid has more than one column. The null test covers a call
    // made while the page is still being constructed, before m_page is set.
    context.stacked = m_page && m_page->grid()->columnCount() > 1;
    // The actions hold the id and not the product, because they run later, when a reload may have
    // replaced the rows that the reference points into.
    const QString id = product.id;
    ProductListTile::Actions actions{
        [this, id] {
            openAndReload(u"product-detail"_qs, {{u"id"_qs, id}});
        },
        [this, id] { quickEdit(id); },
        [this, id] { confirmDelete(id); },
    };
    return new ProductListTile(product, m_scope.service<ImageLoader>(), context, std::move(actions), parent);
}

void ProductListScreen::showCategories(const std::vector<Category> &categories)
{
    m_categories = categories;
    rebuildChips();
}

// Builds the chips of both strips anew from the categories and the two choices. It runs after
// every new category list and every choice, and a strip with nothing to offer is hidden with its
// old content left in place.
void ProductListScreen::rebuildChips()
{
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    const bool rtl = ResponsiveContext::isRtl(this);
    const int side = int(ResponsiveContext::contentPadding(this));
    // The Arabic name is used only in a right-to-left layout and only if it is more than spaces; a
    // nameAr of "  " falls back to name.
    auto labelOf = [rtl](const Category &c) {
        return rtl && c.nameAr && !c.nameAr->trimmed().isEmpty() ? *c.nameAr : c.name;
    };
    auto fill = [&](QScrollArea *strip, const std::vector<Category> &items, const std::optional<QString> &chosen,
                    const QString &prefix, std::function<void(std::optional<QString>)> choose) {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(side, 2, side, 2);
        row->setSpacing(8);
        // "All" is the selected chip when nothing is chosen, and clicking it passes an empty
        // choice on.
        auto *all = new VChip(tr(u"All"_qs, u"الكل"_qs), !chosen, content);
        all->setObjectName(prefix + u"All"_qs);
        connect(all, &VChip::clicked, this, [choose] { choose(std::nullopt); });
        row->addWidget(all);
        for (const Category &c : items) {
            // An empty choice equals no id, so without a choice every category chip is unselected.
            // The value can be captured below because each choice rebuilds the chips with fresh
            // ones.
            const bool selected = chosen == c.id;
            auto *chip = new VChip(labelOf(c), selected, content);
            chip->setObjectName(prefix + u':' + c.id);
            const QString id = c.id;
            connect(chip, &VChip::clicked, this, [choose, id, selected] {
                // A second tap on the chosen chip clears the choice.
                choose(selected ? std::nullopt : std::optional<QString>(id));
            });
            row->addWidget(chip);
        }
        row->addStretch(1);
        // The scroll area takes ownership of the content and deletes the one it held before, chips
        // included. The layout has to be on the content before this call for the area to size it
        // properly.
        strip->setWidget(content);
        // The strip shows the page behind it; a scroll area paints its content by default.
        content->setAutoFillBackground(false);
    };

    // A chosen category that is gone from the list is no longer offered.
    const std::vector<Category> top = ProductCategoryTree::topLevel(m_categories);
    m_topChips->setVisible(!top.empty());
    if (!top.empty())
        fill(m_topChips, top, m_topCategory, u"topChip"_qs, [this](std::optional<QString> id) { selectCategory(id); });
    // The second strip depends on the first: without a top category there are no children to list
    // and the strip is hidden.
    const std::vector<Category> children =
        m_topCategory ? ProductCategoryTree::childrenOf(m_categories, *m_topCategory) : std::vector<Category>{};
    m_subChips->setVisible(!children.empty());
    if (!children.empty())
        fill(m_subChips, children, m_subCategory, u"subChip"_qs, [this](std::optional<QString> id) { selectSub(id); });
}

// Handles a choice in the first strip. The sub-category is cleared because it belonged to the
// previous top category, and the chips are rebuilt before the list is filtered.
void ProductListScreen::selectCategory(std::optional<QString> id)
{
    m_topCategory = id;
    m_subCategory.reset();
    rebuildChips();
    if (!id) {
        m_list->setCategoryFilter(std::nullopt);
        return;
    }
    // The filter takes the category together with everything below it. If A has the child B, and B
    // has the child C, choosing A filters by A, B and C.
    QStringList ids{*id};
    ids += ProductCategoryTree::descendantsOf(*id, m_categories);
    m_list->setCategoryFilter(ids);
}

// Handles a choice in the second strip. Clearing it does not clear the whole filter but widens it
// again to the top category and its descendants, the same filter that selectCategory() sets.
void ProductListScreen::selectSub(std::optional<QString> id)
{
    m_subCategory = id;
    rebuildChips();
    if (id) {
        // The sub-category alone, not its own children.
        m_list->setCategoryFilter(QStringList{*id});
        return;
    }
    if (!m_topCategory) {
        m_list->setCategoryFilter(std::nullopt);
        return;
    }
    QStringList ids{*m_topCategory};
    ids += ProductCategoryTree::descendantsOf(*m_topCategory, m_categories);
    m_list->setCategoryFilter(ids);
}

// A first index of 0 means a new first page, shown from the top; a later page is added by
// rebuilding the rows around the user's scroll place.
void ProductListScreen::onAppended(int first)
{
    const int count = int(m_list->products().size());
    if (first == 0) {
        // An earlier failure may have left the error text in the shared empty state. It is put
        // back first, so that a first page with no rows reads as "No products found".
        showEmptyState(false);
        m_page->showRows(count);
    } else {
        refreshRows();
    }
    // A page that fits the window cannot be scrolled, so it is its own cue for the next one.
    checkFitLater();
}

void ProductListScreen::onFailed(const QString &message, bool firstPage)
{
    // Without a first page there are no rows to keep, so the error takes the whole page. When a
    // later page fails, the rows already read stay and only a toast reports it.
    if (firstPage) {
        showEmptyState(true, message);
        m_page->showRows(0);
        return;
    }
    VToast::show(this, ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs + message,
                 {VToastKind::danger});
}

// One widget serves both the empty and the failed case. Each branch therefore sets the same
// properties, name, title, icon, tone, label and action, so that nothing is left over from the
// other.
void ProductListScreen::showEmptyState(bool failed, const QString &message)
{
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    VEmptyState *empty = m_page->emptyState();
    if (failed) {
        // A failed read ends here, with a way to try again, rather than in an endless skeleton.
        empty->setObjectName(QStringLiteral("productListError"));
        empty->setTitle(tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + message);
        empty->setDsIcon(VIcons::alert);
        empty->setTone(VEmptyTone::neutral);
        empty->setActionLabel(tr(u"Retry"_qs, u"إعادة المحاولة"_qs));
        empty->setOnAction([this] { m_list->reload(); });
        return;
    }
    empty->setObjectName(QStringLiteral("listEmpty"));
    empty->setTitle(tr(u"No products found"_qs, u"لا توجد منتجات"_qs));
    empty->setDsIcon(VIcons::inventory);
    empty->setTone(VEmptyTone::neutral);
    empty->setActionLabel(tr(u"Add Product"_qs, u"إضافة منتج"_qs));
    empty->setOnAction([this] { openAndReload(u"product-add"_qs, {}); });
}

void ProductListScreen::refreshRows()
{
    const int count = int(m_list->products().size());
    // While the page shows something other than rows, a change of currency or threshold must not
    // replace the loading view or an error. Only a list that is neither loading nor failed is
    // shown, for instance when its count has grown from zero.
    if (m_page->view() != SearchableListPage::View::rows) {
        if (!m_list->isLoading() && !m_list->error())
            m_page->showRows(count);
        return;
    }
    if (count == 0) {
        m_page->showRows(0);
        return;
    }
    // The grid builds every view anew for a new count, from the top; the place the user had
    // scrolled to is found again once the new rows are laid out, building down to it.
    const int target = m_page->grid()->verticalScrollBar()->value();
    // Raised before the rows are rebuilt, because the scroll bar's signals during the rebuild
    // would otherwise look like the user nearing the end and start another page.
    m_restoringScroll = true;
    m_page->showRows(count);
    restoreScroll(target, 0);
}

// Works in steps, one per turn of the event loop: while the range is too short it jumps to the
// end, which makes the grid build more, and tries again. With a target of 900 and a maximum of 600
// it moves to 600; once the maximum reaches 1200 it moves to 900 and stops.
void ProductListScreen::restoreScroll(int target, int round)
{
    QTimer::singleShot(0, this, [this, target, round] {
        AdaptiveItemGrid *grid = m_page->grid();
        QScrollBar *bar = grid->verticalScrollBar();
        const bool allBuilt = grid->itemViews().size() >= grid->itemCount();
        // New views are shown, and so laid out, a turn or two of the loop after they are made.
        const bool settled = allBuilt && round >= settleRounds;
        // It also stops when all views are built and settled, as after a delete that made the list
        // shorter; the scroll bar then limits the target to its maximum. The flag is lowered only
        // after the move, so the move itself loads no page.
        if (bar->maximum() >= target || settled || round >= maxRestoreRounds) {
            bar->setValue(target);
            m_restoringScroll = false;
            return;
        }
        // At the end of what is built, the grid builds its next views.
        bar->setValue(bar->maximum());
        restoreScroll(target, round + 1);
    });
}

// Waits some turns of the loop and then asks for the next page if the rows still cannot be
// scrolled. Callers use round 0; the higher rounds are its own calls to itself.
void ProductListScreen::checkFitLater(int round)
{
    // New rows show, and so count in the scroll range, a turn or two of the loop after they are
    // made; checks asked for meanwhile are folded into one.
    if (round == 0) {
        if (m_fitCheckPending)
            return;
        m_fitCheckPending = true;
    }
    QTimer::singleShot(0, this, [this, round] {
        // Rounds 0, 1 and 2 only pass the check on, and round 3 makes it, so the range is read on
        // the fourth turn. The pending flag stays up until then, and requests arriving meanwhile
        // add no second chain.
        if (round < settleRounds)
            return checkFitLater(round + 1);
        m_fitCheckPending = false;
        if (m_page->grid()->verticalScrollBar()->maximum() == 0)
            loadMoreWhenNearEnd();
    });
}

// Asks for the next page, but never during a scroll restore or while the page shows no rows.
void ProductListScreen::loadMoreWhenNearEnd()
{
    if (m_restoringScroll || m_page->view() != SearchableListPage::View::rows)
        return;
    QScrollBar *bar = m_page->grid()->verticalScrollBar();
    // With a maximum of 1000 the next page is asked for from 701 on, not at 700. With a maximum of
    // 0 the test is 0 > -300, so a page that cannot be scrolled passes too.
    if (bar->value() > bar->maximum() - loadAheadPx)
        m_list->loadMore();
}

QCoro::Task<void> ProductListScreen::quickAdd()
{
    QPointer<ProductListScreen> self(this);
    auto closed = QuickProductSheets::showQuickAddProduct(this, m_scope);
    const std::optional<QString> created = co_await closed;
    // The list reads pages only on request; a product just made is expected to show in it.
    if (self && created)
        m_list->reload();
}

// The id is taken by value so that it lives in the coroutine's frame across the wait; a reference
// could outlive the caller's string.
QCoro::Task<void> ProductListScreen::quickEdit(QString id)
{
    QPointer<ProductListScreen> self(this);
    const auto &rows = m_list->products();
    const auto row = std::find_if(rows.begin(), rows.end(), [&id](const Product &p) { return p.id == id; });
    // The row may have left the list since its tile was built; then there is nothing to edit. The
    // iterator is used only before the wait, as the rows can change while the sheet is open.
    if (row == rows.end())
        co_return;
    auto closed = QuickProductSheets::showQuickEditProduct(this, m_scope, *row);
    const std::optional<Product> saved = co_await closed;
    if (self && saved)
        m_list->replaceProduct(*saved);
}

// Opens a page and reads the list again once it closes, whether or not anything was changed there.
// Both parameters are values because they must last through the wait.
QCoro::Task<void> ProductListScreen::openAndReload(QString name, QHash<QString, QString> params)
{
    QPointer<ProductListScreen> self(this);
    Router *router = Router::of(this);
    if (!router)
        co_return;
    auto closed = router->pushNamed(name, params);
    co_await closed;
    // The screen may have been destroyed while the other page was open, and m_list with it.
    if (self)
        m_list->reload();
}

// Asks first, then deletes in the repository, and takes the row out of the list only after that
// has succeeded. On failure the list is untouched and a toast gives the reason.
QCoro::Task<void> ProductListScreen::confirmDelete(QString id)
{
    QPointer<ProductListScreen> self(this);
    VConfirmOptions options;
    options.destructive = true;
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    QCoro::Task<bool> ask = VConfirmDialog::show(
        this, tr(u"Are you sure you want to delete this product?"_qs, u"هل أنت متأكد من حذف هذا المنتج؟"_qs),
        tr(u"Delete"_qs, u"حذف"_qs), options);
    const bool confirmed = co_await ask;
    if (!confirmed || !self)
        co_return;
    // The failure is kept as text because the exception ends with its handler. Success and failure
    // then share one check that the screen still exists before either shows a toast.
    std::optional<QString> failure;
    try {
        auto removal = m_scope.service<ProductRepository>().remove(id);
        co_await removal;
    } catch (const std::exception &e) {
        failure = ResponsiveContext::failureText(self, e);
    }
    if (!self)
        co_return;
    if (failure) {
        VToast::show(this, tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + *failure, {VToastKind::danger});
        co_return;
    }
    // Removing the single row avoids a new read from the first page; the list's removed signal
    // leads to refreshRows(), which keeps the scroll place.
    m_list->removeProduct(id);
    VToast::show(this, tr(u"Product deleted"_qs, u"تم حذف المنتج"_qs), {VToastKind::ok});
}
