/*
 * Joins a search bar, a watched query and a list page into one loop. Typed text goes into the
 * shared SearchText, whose change signal calls restart(); that replaces the watch, and its results
 * come back through showRows() or showError(). The constructor does not start the loop, because
 * watch() belongs to the subclass, which calls restart() once it is made.
 */
#include "shared/widgets/catalogue_list_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "core/utils/search_text.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CatalogueListScreen::CatalogueListScreen(AppScope &scope, const QString &screenKey, const QString &title,
                                         SearchText &search, QWidget *parent)
    : QWidget(parent), m_search(search),
      m_title(new VText(title, AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this)),
      m_page(new SearchableListPage(
          scope.service<ListViewModeStore>(), screenKey,
          [this](int index, QWidget *rowParent) { return buildRow(index, rowParent); }, this)),
      m_add(new VFloatingAddButton(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QHBoxLayout;
    m_bar = bar;
    const int side = int(ResponsiveContext::contentPadding(this));
    bar->setContentsMargins(side, 16, side, 0);
    m_title->setObjectName(QStringLiteral("listTitle"));
    m_title->setMaxLines(1);
    bar->addWidget(m_title, 1);
    column->addLayout(bar);
    column->addWidget(m_page, 1);

    // Rows divided by hairlines, whatever view mode another list chose.
    m_page->grid()->setFixedMode(ListViewMode::compact);
    // The bar shows the text kept from an earlier visit, so what the list shows is never
    // narrowed by a search the user cannot see.
    m_page->setSearchText(m_search.text());
    // Connected after the bar was filled, so putting the kept text back cannot lead to restart()
    // while the subclass does not exist yet.
    connect(m_page, &SearchableListPage::searchChanged, this, [this](const QString &text) { m_search.setText(text); });
    connect(&m_search, &SearchText::changed, this, [this] { restart(); });
    connect(m_page, &SearchableListPage::refreshRequested, this, [this] { restart(); });

    m_add->setObjectName(QStringLiteral("listAddButton"));
}

// Defined here because destroying the unique_ptr needs the complete QueryWatch, which the header
// only declares.
CatalogueListScreen::~CatalogueListScreen() = default;

QWidget *CatalogueListScreen::buildRow(int, QWidget *)
{
    return nullptr;
}

void CatalogueListScreen::restart()
{
    // The old watch is destroyed before the new one is made, so the two never exist side by side.
    m_watch.reset();
    // Keeping rows only applies while rows are showing; from any other view the page goes to its
    // loading state even with m_keepRows set.
    if (!m_keepRows || m_page->view() != SearchableListPage::View::rows)
        m_page->showLoading();
    m_watch = watch(m_search.text());
}

void CatalogueListScreen::addBarAction(QWidget *action)
{
    action->setParent(this);
    m_bar->addWidget(action);
}

void CatalogueListScreen::setHeader(QWidget *header)
{
    header->setParent(this);
    // Index 0 is the bar, so the header pushes the list page from 1 to 2. A second header would
    // land above the first.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, header);
}

void CatalogueListScreen::showRows(int count)
{
    m_page->showRows(count);
}

void CatalogueListScreen::showError(const QString &message)
{
    m_page->showError(message);
}
