/*
 * Checks the controller that hands out one live list per screen and saves presets for the current
 * user. Its writes go through the repository to the database, whose change announcement makes the
 * lists query again, so a list held by a second controller follows too. An awaited write can be
 * read back from its row at once, but a list catches up later, which is why list checks go through
 * waitUntil.
 */
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/saved_filters_list.h"

#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {
QStringList namesOf(const SavedFiltersList &list)
{
    QStringList names;
    for (const SavedFilter &f : list.state().filters)
        names << f.name();
    return names;
}

class SavedFiltersControllerTest : public ::testing::Test
{
protected:
    // Reads the stored row past the repository and the lists, so a test can tell NULL from a
    // value.
    SqlRow row(const QString &id)
    {
        return await(scope.database().rawSelect(u"SELECT * FROM saved_filters WHERE id = ?"_qs, {id})).at(0);
    }

    // The order of these members matters: the repository uses the scope's database and the
    // controller uses the repository, so they are built in this order and destroyed in reverse.
    TestScope scope;
    SavedFiltersRepository repo{scope.database()};
    SavedFiltersController controller{repo};
};
} // namespace

TEST_F(SavedFiltersControllerTest, newPresetsBelongToTheCurrentUserAndListsFollowTheUser)
{
    SavedFiltersList *orders = controller.list(u"orders"_qs);
    EXPECT_EQ(controller.list(u"orders"_qs), orders) << "one list per screen";
    EXPECT_FALSE(orders->state().loaded);
    ASSERT_TRUE(waitUntil([&] { return orders->state().loaded; }));
    EXPECT_TRUE(orders->state().filters.empty());

    const QString anonymous = await(controller.create(u"orders"_qs, u"saved signed out"_qs, u"{}"_qs));
    ASSERT_TRUE(waitUntil([&] { return namesOf(*orders) == QStringList{u"saved signed out"_qs}; }));

    // The list object stays the same across a change of user; its state is reset and filled again.
    // Holders of the pointer need not ask for a new list.
    controller.setUserServerId(7);
    EXPECT_FALSE(orders->state().loaded) << "another user's list starts loading afresh";
    ASSERT_TRUE(waitUntil([&] { return orders->state().loaded; }));
    EXPECT_TRUE(orders->state().filters.empty()) << "presets saved without a user are not user 7's";

    const QString mine = await(controller.create(u"orders"_qs, u"user 7's"_qs, u"{}"_qs));
    EXPECT_EQ(row(mine).integer(u"user_server_id"), 7);
    EXPECT_TRUE(isNull(row(anonymous).value(u"user_server_id")));
    ASSERT_TRUE(waitUntil([&] { return namesOf(*orders) == QStringList{u"user 7's"_qs}; }));

    // No user means the presets stored with a NULL user, not the presets of every user, so user
    // 7's preset drops out again.
    controller.setUserServerId(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return namesOf(*orders) == QStringList{u"saved signed out"_qs}; }));
}

TEST_F(SavedFiltersControllerTest, everyChangeRefreshesEveryListOfTheScreenInOrder)
{
    SavedFiltersList *orders = controller.list(u"orders"_qs);
    // The second controller has lists of its own and shares only the repository, so what reaches
    // its list must have come by way of the database.
    SavedFiltersController other(repo);
    SavedFiltersList *sameScreen = other.list(u"orders"_qs);
    const QString a = await(controller.create(u"orders"_qs, u"a"_qs, u"{}"_qs));
    const QString b = await(controller.create(u"orders"_qs, u"b"_qs, u"{}"_qs));
    ASSERT_TRUE(waitUntil([&] { return namesOf(*sameScreen).size() == 2; }));

    // The pin outranks the last use: a has just been used and b never was, yet b comes first.
    await(controller.togglePin(b, true));
    await(controller.touchLastUsed(a));
    ASSERT_TRUE(waitUntil([&] { return namesOf(*orders) == QStringList({u"b"_qs, u"a"_qs}); }));
    EXPECT_TRUE(orders->state().filters.front().isPinned());

    await(controller.rename(a, u"renamed"_qs));
    ASSERT_TRUE(waitUntil([&] { return namesOf(*sameScreen) == QStringList({u"b"_qs, u"renamed"_qs}); }));

    await(controller.remove(b));
    ASSERT_TRUE(waitUntil([&] { return namesOf(*orders) == QStringList{u"renamed"_qs}; }));
}

TEST_F(SavedFiltersControllerTest, choosingNoIconOrColourInAnEditClearsTheStoredOne)
{
    const QString id = await(controller.create(u"orders"_qs, u"n"_qs, u"{}"_qs, SavedFilterIcon::presets().at(9),
                                               QColor::fromRgba(0xFF8B5CF6)));

    // Here an empty value means "clear", not "keep": both columns are written on each call.
    // Passing icon 2 and no colour therefore replaces the icon and sets the stored colour to NULL.
    await(controller.updateAppearance(id, SavedFilterIcon::presets().at(2), std::nullopt));
    EXPECT_EQ(row(id).integer(u"icon_code_point"), SavedFilterIcon::presets().at(2).codePoint);
    EXPECT_TRUE(isNull(row(id).value(u"color_value")));

    await(controller.updateAppearance(id, std::nullopt, QColor::fromRgba(0xFF14B8A6)));
    EXPECT_TRUE(isNull(row(id).value(u"icon_code_point")));
    EXPECT_EQ(row(id).integer(u"color_value"), 0xFF14B8A6);

    await(controller.rename(id, u"still no icon"_qs));
    EXPECT_TRUE(isNull(row(id).value(u"icon_code_point")));
    EXPECT_EQ(row(id).integer(u"color_value"), 0xFF14B8A6) << "a rename leaves the appearance alone";
}

TEST_F(SavedFiltersControllerTest, aFailedQueryEndsTheListWithItsError)
{
    SavedFiltersList *orders = controller.list(u"orders"_qs);
    // The first load has to succeed before the database is closed, so that the error comes from a
    // repeated query.
    ASSERT_TRUE(waitUntil([&] { return orders->state().loaded; }));
    scope.database().close();
    // The change is announced by hand, because a closed database can no longer complete a write
    // that would announce it.
    scope.database().markTablesChanged({u"saved_filters"_qs});
    ASSERT_TRUE(waitUntil([&] { return orders->state().error.has_value(); }));
    EXPECT_FALSE(orders->state().error->isEmpty());
    EXPECT_TRUE(orders->state().filters.empty());

    // Nothing follows an ended list any more.
    int changes = 0;
    // Connected only after the error has arrived, so the counter sees later changes alone. The two
    // rounds of event processing below give queued work a chance to run before the count is
    // checked.
    QObject::connect(orders, &SavedFiltersList::changed, [&] { ++changes; });
    scope.database().markTablesChanged({u"saved_filters"_qs});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(orders->state().error.has_value());
}
