/*
 * Builds the page that manages users and roles, and routes its actions. The tab bar drives a stack
 * of two pages whose indexes must match the tab indexes; the add button and the callbacks given to
 * the tabs lead to the sheets, to the repository or to a confirmation. Removals are coroutines
 * that wait for the answer and check that the screen still exists before they touch its members.
 * The two static helpers work on a plain list of users and need no screen.
 */
#include "features/users/ui/users_screen.h"

#include "core/app_scope.h"
#include "core/auth/user_repository.h"
#include "core/theme/app_theme.h"
#include "features/users/ui/widgets/role_sheet.h"
#include "features/users/ui/widgets/roles_tab.h"
#include "features/users/ui/widgets/sheet_form.h"
#include "features/users/ui/widgets/user_sheet.h"
#include "features/users/ui/widgets/users_tab.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
} // namespace

UsersScreen::UsersScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_repository(scope.userRepository()),
      m_title(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this)),
      m_viewMode(new ListViewModeAction(scope.service<ListViewModeStore>(), QString::fromLatin1(screenKey),
                                        ListViewModeInfo::offered(), this)),
      m_tabs(new QTabBar(this)), m_pages(new QStackedWidget(this)), m_usersTab(nullptr), m_rolesTab(nullptr),
      m_add(new VFloatingAddButton(this))
{
    setObjectName(QStringLiteral("usersScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QHBoxLayout;
    const int side = int(ResponsiveContext::contentPadding(this));
    bar->setContentsMargins(side, 12, side - 4, 4);
    m_title->setObjectName(QStringLiteral("usersTitle"));
    m_title->setText(tr(u"Users"_qs, u"المستخدمين"_qs));
    bar->addWidget(m_title, 1);
    m_viewMode->setObjectName(QStringLiteral("usersViewMode"));
    bar->addWidget(m_viewMode);
    column->addLayout(bar);

    m_tabs->setObjectName(QStringLiteral("usersTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(tr(u"Users"_qs, u"المستخدمون"_qs));
    m_tabs->addTab(tr(u"Roles"_qs, u"الأدوار"_qs));
    column->addWidget(m_tabs);

    // Both pages exist before currentChanged is connected below. QTabBar emits that signal when
    // its first tab is added, and showTab() at that point would have found no page to replace.
    m_usersTab = makeUsersTab();
    m_rolesTab = new RolesTab(m_repository,
                              {[this](const UserRole &role) { showAddEditRoleSheet(role); },
                               [this](const UserRole &role) { confirmRemoveRole(role.id); }},
                              m_pages);
    m_pages->addWidget(m_usersTab);
    m_pages->addWidget(m_rolesTab);
    column->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, this, &UsersScreen::showTab);

    m_add->setObjectName(QStringLiteral("usersAddButton"));
    m_add->setTooltip(tr(u"Add"_qs, u"إضافة"_qs));
    // The tab is read at each press, so one button serves both pages.
    m_add->setOnPressed([this] {
        if (m_tabs->currentIndex() == rolesTabIndex)
            showAddEditRoleSheet();
        else
            showAddEditUserSheet();
    });
}

UsersScreen::~UsersScreen() = default;

// The search is not trimmed, so a space in it must match too. For example "ANN" becomes "ann" and
// finds a user named "Joanna", while "ann " with a space at the end does not.
std::vector<AppUser> UsersScreen::filteredUsers(const std::vector<AppUser> &users, const QString &search)
{
    const QString needle = search.toLower();
    if (needle.isEmpty())
        return users;
    std::vector<AppUser> out;
    for (const AppUser &user : users) {
        // The phone is matched as stored: the search is lower-cased, the phone is not.
        if (user.name.toLower().contains(needle) || user.email.toLower().contains(needle) ||
            (user.phone && user.phone->contains(needle)))
            out.push_back(user);
    }
    return out;
}

// A role id seen for the first time starts at 0 through operator[] and is then raised, so role ids
// a, a, b give a = 2 and b = 1. Look ids up with value(), which answers 0 for a role nobody holds.
QHash<QString, int> UsersScreen::userCountByRole(const std::vector<AppUser> &users)
{
    QHash<QString, int> counts;
    for (const AppUser &user : users)
        ++counts[user.roleId];
    return counts;
}

// Called by the constructor and again by showTab(). The page belongs to m_pages from the start,
// and its callbacks capture the screen, not the tab, so they work the same for every page made
// here.
UsersTab *UsersScreen::makeUsersTab()
{
    UserCard::Actions actions{
        [this](const AppUser &user) { showAddEditUserSheet(user); },
        [this](const QString &id) { m_repository.toggleUserActive(id); },
        [this](const QString &id) { confirmRemoveUser(id); },
    };
    return new UsersTab(m_repository, m_scope.service<ListViewModeStore>(), std::move(actions), m_pages);
}

// Runs on each change of tab. Going to the users tab replaces its page, so a pointer taken earlier
// from usersTab() must not be kept across a switch; the roles page is made once and stays.
void UsersScreen::showTab(int index)
{
    if (index == usersTabIndex) {
        // Made anew, so its search bar starts empty while the list keeps the last search.
        UsersTab *fresh = makeUsersTab();
        // Inserting first moves the old page to index 1 and the roles page to 2; removing the old
        // one brings the roles page back to 1, where rolesTabIndex expects it.
        m_pages->insertWidget(usersTabIndex, fresh);
        m_pages->removeWidget(m_usersTab);
        // removeWidget() only takes the page out of the stack and does not delete it. Deletion
        // waits for the event loop, so code of the old page that is still running can finish.
        m_usersTab->deleteLater();
        m_usersTab = fresh;
    }
    m_pages->setCurrentIndex(index);
}

void UsersScreen::showAddEditUserSheet(std::optional<AppUser> user)
{
    UserSheet::open(this, m_repository, std::move(user));
}

void UsersScreen::showAddEditRoleSheet(std::optional<UserRole> role)
{
    RoleSheet::open(this, m_repository, std::move(role));
}

// The id is taken by value because the coroutine outlives its caller's arguments: it is read only
// after the dialog has been answered.
QCoro::Task<void> UsersScreen::confirmRemoveUser(QString id)
{
    // The screen can be destroyed while the dialog is open. m_repository is reached through this,
    // so self is checked after the wait and before that access.
    QPointer<UsersScreen> self(this);
    VConfirmOptions options;
    options.destructive = true;
    QCoro::Task<bool> ask =
        VConfirmDialog::show(this,
                             ResponsiveContext::localized(this, u"Are you sure you want to delete this user?"_qs,
                                                          u"هل أنت متأكد من حذف هذا المستخدم؟"_qs),
                             ResponsiveContext::localized(this, u"Delete"_qs, u"حذف"_qs), options);
    const bool confirmed = co_await ask;
    if (confirmed && self)
        m_repository.removeUser(id);
}

QCoro::Task<void> UsersScreen::confirmRemoveRole(QString id)
{
    QPointer<UsersScreen> self(this);
    VConfirmOptions options;
    options.destructive = true;
    QCoro::Task<bool> ask = VConfirmDialog::show(
        this, ResponsiveContext::localized(this, u"Delete this role?"_qs, u"هل أنت متأكد من حذف هذا الدور؟"_qs),
        ResponsiveContext::localized(this, u"Delete"_qs, u"حذف"_qs), options);
    const bool confirmed = co_await ask;
    // Stops on a refusal, and also when the screen has gone during the wait.
    if (!confirmed || !self)
        co_return;
    try {
        QCoro::Task<void> removal = m_repository.removeRole(id);
        co_await removal;
    } catch (const std::exception &e) {
        // The screen may also vanish during the removal, so the guarded pointer is passed here and
        // not this.
        SheetForm::reportWriteFailure(self, e);
    }
}
