/*
 * Stacks the states of a list under one search bar and shows one at a time: loading, error, empty
 * or rows. The page fetches nothing itself. It reports typing and the refresh shortcut as signals,
 * and its owner answers with showLoading, showError or showRows. m_view records the state last
 * asked for, so that a rows view supplied late can take its place at once.
 */
#include "shared/widgets/searchable_list_page.h"

#include "shared/extensions/context_helpers.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_loading_shimmer.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text_controller.h"

#include <QLabel>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

SearchableListPage::SearchableListPage(ListViewModeStore &store, QString screenKey,
                                       AdaptiveItemGrid::ItemBuilder rowBuilder, QWidget *parent)
    : QWidget(parent), m_search(new VSearchBar(new VTextController(this), this)), m_stack(new QStackedLayout),
      m_loading(new VLoadingShimmer(VShimmerType::list, 6, std::nullopt, this)), m_errorText(new QLabel(this)),
      m_errorState(new VEmptyState(QString(), this)), m_empty(new VEmptyState(QString(), this)), m_grid(nullptr)
{
    setObjectName(QStringLiteral("searchableListPage"));
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_search->setObjectName(QStringLiteral("searchBar"));
    column->addLayout(VSearchBar::listRow(m_search, side));

    m_loading->setObjectName(QStringLiteral("listLoading"));
    auto *loadingPage = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(loadingPage);
    loadingColumn->setContentsMargins(side, 0, side, 0);
    loadingColumn->addWidget(m_loading);
    loadingColumn->addStretch(1);

    m_errorText->setObjectName(QStringLiteral("listError"));
    // Keeps a message that contains markup from being rendered as rich text.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorState->setObjectName(QStringLiteral("listErrorState"));
    m_errorState->setDsIcon(VIcons::alert);
    m_empty->setObjectName(QStringLiteral("listEmpty"));
    m_empty->setTone(VEmptyTone::neutral);

    // Built here and not in the initializer list because its margins need the side computed above.
    m_grid =
        new AdaptiveItemGrid(store, std::move(screenKey), std::move(rowBuilder), QMargins(side, 0, side, 16), this);
    m_grid->setObjectName(QStringLiteral("listRows"));

    // The loading page must be added first: no member points to it, and showLoading selects it by
    // index 0.
    m_stack->addWidget(loadingPage);
    m_stack->addWidget(m_errorText);
    m_stack->addWidget(m_errorState);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_grid);
    column->addLayout(m_stack, 1);

    // Only changes made by the user are passed on; text set by setSearchText is held back by the
    // flag.
    connect(m_search, &VSearchBar::changed, this, [this](const QString &text) {
        if (!m_settingText)
            emit searchChanged(text);
    });
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    // The shortcut works while focus is anywhere inside the page, the search field included, but
    // not from other parts of the window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &SearchableListPage::refreshRequested);
    showLoading();
}

void SearchableListPage::setSearchText(const QString &text)
{
    // The flag is up only while setText runs, so a changed signal raised by that call does not
    // start a search the owner did not ask for.
    m_settingText = true;
    m_search->controller()->setText(text);
    m_settingText = false;
}

// Takes the grid's place for rows. If rows are already showing it appears at once; otherwise the
// next showRows with a positive count brings it up.
void SearchableListPage::setRowsView(QWidget *rows)
{
    m_rowsView = rows;
    m_stack->addWidget(rows);
    if (m_view == View::rows)
        m_stack->setCurrentWidget(rows);
}

void SearchableListPage::showLoading()
{
    m_view = View::loading;
    m_stack->setCurrentIndex(0);
}

void SearchableListPage::showError(const QString &message)
{
    m_view = View::error;
    // The empty-state form shows the message alone as its title, while the plain label puts a
    // translated prefix before it: "Timed out" becomes "Error: Timed out".
    if (m_errorAsEmptyState) {
        m_errorState->setTitle(message);
        m_stack->setCurrentWidget(m_errorState);
        return;
    }
    m_errorText->setText(ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs + message);
    m_stack->setCurrentWidget(m_errorText);
}

void SearchableListPage::showRows(int count)
{
    // Zero and negative counts both mean empty. The grid is cleared as well, so it does not hold
    // on to rows that no longer exist.
    if (count <= 0) {
        m_view = View::empty;
        m_grid->setItemCount(0);
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_view = View::rows;
    // A supplied view is not told the count, which here only decides between empty and rows; its
    // owner keeps its contents up to date.
    if (m_rowsView) {
        m_stack->setCurrentWidget(m_rowsView);
        return;
    }
    // Set before the switch, so the grid does not come up with its earlier count.
    m_grid->setItemCount(count);
    m_stack->setCurrentWidget(m_grid);
}
