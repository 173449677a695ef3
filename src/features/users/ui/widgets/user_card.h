#pragma once

#include "core/auth/app_user.h"
#include "shared/widgets/v_card.h"

#include <functional>

class QMenu;
class VIconButton;

// One user in the users list: avatar, name (with a badge while disabled), e-mail, role chip and
// a menu to edit, disable or enable, and delete. A tap on the card edits the user.
class UserCard : public VCard
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const AppUser &)> edit;
        std::function<void(const QString &id)> toggle;
        std::function<void(const QString &id)> remove;
    };

    UserCard(const AppUser &user, const QString &roleName, Actions actions, QWidget *parent = nullptr);

    const AppUser &user() const { return m_user; }
    QMenu *menu() const { return m_menu; }

private:
    void choose(const QString &value);
    void openMenu();

    AppUser m_user;
    Actions m_actions;
    VIconButton *m_menuButton;
    QMenu *m_menu;
};
