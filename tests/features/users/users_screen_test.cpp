/*
 * These tests work the users and roles screen with clicks and key presses in a shown window, then
 * check the widgets, the repository's state and the roles table. Roles are stored as rows before
 * open() loads them, while users are added to the repository once the screen exists. Sheets,
 * dialogs and cards come and go through the event loop, so the tests let events run with settle()
 * or wait with waitUntil() before relying on the result. A card or sheet pointer is good only
 * until the next change, which is why the helpers look widgets up again on each call. The filter
 * test needs no window, as it calls static functions.
 */
#include "features/users/ui/users_screen.h"

#include "core/auth/user_repository.h"
#include "core/theme/app_motion.h"
#include "features/users/ui/widgets/permission_chips.h"
#include "features/users/ui/widgets/role_card.h"
#include "features/users/ui/widgets/role_sheet.h"
#include "features/users/ui/widgets/roles_tab.h"
#include "features/users/ui/widgets/user_card.h"
#include "features/users/ui/widgets/user_sheet.h"
#include "features/users/ui/widgets/users_tab.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

namespace {
using P = ModulePermission;

// The modules text is stored unchecked, so a test can supply duplicates or text that is no list at
// all. Rows start as synced, which lets a later false prove that the screen wrote to them.
void storeRole(AppDatabase &db, const QString &id, const QString &name, const QString &modules, bool isSystem = false)
{
    AdminRolesCompanion row = AdminRolesCompanion::insert(id, name);
    row.modules = modules;
    row.isSystem = isSystem;
    row.synced = true;
    await(db.insert(row));
}

std::optional<AdminRole> rowOf(AppDatabase &db, const QString &id)
{
    const auto rows = await(db.select(db.adminRoles(), QStringLiteral("id = ?"), {id}));
    return rows.empty() ? std::nullopt : std::optional<AdminRole>(rows.front());
}

// A missing widget and an empty text both give an empty string, so comparing with non-empty text
// also proves that the widget is there.
QString textOf(QWidget *root, const QString &name)
{
    auto *text = root->findChild<VText *>(name);
    return text ? text->text() : QString();
}

// The users screen alone in a window, with its roles loaded.
class UsersScreenTest : public ::testing::Test
{
protected:
    // Call once per test, after storing roles and setting any layout direction.
    void open()
    {
        // The roles the test stored, whatever the repository's first load saw.
        await(repo().loadRolesFromDb());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the parent and deletes the screen, so the fixture keeps only a plain
        // pointer.
        screen = new UsersScreen(scope.appScope(), &window);
        layout->addWidget(screen);
        window.resize(900, 1000);
        // The isVisible() checks hold only in a window that is shown, and the clicks need widgets
        // that have been laid out.
        window.show();
        settle();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        // processEvents() alone may leave widgets passed to deleteLater() alive, and findChild
        // would still return them. This deletes them now, and the second processEvents() handles
        // whatever the deletion set off.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    UserRepository &repo() { return scope.appScope().userRepository(); }
    AppDatabase &db() { return scope.database(); }

    void showTab(int index)
    {
        QTabBar *tabs = screen->tabBar();
        // Clicks the middle of the tab, so the switch goes through the tab bar's own mouse
        // handling.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        settle();
    }
    QStringList shownUserNames()
    {
        QStringList names;
        // Follows the grid's order, so tests can compare the sequence as well as the names. The
        // cast relies on this grid holding nothing but UserCards.
        for (QWidget *view : screen->usersTab()->findChild<AdaptiveItemGrid *>()->itemViews())
            names << static_cast<UserCard *>(view)->user().name;
        return names;
    }
    // Returns the first card with that name, or null. Names must be unique within a test for the
    // result to be clear.
    UserCard *userCard(const QString &name)
    {
        for (auto *card : screen->usersTab()->findChildren<UserCard *>())
            if (card->user().name == name)
                return card;
        return nullptr;
    }
    RoleCard *roleCard(const QString &name)
    {
        for (RoleCard *card : screen->rolesTab()->cards())
            if (card->role().name == name)
                return card;
        return nullptr;
    }
    // The value is the action's object name, such as "toggle", not its text, which changes between
    // Disable and Enable. A failed ASSERT here leaves only this helper, and the calling test goes
    // on.
    void chooseInMenu(const QString &user, const QString &value)
    {
        UserCard *card = userCard(user);
        ASSERT_TRUE(card) << user.toStdString();
        QAction *action = card->menu()->findChild<QAction *>(value);
        ASSERT_TRUE(action) << value.toStdString();
        action->trigger();
        settle();
    }
    // Searches from the window, since a sheet need not sit inside the screen. Null means that the
    // sheet is closed and already deleted.
    template <class Sheet> Sheet *sheet() { return window.findChild<Sheet *>(); }
    // Replaces what the field holds. Real key events make the line edit emit textEdited, which
    // setText() would not, and empty text just clears the field.
    void type(VTextField *field, const QString &text)
    {
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(field->lineEdit(), text);
    }
    void press(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }
    void answer(bool confirm)
    {
        // Waits at both ends: the dialog may open a little after the click that asks for it, and
        // it must be deleted before the next lookup, or findChild could return the old one.
        ASSERT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() != nullptr; }));
        auto *dialog = window.findChild<VConfirmDialog *>();
        press(confirm ? dialog->confirmButton() : dialog->cancelButton());
        ASSERT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() == nullptr; }));
        settle();
    }

    // Being the first member, it takes effect before the scope and the window are built and is
    // undone after both are gone.
    AppMotion::Override motionOff;
    TestScope scope;
    // Declared after the scope so that it is destroyed first, taking the screen with it while the
    // services the screen uses still exist.
    QWidget window;
    UsersScreen *screen = nullptr;
};
} // namespace

TEST(UsersScreenFilter, matchesNameAndEmailWithoutCaseAndPhoneAsStored)
{
    auto user = [](const char *name, const char *email, std::optional<QString> phone) {
        AppUser u = AppUser::create(QString::fromUtf8(name), QString::fromUtf8(email), std::move(phone), u"r"_qs);
        return u;
    };
    // "ALI" finds the first user by name and Sara only by her e-mail, each in a different case
    // from the search. "555" matches in the middle of 0555-123.
    const std::vector<AppUser> users = {user("Ali Hassan", "a.hassan@shop.example", std::nullopt),
                                        user("Sara", "sara.ALI@shop.example", u"0555-123"_qs),
                                        user("Omar", "omar@shop.example", u"EXT99"_qs)};
    const struct
    {
        const char *search;
        QStringList names;
    } cases[] = {
        {"", {u"Ali Hassan"_qs, u"Sara"_qs, u"Omar"_qs}},
        {"ALI", {u"Ali Hassan"_qs, u"Sara"_qs}},
        {"555", {u"Sara"_qs}},
        {"@shop", {u"Ali Hassan"_qs, u"Sara"_qs, u"Omar"_qs}},
        // The search is lower-cased and the phone is not: an upper-case phone never matches.
        {"EXT9", {}},
        {"nobody", {}},
    };
    for (const auto &c : cases) {
        QStringList names;
        for (const AppUser &u : UsersScreen::filteredUsers(users, QString::fromUtf8(c.search)))
            names << u.name;
        EXPECT_EQ(names, c.names) << c.search;
    }
    const QHash<QString, int> counts = UsersScreen::userCountByRole(users);
    EXPECT_EQ(counts.value(u"r"_qs), 3);
    // A role without users has no entry, so callers read the count with value(), which gives 0 for
    // it.
    EXPECT_FALSE(counts.contains(u"other"_qs));
    EXPECT_EQ(RoleCard::countLine(0, 30, false), u"0 users - 30 permissions"_qs);
    EXPECT_EQ(RoleCard::countLine(2, 5, true), u"2 مستخدمون - 5 صلاحيات"_qs);
}

TEST_F(UsersScreenTest, startsWithNoUsersAndListsTheStoredRoles)
{
    storeRole(db(), u"admin"_qs, u"Admin"_qs, QStringLiteral(R"(["dashboard_section","pos_section","hr_section"])"),
              true);
    // A module listed twice counts once, hence "1 permissions" below.
    storeRole(db(), u"cashier"_qs, u"Cashier"_qs, QStringLiteral(R"(["pos_section","pos_section"])"));
    // Text that cannot be read as a list gives no permissions, but the role still appears and can
    // be deleted.
    storeRole(db(), u"broken"_qs, u"Broken"_qs, QStringLiteral("oops"));
    open();

    auto *empty = screen->usersTab()->findChild<VEmptyState *>(u"usersEmpty"_qs);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), u"No users found"_qs);

    showTab(UsersScreen::rolesTabIndex);
    const QList<RoleCard *> cards = screen->rolesTab()->cards();
    ASSERT_EQ(cards.size(), 3);
    // The cards are not sorted by name, or Broken would stand before Cashier.
    EXPECT_EQ(cards[0]->role().name, u"Admin"_qs);
    EXPECT_EQ(cards[1]->role().name, u"Cashier"_qs);
    EXPECT_EQ(cards[2]->role().name, u"Broken"_qs);
    EXPECT_EQ(textOf(cards[0], u"roleCountLine"_qs), u"0 users - 3 permissions"_qs);
    EXPECT_EQ(textOf(cards[1], u"roleCountLine"_qs), u"0 users - 1 permissions"_qs);
    EXPECT_EQ(textOf(cards[2], u"roleCountLine"_qs), u"0 users - 0 permissions"_qs);
    EXPECT_EQ(cards[0]->findChild<PermissionChips *>()->labels(), (QStringList{u"Dashboard"_qs, u"POS"_qs, u"HR"_qs}));
    // Only the system role carries the badge, and it alone cannot be deleted.
    EXPECT_TRUE(cards[0]->findChild<QWidget *>(u"roleSystemBadge"_qs));
    EXPECT_FALSE(cards[1]->findChild<QWidget *>(u"roleSystemBadge"_qs));
    EXPECT_FALSE(cards[0]->findChild<VIconButton *>(u"roleDeleteButton"_qs));
    EXPECT_TRUE(cards[1]->findChild<VIconButton *>(u"roleDeleteButton"_qs));
    EXPECT_TRUE(cards[2]->findChild<VIconButton *>(u"roleDeleteButton"_qs));
}

TEST_F(UsersScreenTest, theUserSheetShowsEachFieldsMessageAndWritesNothing)
{
    open();
    press(screen->addButton());
    UserSheet *form = sheet<UserSheet>();
    ASSERT_TRUE(form);
    EXPECT_EQ(textOf(form, u"userSheetTitle"_qs), u"Add New User"_qs);
    // No roles: the drop-down is empty and the role is required.
    EXPECT_EQ(form->roleBox()->count(), 0);
    // Saving the untouched form must show all the messages at once and not stop at the first bad
    // field.
    press(form->saveButton());
    const QString required = u"This field is required"_qs;
    EXPECT_EQ(form->nameField()->errorText(), required);
    EXPECT_EQ(form->emailField()->errorText(), required);
    EXPECT_EQ(textOf(form, u"userRoleError"_qs), required);
    EXPECT_EQ(form->passwordField()->errorText(), u"At least 6 characters"_qs);
    EXPECT_TRUE(repo().state().users.empty());

    // No role exists to choose, so the form stays invalid whatever the e-mail is. That is why "@"
    // can pass its own check and still add no user.
    const struct
    {
        const char *email;
        std::optional<QString> error;
    } emails[] = {
        {"   ", required}, {"ali.example.com", u"Invalid email"_qs}, {"@", std::nullopt}, {"ali@shop", std::nullopt}};
    for (const auto &c : emails) {
        type(form->emailField(), QString::fromUtf8(c.email));
        press(form->saveButton());
        EXPECT_EQ(form->emailField()->errorText(), c.error) << c.email;
    }
    EXPECT_TRUE(repo().state().users.empty());
    // The same pointer shows that the first sheet is still open and was not replaced by a new one.
    EXPECT_EQ(sheet<UserSheet>(), form);
}

TEST_F(UsersScreenTest, aValidUserIsAddedWithTheFirstRoleAndThePasswordGoesNowhere)
{
    storeRole(db(), u"cashier"_qs, u"Cashier"_qs, QStringLiteral(R"(["pos_section"])"));
    storeRole(db(), u"manager"_qs, u"Manager"_qs, QStringLiteral(R"(["report_section"])"));
    open();
    press(screen->addButton());
    UserSheet *form = sheet<UserSheet>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->roleBox()->currentText(), u"Cashier"_qs);
    type(form->nameField(), u"  Ali Hassan "_qs);
    type(form->emailField(), u" ali@shop.example "_qs);
    // Five characters is one short of the minimum, and the six typed later are just enough.
    type(form->passwordField(), u"12345"_qs);
    press(form->saveButton());
    EXPECT_EQ(form->passwordField()->errorText(), u"At least 6 characters"_qs);
    EXPECT_TRUE(repo().state().users.empty());

    type(form->passwordField(), u"123456"_qs);
    // Moves the choice from Cashier to Manager, so the saved role id proves that the drop-down is
    // read and the first role is not simply assumed.
    QTest::keyClick(form->roleBox(), Qt::Key_Down);
    press(form->saveButton());
    ASSERT_TRUE(waitUntil([&] { return sheet<UserSheet>() == nullptr; }));
    ASSERT_EQ(repo().state().users.size(), 1u);
    const AppUser added = repo().state().users[0];
    // The blanks typed around the name and the e-mail are trimmed before the user is stored.
    EXPECT_EQ(added.name, u"Ali Hassan"_qs);
    EXPECT_EQ(added.email, u"ali@shop.example"_qs);
    EXPECT_FALSE(added.phone) << "an empty phone is none";
    EXPECT_EQ(added.roleId, u"manager"_qs);
    settle();
    EXPECT_EQ(shownUserNames(), QStringList{u"Ali Hassan"_qs});
    // The user holds only a role id, and the chip turns it into the name of the loaded role.
    EXPECT_EQ(userCard(u"Ali Hassan"_qs)->findChild<VChip *>(u"userRoleChip"_qs)->label(), u"Manager"_qs);
}

TEST_F(UsersScreenTest, editingAUserPrefillsTheFormAndAnEmptiedPhoneKeepsTheOldOne)
{
    storeRole(db(), u"cashier"_qs, u"Cashier"_qs, QStringLiteral(R"(["pos_section"])"));
    open();
    repo().addUser(u"Ali"_qs, u"ali@shop.example"_qs, u"0555"_qs, u"cashier"_qs);
    // The card must exist before it can be clicked, and the list follows the repository through
    // events.
    settle();
    QTest::mouseClick(userCard(u"Ali"_qs), Qt::LeftButton);
    UserSheet *form = sheet<UserSheet>();
    ASSERT_TRUE(form);
    EXPECT_EQ(textOf(form, u"userSheetTitle"_qs), u"Edit User"_qs);
    EXPECT_FALSE(form->passwordField()) << "editing asks for no password";
    EXPECT_EQ(form->nameField()->text(), u"Ali"_qs);
    EXPECT_EQ(form->phoneField()->text(), u"0555"_qs);
    EXPECT_EQ(form->roleBox()->currentText(), u"Cashier"_qs);

    type(form->nameField(), u"Ali B"_qs);
    // Clears the field without typing anything new.
    type(form->phoneField(), QString());
    press(form->saveButton());
    ASSERT_TRUE(waitUntil([&] { return sheet<UserSheet>() == nullptr; }));
    const AppUser edited = repo().state().users.at(0);
    EXPECT_EQ(edited.name, u"Ali B"_qs);
    EXPECT_EQ(edited.phone, std::optional<QString>(u"0555"_qs));
    EXPECT_EQ(edited.roleId, u"cashier"_qs);
}

TEST_F(UsersScreenTest, disablingAUserGreysItAndTheMenuThenOffersEnable)
{
    open();
    // No role with the id "gone" is stored, so the chip falls back to "Unknown".
    repo().addUser(u"Ali"_qs, u"ali@shop.example"_qs, std::nullopt, u"gone"_qs);
    settle();
    UserCard *card = userCard(u"Ali"_qs);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<VChip *>(u"userRoleChip"_qs)->label(), u"Unknown"_qs);
    EXPECT_FALSE(card->findChild<QWidget *>(u"userDisabledBadge"_qs));
    EXPECT_EQ(card->menu()->findChild<QAction *>(u"toggle"_qs)->text(), u"Disable"_qs);

    chooseInMenu(u"Ali"_qs, u"toggle"_qs);
    EXPECT_FALSE(repo().state().users[0].active);
    // Looked up again because the toggle may have rebuilt the list and deleted the earlier card.
    card = userCard(u"Ali"_qs);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->findChild<QWidget *>(u"userDisabledBadge"_qs));
    EXPECT_FALSE(card->findChild<QWidget *>(u"userAvatar"_qs)->property("active").toBool());
    EXPECT_EQ(card->menu()->findChild<QAction *>(u"toggle"_qs)->text(), u"Enable"_qs);

    // A second toggle must restore the user, which shows that the action flips the state and does
    // not only disable.
    chooseInMenu(u"Ali"_qs, u"toggle"_qs);
    EXPECT_TRUE(repo().state().users[0].active);
}

TEST_F(UsersScreenTest, aRoleCanBeDeletedOnlyOnceItsLastUserIsGone)
{
    storeRole(db(), u"cashier"_qs, u"Cashier"_qs, QStringLiteral(R"(["pos_section"])"));
    open();
    repo().addUser(u"Ali"_qs, u"ali@shop.example"_qs, std::nullopt, u"cashier"_qs);
    settle();
    showTab(UsersScreen::rolesTabIndex);
    EXPECT_EQ(textOf(roleCard(u"Cashier"_qs), u"roleCountLine"_qs), u"1 users - 1 permissions"_qs);
    // The delete button is absent, not just disabled, while a user still has the role.
    EXPECT_FALSE(roleCard(u"Cashier"_qs)->findChild<VIconButton *>(u"roleDeleteButton"_qs));

    showTab(UsersScreen::usersTabIndex);
    chooseInMenu(u"Ali"_qs, u"delete"_qs);
    // Cancelling first proves that the menu entry only asks, and that the user goes only on
    // confirmation.
    answer(false);
    EXPECT_EQ(repo().state().users.size(), 1u) << "cancelled";
    chooseInMenu(u"Ali"_qs, u"delete"_qs);
    // Read before answer(), which waits until the dialog is deleted.
    auto *dialog = window.findChild<VConfirmDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), u"Delete"_qs);
    EXPECT_EQ(dialog->message(), u"Are you sure you want to delete this user?"_qs);
    EXPECT_TRUE(dialog->isDestructive());
    answer(true);
    EXPECT_TRUE(repo().state().users.empty());

    showTab(UsersScreen::rolesTabIndex);
    auto *remove = roleCard(u"Cashier"_qs)->findChild<VIconButton *>(u"roleDeleteButton"_qs);
    ASSERT_TRUE(remove);
    press(remove);
    // press() does not run settle(), so the dialog is waited for before its message is read.
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() != nullptr; }));
    EXPECT_EQ(window.findChild<VConfirmDialog *>()->message(), u"Delete this role?"_qs);
    answer(true);
    // The deletion can finish after the dialog has closed. The vanished card signals that the row
    // can be checked.
    ASSERT_TRUE(waitUntil([&] { return screen->rolesTab()->cards().isEmpty(); }));
    EXPECT_FALSE(rowOf(db(), u"cashier"_qs));
    EXPECT_TRUE(screen->rolesTab()->findChild<VEmptyState *>(u"rolesEmpty"_qs)->isVisible());
}

TEST_F(UsersScreenTest, theSearchOutlivesItsBarWhenTheTabIsShownAgain)
{
    open();
    // "ALI" must find this user by name and Sara by e-mail, and leave Omar out. Only Omar has a
    // phone, for the digit searches that follow.
    repo().addUser(u"Ali"_qs, u"a1@shop.example"_qs, std::nullopt, u"r"_qs);
    repo().addUser(u"Sara"_qs, u"sara.ali@shop.example"_qs, std::nullopt, u"r"_qs);
    repo().addUser(u"Omar"_qs, u"omar@shop.example"_qs, u"0555123"_qs, u"r"_qs);
    settle();
    VSearchBar *bar = screen->usersTab()->searchBar();
    QTest::keyClicks(bar->lineEdit(), u"ALI"_qs);
    // Typed text may reach the repository later than the key press, so the list is checked only
    // after the search has arrived there.
    ASSERT_TRUE(waitUntil([&] { return repo().userSearch() == u"ALI"_qs; }));
    settle();
    EXPECT_EQ(shownUserNames(), (QStringList{u"Ali"_qs, u"Sara"_qs}));

    showTab(UsersScreen::rolesTabIndex);
    showTab(UsersScreen::usersTabIndex);
    // The search is kept in the repository, not in the bar: after the tab change the bar is empty
    // while the list is still filtered by "ALI".
    EXPECT_TRUE(screen->usersTab()->searchBar()->text().isEmpty());
    EXPECT_EQ(shownUserNames(), (QStringList{u"Ali"_qs, u"Sara"_qs}));

    QTest::keyClicks(screen->usersTab()->searchBar()->lineEdit(), u"555"_qs);
    // New typing replaces the kept search and is not added to it: the result is "555", not
    // "ALI555".
    ASSERT_TRUE(waitUntil([&] { return repo().userSearch() == u"555"_qs; }));
    settle();
    EXPECT_EQ(shownUserNames(), QStringList{u"Omar"_qs});
    QTest::keyClicks(screen->usersTab()->searchBar()->lineEdit(), u"9"_qs);
    // Within the same bar the text does grow, to "5559", which is not part of 0555123, so no user
    // is left.
    ASSERT_TRUE(waitUntil([&] { return repo().userSearch() == u"5559"_qs; }));
    settle();
    EXPECT_TRUE(screen->usersTab()->findChild<VEmptyState *>(u"usersEmpty"_qs)->isVisible());
}

TEST_F(UsersScreenTest, aRoleNeedsANameAndAPermissionAndSelectAllStoresEveryModule)
{
    open();
    showTab(UsersScreen::rolesTabIndex);
    press(screen->addButton());
    RoleSheet *form = sheet<RoleSheet>();
    ASSERT_TRUE(form);
    EXPECT_EQ(textOf(form, u"roleSheetTitle"_qs), u"Add New Role"_qs);
    // The name is checked first and reports at its field. Only with a name does the missing
    // permission appear, as a toast.
    press(form->saveButton());
    EXPECT_EQ(form->nameField()->errorText(), u"This field is required"_qs);

    type(form->nameField(), u" Supervisor "_qs);
    press(form->saveButton());
    // Looked up without waiting, so saving must show the toast at once.
    auto *toast = window.findChild<VToast *>();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), u"Select at least one permission"_qs);
    EXPECT_EQ(sheet<RoleSheet>(), form) << "the sheet stays open";

    // Ticks follow the buttons, and a tick clicked by hand joins the selection.
    press(form->findChild<VButton *>(u"roleSelectAll"_qs));
    EXPECT_TRUE(form->tick(P::counter)->isChecked());
    press(form->findChild<VButton *>(u"roleClearAll"_qs));
    EXPECT_FALSE(form->tick(P::counter)->isChecked());
    // The selection must be empty here, so that the click on hr below gives exactly that one
    // module.
    EXPECT_TRUE(form->selection().empty());
    QTest::mouseClick(form->tick(P::hr), Qt::LeftButton);
    EXPECT_EQ(form->selection(), std::vector<P>{P::hr});

    press(form->findChild<VButton *>(u"roleSelectAll"_qs));
    press(form->saveButton());
    ASSERT_TRUE(waitUntil([&] { return sheet<RoleSheet>() == nullptr; }));
    // The sheet closes without waiting for the write, so the new card needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return roleCard(u"Supervisor"_qs) != nullptr; }));
    // The id is made when the role is created, so the card is the only place to learn it.
    const QString id = roleCard(u"Supervisor"_qs)->role().id;
    const std::optional<AdminRole> row = rowOf(db(), id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, u"Supervisor"_qs);
    const auto &all = allModulePermissions();
    // Select all stores the modules in the order of allModulePermissions(), the same text that
    // modulesText() makes from that list.
    EXPECT_EQ(row->modules, UserRole::modulesText({all.begin(), all.end()}));
    EXPECT_FALSE(row->synced);
    EXPECT_FALSE(row->isSystem);
    // The 30 is the number of modules that exist, so adding one changes this text.
    EXPECT_EQ(textOf(roleCard(u"Supervisor"_qs), u"roleCountLine"_qs), u"0 users - 30 permissions"_qs);
}

TEST_F(UsersScreenTest, editingARoleAppendsTheTickedModule)
{
    storeRole(db(), u"cashier"_qs, u"Cashier"_qs, QStringLiteral(R"(["pos_section"])"));
    open();
    showTab(UsersScreen::rolesTabIndex);
    QTest::mouseClick(roleCard(u"Cashier"_qs), Qt::LeftButton);
    RoleSheet *form = sheet<RoleSheet>();
    ASSERT_TRUE(form);
    EXPECT_EQ(textOf(form, u"roleSheetTitle"_qs), u"Edit Role"_qs);
    EXPECT_EQ(form->nameField()->text(), u"Cashier"_qs);
    EXPECT_TRUE(form->tick(P::pos)->isChecked());
    // No Arabic name was stored, so its field must be empty and not repeat the English one.
    EXPECT_TRUE(form->findChild<VTextField *>(u"roleNameArField"_qs)->text().isEmpty());

    QTest::mouseClick(form->tick(P::order), Qt::LeftButton);
    press(form->saveButton());
    ASSERT_TRUE(waitUntil([&] { return sheet<RoleSheet>() == nullptr; }));
    // storeRole() saved the row as synced, so the change to false shows that the edit has reached
    // the table.
    ASSERT_TRUE(waitUntil([&] { return rowOf(db(), u"cashier"_qs)->synced == false; }));
    // A newly ticked module goes after those already stored, whose order is kept.
    EXPECT_EQ(rowOf(db(), u"cashier"_qs)->modules, QStringLiteral(R"(["pos_section","order_section"])"));
}

TEST_F(UsersScreenTest, theSystemRoleOpensReadOnly)
{
    storeRole(db(), u"admin"_qs, u"Admin"_qs, QStringLiteral(R"(["pos_section"])"), true);
    open();
    showTab(UsersScreen::rolesTabIndex);
    QTest::mouseClick(roleCard(u"Admin"_qs), Qt::LeftButton);
    RoleSheet *form = sheet<RoleSheet>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isReadOnly());
    EXPECT_EQ(textOf(form, u"roleSystemNote"_qs), u"System role permissions cannot be modified"_qs);
    // A read-only sheet has no save button at all, so the pointer is null, as it is for the
    // select-all button.
    EXPECT_FALSE(form->saveButton());
    EXPECT_FALSE(form->findChild<VButton *>(u"roleSelectAll"_qs));
    EXPECT_FALSE(form->nameField()->isEnabled());
    EXPECT_TRUE(form->tick(P::pos)->isChecked());
    EXPECT_FALSE(form->tick(P::pos)->isEnabled());
    // A disabled check box ignores the click, so the tick must stay off.
    QTest::mouseClick(form->tick(P::order), Qt::LeftButton);
    EXPECT_FALSE(form->tick(P::order)->isChecked());
    EXPECT_EQ(rowOf(db(), u"admin"_qs)->name, u"Admin"_qs);
}

TEST_F(UsersScreenTest, theArabicLayoutShowsTheArabicTexts)
{
    storeRole(db(), u"cashier"_qs, u"Cashier"_qs, QStringLiteral(R"(["pos_section","return_section"])"));
    // The texts follow the layout direction of the widgets. It is set before open() so that the
    // screen is built under it.
    window.setLayoutDirection(Qt::RightToLeft);
    open();
    EXPECT_EQ(textOf(screen, u"usersTitle"_qs), u"المستخدمين"_qs);
    EXPECT_EQ(screen->tabBar()->tabText(UsersScreen::rolesTabIndex), u"الأدوار"_qs);
    showTab(UsersScreen::rolesTabIndex);
    RoleCard *card = roleCard(u"Cashier"_qs);
    ASSERT_TRUE(card);
    EXPECT_EQ(textOf(card, u"roleCountLine"_qs), u"0 مستخدمون - 2 صلاحيات"_qs);
    EXPECT_EQ(card->findChild<PermissionChips *>()->labels(), (QStringList{u"نقطة البيع"_qs, u"المرتجعات"_qs}));
    QTest::mouseClick(card, Qt::LeftButton);
    // The sheet must take up the window's direction too, although it opens later.
    RoleSheet *form = sheet<RoleSheet>();
    ASSERT_TRUE(form);
    EXPECT_EQ(textOf(form, u"roleSheetTitle"_qs), u"تعديل الدور"_qs);
    EXPECT_EQ(form->nameField()->label(), u"اسم الدور"_qs);
}

TEST_F(UsersScreenTest, aRoleWriteThatFailsAfterTheSheetClosedIsReported)
{
    open();
    showTab(UsersScreen::rolesTabIndex);
    press(screen->addButton());
    RoleSheet *form = sheet<RoleSheet>();
    ASSERT_TRUE(form);
    type(form->nameField(), u"Supervisor"_qs);
    press(form->findChild<VButton *>(u"roleSelectAll"_qs));
    // Closed only once the form is filled in, so the failure comes from the write and not from
    // opening the sheet.
    db().close();
    press(form->saveButton());
    ASSERT_TRUE(waitUntil([&] { return sheet<RoleSheet>() == nullptr; })) << "the sheet does not wait for the write";
    // By now the sheet is gone, so the error has to appear in the window. Only its prefix is
    // compared, since the rest depends on the database's message.
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VToast *>() != nullptr; }));
    EXPECT_TRUE(window.findChild<VToast *>()->message().startsWith(u"Error: "_qs));
    EXPECT_EQ(window.findChild<VToast *>()->kind(), VToastKind::danger);
    // A role that was not written must not appear as a card either.
    EXPECT_TRUE(screen->rolesTab()->cards().isEmpty());
}
