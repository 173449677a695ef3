#pragma once

#include "core/auth/app_user.h"
#include "features/users/ui/widgets/user_card.h"

#include <QWidget>

#include <vector>

class AdaptiveItemGrid;
class ListViewModeStore;
class QStackedLayout;
class UserRepository;
class VEmptyState;
class VSearchBar;

// The users tab: a search bar over the users that match the search, or an empty state. The
// bar starts empty each time the tab is made, while the list keeps the search last reported.
class UsersTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bottomMargin = 88;

    UsersTab(UserRepository &repository, ListViewModeStore &viewModes, UserCard::Actions actions,
             QWidget *parent = nullptr);

    VSearchBar *searchBar() const { return m_search; }
    const std::vector<AppUser> &shownUsers() const { return m_users; }

private:
    void refresh();

    UserRepository &m_repository;
    UserCard::Actions m_actions;
    VSearchBar *m_search;
    QStackedLayout *m_stack;
    VEmptyState *m_empty;
    AdaptiveItemGrid *m_grid;
    std::vector<AppUser> m_users;
};
