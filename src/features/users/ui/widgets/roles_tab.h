#pragma once

#include "features/users/ui/widgets/role_card.h"

#include <QScrollArea>

class QStackedLayout;
class QVBoxLayout;
class UserRepository;
class VEmptyState;

// The roles tab: one card per role in the repository's order, or an empty state.
class RolesTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bottomMargin = 88;

    RolesTab(UserRepository &repository, RoleCard::Actions actions, QWidget *parent = nullptr);

    QList<RoleCard *> cards() const;

private:
    void refresh();

    UserRepository &m_repository;
    RoleCard::Actions m_actions;
    QStackedLayout *m_stack;
    VEmptyState *m_empty;
    QScrollArea *m_scroll;
};
