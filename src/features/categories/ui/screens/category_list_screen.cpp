/*
 * Shows the categories in one page widget fed by one stream at a time. The search text, the view
 * mode and the constructor all lead to choosePresentation(), which picks tree or flat list and
 * replaces the stream when the query differs. The stream's changes go to showStream(), which gives
 * the page a state or a row count, and the page calls buildItem() back for the widgets. So m_tree,
 * m_stream and m_flatRows must be up to date before showRows() is called.
 */
#include "features/categories/ui/screens/category_list_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "features/categories/providers/category_search.h"
#include "features/categories/providers/category_stream.h"
#include "features/categories/ui/widgets/category_deletion.h"
#include "features/categories/ui/widgets/category_flat_tile.h"
#include "features/categories/ui/widgets/category_tile_column.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Room under the last row, so the floating button never covers it.
constexpr int roomForAddButton = 88;
} // namespace

// Members are initialised in header order, so m_modes is bound before m_viewMode and m_page take
// it. m_add is created last and stays out of the layout: later siblings stack above earlier ones,
// so it lies over the page.
CategoryListScreen::CategoryListScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_modes(scope.service<ListViewModeStore>()),
      m_search(scope.service<CategorySearch>()),
      m_title(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this)),
      m_viewMode(new ListViewModeAction(m_modes, QString::fromLatin1(screenKey), ListViewModeInfo::offered(), this)),
      m_page(new SearchableListPage(
          m_modes, QString::fromLatin1(screenKey),
          [this](int index, QWidget *parent) { return buildItem(index, parent); }, this)),
      m_add(new VFloatingAddButton(this))
{
    setObjectName(QStringLiteral("categoryListScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QHBoxLayout;
    const int side = int(ResponsiveContext::contentPadding(this));
    bar->setContentsMargins(side, 12, side - 4, 0);
    m_title->setObjectName(QStringLiteral("categoriesTitle"));
    m_title->setText(tr(u"Categories"_qs, u"التصنيفات"_qs));
    bar->addWidget(m_title, 1);
    m_viewMode->setObjectName(QStringLiteral("categoriesViewMode"));
    bar->addWidget(m_viewMode);
    column->addLayout(bar);
    column->addWidget(m_page, 1);

    VEmptyState *empty = m_page->emptyState();
    empty->setTitle(tr(u"No categories found"_qs, u"لا توجد تصنيفات"_qs));
    empty->setDsIcon(VIcons::inventory);
    empty->setActionLabel(tr(u"Add Category"_qs, u"إضافة تصنيف"_qs));
    empty->setOnAction([this] { openAdd(); });

    m_add->setObjectName(QStringLiteral("categoryAddButton"));
    m_add->setTooltip(tr(u"Add Category"_qs, u"إضافة تصنيف"_qs));
    m_add->setOnPressed([this] { openAdd(); });

    // The search left from an earlier visit shows in the bar and still applies.
    m_page->setSearchText(m_search.text());
    // Connected after the text is restored, so restoring it is not written back as typing. Typing
    // only changes m_search; the signal of m_search then picks the presentation.
    connect(m_page, &SearchableListPage::searchChanged, this, [this](const QString &text) { m_search.setText(text); });
    connect(&m_search, &SearchText::changed, this, &CategoryListScreen::choosePresentation);
    // The signal carries the key of the screen whose mode changed; those of other screens are
    // ignored.
    connect(&m_modes, &ListViewModeStore::changed, this, [this](const QString &key) {
        if (key == QString::fromLatin1(screenKey))
            choosePresentation();
    });
    connect(m_page, &SearchableListPage::refreshRequested, this, [this] {
        if (m_stream)
            m_stream->restart();
    });
    choosePresentation();
}

// The stream and the widgets are children of this screen, so Qt deletes them with it; the stores
// and the scope are only borrowed.
CategoryListScreen::~CategoryListScreen() = default;

CategoryTileColumn *CategoryListScreen::treeColumn() const
{
    return m_treeColumn;
}

// Mode list with no search gives the tree; list with "tea" gives the flat list filtered by "tea";
// grid2 with no search gives the flat list unfiltered (nullopt). Going from grid2 to grid3 changes
// neither m_tree nor m_streamSearch, so the stream and its rows are kept.
void CategoryListScreen::choosePresentation()
{
    const QString search = m_search.text();
    const bool tree = m_modes.mode(QString::fromLatin1(screenKey)) == ListViewMode::list && search.isEmpty();
    const std::optional<QString> streamSearch = tree || search.isEmpty() ? std::nullopt : std::optional(search);
    if (m_stream && tree == m_tree && streamSearch == m_streamSearch) {
        // The same rows in another layout: the grid has laid them out anew by itself.
        return;
    }
    m_tree = tree;
    m_streamSearch = streamSearch;
    // Forgetting the old column makes the next tree result build a new one instead of updating the
    // one of the previous query. Deleting the old stream also ends its connection, so it can no
    // longer report rows for a query that was left.
    m_treeColumn = nullptr;
    m_flatRows.clear();
    delete m_stream;
    m_stream = tree ? CategoryStream::roots(m_scope, this) : CategoryStream::list(m_scope, streamSearch, this);
    connect(m_stream, &CategoryStream::changed, this, &CategoryListScreen::showStream);
    // The new stream's present state is shown at once, without waiting for its first change.
    showStream();
}

void CategoryListScreen::showStream()
{
    switch (m_stream->status()) {
    case CategoryStream::Status::loading:
        m_page->showLoading();
        return;
    case CategoryStream::Status::error:
        m_page->showError(m_stream->error());
        return;
    case CategoryStream::Status::rows:
        break;
    }
    const std::vector<Category> &rows = m_stream->rows();
    if (!m_tree) {
        // Copied before showRows(), because buildItem() reads the rows from here whenever the page
        // asks for one.
        m_flatRows = rows;
        m_page->showRows(int(rows.size()));
        return;
    }
    if (rows.empty()) {
        m_page->showRows(0);
        return;
    }
    // The tree is updated in place, so the rows the user opened stay open.
    if (m_treeColumn && m_page->view() == SearchableListPage::View::rows) {
        m_treeColumn->setRows(rows);
        return;
    }
    // However many roots there are, the page is told of one item: 12 roots still mean a single
    // buildItem() call, which sets m_treeColumn for later updates.
    m_page->showRows(1);
}

QWidget *CategoryListScreen::buildItem(int index, QWidget *parent)
{
    CategoryTileActions actions{
        [this](const Category &category) { openEdit(category); },
        [this](const Category &category) { CategoryDeletion::confirmAndDelete(this, m_scope, category); },
    };
    auto *item = new QWidget(parent);
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_tree) {
        // The whole tree is one item: its rows are kept and updated by the column itself.
        item->setObjectName(QStringLiteral("categoryTree"));
        auto *card = new VCard(nullptr, item);
        card->setPadding(QMargins(0, 4, 0, 4));
        auto *roots = new CategoryTileColumn(m_scope, 0, std::move(actions), true);
        roots->setObjectName(QStringLiteral("categoryRoots"));
        card->setChild(roots);
        column->addWidget(card);
        column->addSpacing(roomForAddButton);
        m_treeColumn = roots;
        roots->setRows(m_stream->rows());
        return item;
    }
    if (index >= int(m_flatRows.size()))
        return item; // a layout asked for more than the rows it was last told of
    // The mode comes from the grid that will hold the tile, so the tile's shape fits its cell.
    const ListViewMode layout = m_page->grid()->layoutMode();
    column->addWidget(new CategoryFlatTile(m_flatRows[size_t(index)], layout, std::move(actions), item));
    const bool inGrid = layout == ListViewMode::grid2 || layout == ListViewMode::grid3;
    // With 5 rows the tile at index 4 gets the extra room. In a grid it would stretch a single
    // cell instead.
    if (!inGrid && index == int(m_flatRows.size()) - 1)
        column->addSpacing(roomForAddButton);
    return item;
}

void CategoryListScreen::openAdd()
{
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("category-add"));
}

// Only the id goes with the route, not this row's copy of the category. Without a router above
// this widget nothing happens.
void CategoryListScreen::openEdit(const Category &category)
{
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("category-edit"), {{QStringLiteral("id"), category.id}});
}
