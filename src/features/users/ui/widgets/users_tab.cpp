/*
 * Shows the users that match the repository's search in a grid, and an empty state when none do.
 * Text typed in the bar goes to the repository, whose signals lead to a queued refresh(). That
 * filters the users into m_users, gives the grid the new count and picks the page. The grid itself
 * holds no users: it asks by index, and the callback given to it makes the card from m_users.
 */
#include "features/users/ui/widgets/users_tab.h"

#include "core/auth/user_repository.h"
#include "features/users/ui/users_screen.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text_controller.h"

#include <QStackedLayout>
#include <QVBoxLayout>

UsersTab::UsersTab(UserRepository &repository, ListViewModeStore &viewModes, UserCard::Actions actions, QWidget *parent)
    : QWidget(parent), m_repository(repository), m_actions(std::move(actions)), m_search(new VSearchBar(nullptr, this)),
      m_stack(new QStackedLayout), m_empty(new VEmptyState(QString(), this)), m_grid(nullptr)
{
    setObjectName(QStringLiteral("usersTab"));
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_search->setObjectName(QStringLiteral("usersSearch"));
    column->addLayout(VSearchBar::listRow(m_search, side));

    m_empty->setObjectName(QStringLiteral("usersEmpty"));
    m_empty->setTitle(ResponsiveContext::localized(this, u"No users found"_qs, u"لا يوجد مستخدمون"_qs));
    m_empty->setDsIcon(VIcons::user);
    m_empty->setTone(VEmptyTone::neutral);

    m_grid = new AdaptiveItemGrid(
        viewModes, QString::fromLatin1(UsersScreen::screenKey),
        [this](int index, QWidget *parent) -> QWidget * {
            // The index counts within the filtered list, not the repository's, and must lie inside
            // m_users.
            const AppUser &user = m_users[std::size_t(index)];
            return new UserCard(user, m_repository.getRoleName(user.roleId), m_actions, parent);
        },
        QMargins(side, 0, side, bottomMargin), this);
    m_grid->setObjectName(QStringLiteral("usersGrid"));

    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_grid);
    // The stack was made without a parent and gets one here; stretch 1 gives it all the height
    // below the search bar.
    column->addLayout(m_stack, 1);

    // The bar does not filter by itself; it only stores the text in the repository, from where
    // refresh() reads it.
    connect(m_search, &VSearchBar::changed, &m_repository, &UserRepository::setUserSearch);
    // Queued: a card's own menu can change the users, and the card must outlive its click.
    connect(&m_repository, &UserRepository::changed, this, &UsersTab::refresh, Qt::QueuedConnection);
    connect(&m_repository, &UserRepository::userSearchChanged, this, &UsersTab::refresh, Qt::QueuedConnection);
    refresh();
}

void UsersTab::refresh()
{
    // The list is replaced before the grid hears the new count, so a card made in response is
    // built from the new users.
    m_users = UsersScreen::filteredUsers(m_repository.state().users, m_repository.userSearch());
    m_grid->setItemCount(int(m_users.size()));
    // The cast gives both branches of the conditional a common type, as the two widget classes are
    // different.
    m_stack->setCurrentWidget(m_users.empty() ? static_cast<QWidget *>(m_empty) : m_grid);
}
