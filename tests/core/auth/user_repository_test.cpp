/*
 * Tests user management, which keeps roles in the database and users in memory. storeRole writes
 * rows straight to the table, loadedRepository builds a repository and waits for its first load,
 * and the tests then compare the repository's state with the row that rowOf reads back. Role
 * changes go to the table and return through a reload, so a row written behind the repository
 * stays unseen until the next load. Users live in the state alone and are gone after a restart.
 */
#include "core/auth/user_repository.h"

#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {
using P = ModulePermission;

// A fixed time in the past, so that a createdAt kept from the pull can be told from one stamped
// during the test.
const DateTime kPulledAt = DateTime::fromUnixSeconds(1'690'000'000);

// A role as the pull stores it.
void storeRole(AppDatabase &db, const QString &id, const QString &name, const QString &modules, bool isSystem = false)
{
    AdminRolesCompanion row = AdminRolesCompanion::insert(id, name);
    // Derived from the local id, so "cashier" gets "srv-cashier". Together with synced it marks a
    // row the server already knows.
    row.serverId = std::optional<QString>(QStringLiteral("srv-") + id);
    row.modules = modules;
    row.isSystem = isSystem;
    row.synced = true;
    row.createdAt = kPulledAt;
    await(db.insert(row));
}

// Reads the table directly and not the repository's state, so a test can see the two disagree. No
// value means that the row does not exist.
std::optional<AdminRole> rowOf(AppDatabase &db, const QString &id)
{
    const auto rows = await(db.select(db.adminRoles(), QStringLiteral("id = ?"), {id}));
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

// Keeps the order of the state, so comparing with a list checks the order of the roles as well as
// their names.
QStringList roleNames(const UserRepository &repo)
{
    QStringList names;
    for (const UserRole &role : repo.state().roles)
        names << role.name;
    return names;
}

// A repository whose first load of the roles has finished.
std::unique_ptr<UserRepository> loadedRepository(AppDatabase &db)
{
    auto repo = std::make_unique<UserRepository>(db);
    // The spy is attached after construction, so this works only because the first load ends
    // later, in the event loop. If changed were emitted inside the constructor, the wait would
    // miss it.
    QSignalSpy changed(repo.get(), &UserRepository::changed);
    // An EXPECT does not stop the helper: after a time-out the repository is still returned, and
    // the caller's own checks run on a state that may hold no roles.
    EXPECT_TRUE(waitUntil([&] { return changed.count() > 0; }));
    return repo;
}
} // namespace

TEST(UserRole, readsTheModulesOfARowAndSkipsWhatItCannotRead)
{
    // Inside a valid list, repeats and unknown entries are dropped one by one, such as
    // returns_section, whose real key is singular. Text that is not a JSON list, the empty text
    // included, gives no permissions and throws nothing.
    const struct
    {
        const char *modules;
        std::vector<P> expected;
    } cases[] = {
        {"[]", {}},
        {R"(["pos_section","pos_section"])", {P::pos}},
        {R"(["order_section","return_section","returns_section","dashboard_section"])",
         {P::order, P::returns, P::dashboard}},
        {R"([7,"counter_section",null])", {P::counter}},
        {"not json", {}},
        {R"({"modules":["pos_section"]})", {}},
        {R"("pos_section")", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        AdminRole row;
        row.id = QStringLiteral("r1");
        row.name = QStringLiteral("Cashier");
        row.modules = QString::fromUtf8(c.modules);
        // Set in every case to show that the other columns are carried over even when the modules
        // cannot be read.
        row.isSystem = true;
        const UserRole role = UserRole::fromDbRow(row);
        EXPECT_EQ(role.permissions, c.expected) << c.modules;
        EXPECT_EQ(role.id, QStringLiteral("r1"));
        EXPECT_EQ(role.name, QStringLiteral("Cashier"));
        EXPECT_TRUE(role.isSystem);
    }
    // Writing keeps the given order, and no permissions become "[]", which is still a JSON list
    // that fromDbRow can read.
    EXPECT_EQ(UserRole::modulesText({P::returns, P::pos}), QStringLiteral(R"(["return_section","pos_section"])"));
    EXPECT_EQ(UserRole::modulesText({}), QStringLiteral("[]"));
}

TEST(UserRepository, loadsTheStoredRolesWhenMadeAndABrokenRowHasNoPermissions)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    storeRole(db, QStringLiteral("admin"), QStringLiteral("Admin"), QStringLiteral("[]"), true);
    storeRole(db, QStringLiteral("cashier"), QStringLiteral("Cashier"),
              QStringLiteral(R"(["pos_section","order_section"])"));
    storeRole(db, QStringLiteral("broken"), QStringLiteral("Broken"), QStringLiteral("[pos_section"));

    auto repo = loadedRepository(db);
    // Roles come in the order they were stored; sorted by name, Broken would stand before Cashier.
    ASSERT_EQ(roleNames(*repo), (QStringList{u"Admin"_qs, u"Cashier"_qs, u"Broken"_qs}));
    EXPECT_TRUE(repo->state().roles[0].isSystem);
    EXPECT_EQ(repo->state().roles[1].permissions, (std::vector<P>{P::pos, P::order}));
    // The stored text lacks its quotes and closing bracket. The role still appears in the list,
    // only without permissions, so one bad row does not spoil the load.
    EXPECT_TRUE(repo->state().roles[2].permissions.empty());
    EXPECT_TRUE(repo->state().users.empty());
    EXPECT_EQ(repo->getRoleById(u"cashier"_qs)->name, u"Cashier"_qs);
    EXPECT_FALSE(repo->getRoleById(u"nobody"_qs));
    // getRoleName always has text to show, whereas getRoleById returns an empty result for the
    // same id.
    EXPECT_EQ(repo->getRoleName(u"nobody"_qs), u"Unknown"_qs);

    // The table changing under it (the pull) shows only after the next load.
    storeRole(db, QStringLiteral("late"), QStringLiteral("Late"), QStringLiteral("[]"));
    EXPECT_EQ(repo->state().roles.size(), 3u);
    await(repo->loadRolesFromDb());
    EXPECT_EQ(roleNames(*repo), (QStringList{u"Admin"_qs, u"Cashier"_qs, u"Broken"_qs, u"Late"_qs}));
}

TEST(UserRepository, addRoleStoresAnUnsyncedLocalRowAndReloads)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    auto repo = loadedRepository(db);
    // The time is taken before the call and again after it, so createdAt can be checked as lying
    // between the two without a fixed clock.
    const qint64 before = DateTime::now().toUnixSeconds();
    const QString id = await(repo->addRole(u"Stock keeper"_qs, {P::stock, P::pos, P::stockTake}));

    const std::optional<AdminRole> row = rowOf(db, id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, u"Stock keeper"_qs);
    // The column keeps the order the caller passed, and the reload below gives the permissions
    // back in that same order.
    EXPECT_EQ(row->modules, QStringLiteral(R"(["stock_section","pos_section","stock_take_section"])"));
    EXPECT_TRUE(row->active);
    EXPECT_FALSE(row->isSystem);
    EXPECT_FALSE(row->synced);
    // A role made here has no server id yet; with synced false this sets it apart from the rows
    // storeRole writes.
    EXPECT_FALSE(row->serverId);
    EXPECT_GE(row->createdAt.toUnixSeconds(), before);
    EXPECT_LE(row->createdAt.toUnixSeconds(), DateTime::now().toUnixSeconds());

    // No load is asked for here: addRole has already refreshed the state by the time its task
    // ends.
    ASSERT_EQ(repo->state().roles.size(), 1u);
    EXPECT_EQ(repo->state().roles[0].id, id);
    EXPECT_EQ(repo->state().roles[0].permissions, (std::vector<P>{P::stock, P::pos, P::stockTake}));
}

TEST(UserRepository, updateRoleRewritesNameAndModulesOfAPulledRoleAsUnsynced)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    storeRole(db, u"cashier"_qs, u"Cashier"_qs, QStringLiteral(R"(["pos_section"])"));
    auto repo = loadedRepository(db);

    await(repo->updateRole(u"cashier"_qs, u"Senior cashier"_qs, {P::order, P::pos}));
    const std::optional<AdminRole> row = rowOf(db, u"cashier"_qs);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, u"Senior cashier"_qs);
    EXPECT_EQ(row->modules, QStringLiteral(R"(["order_section","pos_section"])"));
    // storeRole had set this to true. The edit has to clear it, or the changed row would still
    // pass for one that matches the server.
    EXPECT_FALSE(row->synced);
    // Every other column stays as the pull left it.
    EXPECT_EQ(row->serverId, std::optional<QString>(u"srv-cashier"_qs));
    EXPECT_TRUE(row->active);
    EXPECT_EQ(row->createdAt.toUnixSeconds(), kPulledAt.toUnixSeconds());
    EXPECT_EQ(repo->getRoleName(u"cashier"_qs), u"Senior cashier"_qs);
    EXPECT_EQ(repo->state().roles[0].permissions, (std::vector<P>{P::order, P::pos}));
}

TEST(UserRepository, systemUnknownAndNotYetLoadedRolesAreLeftAlone)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    storeRole(db, u"admin"_qs, u"Admin"_qs, QStringLiteral(R"(["pos_section"])"), true);
    auto repo = loadedRepository(db);
    // Added to the table after the last load: the guard does not know it.
    storeRole(db, u"late"_qs, u"Late"_qs, QStringLiteral("[]"));

    // One id for each way of being left alone: a system role, a row the loaded state does not
    // hold, and an id with no row. For the last one rowOf gives no value before and after.
    for (const QString &id : {u"admin"_qs, u"late"_qs, u"nobody"_qs}) {
        const std::optional<AdminRole> before = rowOf(db, id);
        // A new spy for each id, so the count covers this round alone. Zero shows that a refused
        // call does not even reload.
        QSignalSpy changed(repo.get(), &UserRepository::changed);
        await(repo->updateRole(id, u"Renamed"_qs, {P::hr}));
        await(repo->removeRole(id));
        EXPECT_EQ(rowOf(db, id), before) << id.toStdString();
        EXPECT_EQ(changed.count(), 0) << id.toStdString();
    }
    // Late is in the table but still not in the state, because none of the refused calls loaded
    // the roles again.
    EXPECT_EQ(roleNames(*repo), QStringList{u"Admin"_qs});
}

TEST(UserRepository, removeRoleDeletesTheRowAndItsUsersReadUnknown)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    storeRole(db, u"cashier"_qs, u"Cashier"_qs, QStringLiteral(R"(["pos_section"])"));
    storeRole(db, u"manager"_qs, u"Manager"_qs, QStringLiteral(R"(["report_section"])"));
    auto repo = loadedRepository(db);
    // Returns the id directly with nothing to await, since adding a user does not touch the
    // database.
    const QString userId = repo->addUser(u"Ali"_qs, u"ali@example.com"_qs, std::nullopt, u"cashier"_qs);

    await(repo->removeRole(u"cashier"_qs));
    EXPECT_FALSE(rowOf(db, u"cashier"_qs));
    EXPECT_EQ(roleNames(*repo), QStringList{u"Manager"_qs});
    ASSERT_EQ(repo->state().users.size(), 1u);
    EXPECT_EQ(repo->state().users[0].id, userId);
    // Removing a role does not touch its users: the user keeps the old id, and only the name
    // lookup falls back to "Unknown".
    EXPECT_EQ(repo->state().users[0].roleId, u"cashier"_qs);
    EXPECT_EQ(repo->getRoleName(repo->state().users[0].roleId), u"Unknown"_qs);
}

TEST(UserRepository, aDatabaseErrorReachesTheCallerAndKeepsTheRoles)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    storeRole(db, u"cashier"_qs, u"Cashier"_qs, QStringLiteral(R"(["pos_section"])"));
    auto repo = loadedRepository(db);
    // A copy taken before closing. Since all four failing calls must leave the state equal to it,
    // a change may show only after the database has accepted it.
    const UserManagementState before = repo->state();
    db.close();

    EXPECT_THROW(await(repo->addRole(u"New"_qs, {P::pos})), std::exception);
    EXPECT_THROW(await(repo->updateRole(u"cashier"_qs, u"New"_qs, {P::pos})), std::exception);
    EXPECT_THROW(await(repo->removeRole(u"cashier"_qs)), std::exception);
    EXPECT_THROW(await(repo->loadRolesFromDb()), std::exception);
    EXPECT_EQ(repo->state(), before);

    // A repository whose first load fails starts with no roles and says so only in the log.
    UserRepository fresh(db);
    // Lets the failed first load run its course. Nobody awaits that load, so its error has no
    // caller to reach and must not escape from the event loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fresh.state().roles.empty());
}

TEST(UserRepository, usersAreAddedUpdatedToggledAndRemovedInMemory)
{
    TestScope scope;
    auto repo = loadedRepository(scope.database());
    QSignalSpy changed(repo.get(), &UserRepository::changed);

    const QString first = repo->addUser(u"Ali"_qs, u"ali@example.com"_qs, u"0501"_qs, u"r1"_qs);
    const QString second = repo->addUser(u"Ali Two"_qs, u"ali@example.com"_qs, std::nullopt, u"r2"_qs);
    EXPECT_NE(first, second) << "the same e-mail twice gives two users";
    ASSERT_EQ(repo->state().users.size(), 2u);
    // A copy and not a reference, because the updates below replace what the state holds and the
    // old createdAt is still needed for comparison.
    const AppUser added = repo->state().users[0];
    EXPECT_EQ(added.id, first);
    EXPECT_TRUE(added.active);
    EXPECT_EQ(added.phone, std::optional<QString>(u"0501"_qs));
    EXPECT_FALSE(repo->state().users[1].phone);
    EXPECT_FALSE(added.createdAt.isUtc());

    // No phone and no role: the user's own stay.
    repo->updateUser(first, u"Ali B"_qs, u"b@example.com"_qs, std::nullopt, std::nullopt);
    AppUser updated = repo->state().users[0];
    EXPECT_EQ(updated.name, u"Ali B"_qs);
    EXPECT_EQ(updated.email, u"b@example.com"_qs);
    EXPECT_EQ(updated.phone, std::optional<QString>(u"0501"_qs));
    EXPECT_EQ(updated.roleId, u"r1"_qs);
    EXPECT_EQ(updated.createdAt, added.createdAt);
    // The same call with values replaces phone and role, in contrast to the empty ones above,
    // which mean "keep".
    repo->updateUser(first, u"Ali B"_qs, u"b@example.com"_qs, u"0777"_qs, u"r2"_qs);
    updated = repo->state().users[0];
    EXPECT_EQ(updated.phone, std::optional<QString>(u"0777"_qs));
    EXPECT_EQ(updated.roleId, u"r2"_qs);
    EXPECT_EQ(repo->state().users[1].name, u"Ali Two"_qs) << "other users stay";

    const int changesBefore = int(changed.count());
    const UserManagementState unchanged = repo->state();
    // An unknown id alters no user, yet changed is emitted once. A listener therefore cannot take
    // the signal as proof that something differs.
    repo->updateUser(u"nobody"_qs, u"X"_qs, u"x@x"_qs, std::nullopt, std::nullopt);
    EXPECT_EQ(repo->state(), unchanged);
    EXPECT_EQ(changed.count(), changesBefore + 1) << "a new state is still set";

    // Each call flips the flag, so two calls bring the user back to active; the other user must
    // not move with it.
    repo->toggleUserActive(second);
    EXPECT_FALSE(repo->state().users[1].active);
    EXPECT_TRUE(repo->state().users[0].active);
    repo->toggleUserActive(second);
    EXPECT_TRUE(repo->state().users[1].active);

    repo->removeUser(first);
    ASSERT_EQ(repo->state().users.size(), 1u);
    EXPECT_EQ(repo->state().users[0].id, second);
}

TEST(UserRepository, usersAreGoneAfterARestartWhileRolesStay)
{
    TestScope scope;
    scope.appScope().userRepository().addUser(u"Ali"_qs, u"ali@example.com"_qs, std::nullopt, u"r1"_qs);
    // Awaited, so the role is in the database before it is reopened below.
    const QString roleId = await(scope.appScope().userRepository().addRole(u"Cashier"_qs, {P::pos}));
    ASSERT_EQ(scope.appScope().userRepository().state().users.size(), 1u);

    scope.reopenDatabase();
    // Fetched again after the reopening, and the spy is attached before the event loop runs, so
    // the first load of this repository is not missed.
    UserRepository &again = scope.appScope().userRepository();
    QSignalSpy changed(&again, &UserRepository::changed);
    ASSERT_TRUE(waitUntil([&] { return changed.count() > 0; }));
    EXPECT_TRUE(again.state().users.empty());
    ASSERT_EQ(again.state().roles.size(), 1u);
    EXPECT_EQ(again.state().roles[0].id, roleId);
}
