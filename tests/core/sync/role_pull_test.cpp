/*
 * Checks how roles and the signed-in user's profile are pulled, using scripted replies and reading
 * back the table, the cursor and the requests sent. The stored cursor steers a role pull: with
 * one, the request asks for changes since then and removes nothing, and without one, a complete
 * walk of the pages also deletes server roles that were not listed. Only a walk that reached its
 * end moves the cursor. The profile test borrows the fixture's server and database but builds its
 * own service, because it needs a callback wired in.
 */
#include "core/auth/log_capture.h"
#include "core/storage/preferences.h"
#include "core/sync/sync_timestamps.h"
#include "pull_service_fixture.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

struct Roles : PullServiceFixture
{
    Roles() { make(); }

    // Replies to the same path are used in the order they were scripted, so a walk over several
    // pages needs one call for each page, made before the pull.
    void answer(const json &body, int times = 1) { script(u"/role/list"_qs, 200, body, times); }
    void syncRoles() { await(service->syncRoles()); }
    // server id -> "name|modules|active|is_system|synced"
    QMap<QString, QString> stored()
    {
        // Roles without a server id share the key "-", so several local ones would show up as a
        // single entry.
        QMap<QString, QString> rows;
        for (const SqlRow &r : await(scope.database().rawSelect(
                 u"SELECT IFNULL(server_id, '-'), name || '|' || modules || '|' || active || '|' || is_system || '|' "
                 u"|| synced FROM admin_roles"_qs)))
            rows.insert(sqlValueText(r.at(0)), sqlValueText(r.at(1)));
        return rows;
    }
    // Returns "id|created_at" and not the id alone, so one comparison shows that both survived a
    // pull. It is empty when no role has that server id.
    QString localId(const QString &serverId)
    {
        const SqlRows rows = await(scope.database().rawSelect(
            u"SELECT id || '|' || created_at FROM admin_roles WHERE server_id = ?"_qs, {serverId}));
        return rows.empty() ? QString() : sqlValueText(rows.front().at(0));
    }
    std::optional<QString> cursor() { return SyncTimestamps::get(scope.preferences(), u"roles"_qs); }
    QList<RecordedRequest> asked() { return server.server().requestsTo(api(u"/role/list"_qs)); }
};

} // namespace

TEST(RolePull, eachRoleIsStoredAsTheServerDescribesIt)
{
    Roles r;
    // The list sits under "data" here and at the top level in the tests below; both shapes are
    // read.
    r.answer(json{{"data",
                   {{"role",
                     {json{{"id", 1}, {"name", "Admin"}, {"modules", {"pos", "orders"}}},
                      json{{"id", 2}, {"name", {{"ar", "كاشير"}}}, {"modules", "[\"pos\"]"}, {"status", 0}},
                      json{{"id", 7}, {"modules", {{"pos", true}}}, {"status", "0"}},
                      json{{"id", "8"}, {"name", "Clerk"}, {"modules", "pos, orders"}}, "not a role",
                      json{{"name", "no id"}}}}}}});
    r.syncRoles();
    const QMap<QString, QString> rows = r.stored();
    // Six entries give four rows: the plain string and the entry without an id are skipped, and
    // they do not stop the others.
    EXPECT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.value(u"1"_qs), u"Admin|[\"pos\",\"orders\"]|1|1|1"_qs);
    // A name given by language yields its text, modules sent as JSON text are parsed, and the
    // number 0 makes the role inactive.
    EXPECT_EQ(rows.value(u"2"_qs), u"كاشير|[\"pos\"]|0|0|1"_qs);
    // A missing name becomes "Role 7", modules that are an object become an empty list, and the
    // text "0", unlike the number, leaves the role active.
    EXPECT_EQ(rows.value(u"7"_qs), u"Role 7|[]|1|0|1"_qs);
    // "pos, orders" is not a JSON list, so no modules are stored.
    EXPECT_EQ(rows.value(u"8"_qs), u"Clerk|[]|1|0|1"_qs);
    ASSERT_EQ(r.asked().size(), 1);
    // "offset" counts pages from 1, not rows: the paging test sees 2 for the second page. Six
    // entries are fewer than the limit of 500, so no further page is asked for.
    EXPECT_EQ(r.asked().front().query, u"limit=500&offset=1"_qs);
}

TEST(RolePull, aSecondPullKeepsTheLocalIdsAndOnlyAFullListingRemovesRoles)
{
    Roles r;
    // A role made on this device, never on the server: it stays whatever the server lists.
    await(r.scope.database().rawExecute(u"INSERT INTO admin_roles (id, name) VALUES ('mine', 'Mine')"_qs));
    r.answer(json{{"role", {json{{"id", 1}, {"name", "Admin"}}, json{{"id", 2}, {"name", "Cashier"}}}}});
    r.syncRoles();
    const QString admin = r.localId(u"1"_qs);
    ASSERT_FALSE(admin.isEmpty());
    // A short single page is a complete walk, so the cursor is set and the next pull becomes a
    // partial one.
    ASSERT_TRUE(r.cursor().has_value());

    // With a cursor nothing is removed, and a known role keeps its id and creation time.
    r.answer(json{{"role", {json{{"id", 1}, {"name", "Owner"}}}}});
    r.syncRoles();
    EXPECT_EQ(r.localId(u"1"_qs), admin);
    EXPECT_EQ(r.stored().value(u"1"_qs).section(u'|', 0, 0), u"Owner"_qs);
    EXPECT_TRUE(r.stored().contains(u"2"_qs));
    EXPECT_TRUE(r.asked().back().query.contains(u"updated_since="_qs));

    // Without one the listing is the whole truth.
    SyncTimestamps::clear(r.scope.preferences(), u"roles"_qs);
    r.answer(json{{"role", {json{{"id", 1}, {"name", "Owner"}}}}});
    r.syncRoles();
    // Role 2 was not listed and is gone. The local role stays under "-", which sorts before "1"
    // among the map's keys.
    EXPECT_EQ(r.stored().keys(), (QStringList{u"-"_qs, u"1"_qs}));
}

TEST(RolePull, theRoleListIsWalkedPageByPageAndAnIncompleteWalkRemovesNothingAndKeepsTheCursor)
{
    Roles r;
    // A role the server never lists; whether it is still there shows if a pull removed anything.
    await(r.scope.database().rawExecute(
        u"INSERT INTO admin_roles (id, server_id, name) VALUES ('old', '9999', 'Gone on the server')"_qs));
    json firstPage = json::array();
    for (int id = 1; id <= 500; ++id)
        firstPage.push_back(json{{"id", id}, {"name", "Role"}});
    // The total is text here and a number further down, and either one leads on to the second
    // page.
    r.answer(json{{"role", firstPage}, {"total", "501"}});
    // A 200 whose body is not JSON cuts the walk short without an exception, unlike the error
    // status in the next test.
    r.server.server().script(ScriptedReply::raw(PullServiceFixture::api(u"/role/list"_qs), 200, "<html>busy</html>"));
    r.syncRoles();
    EXPECT_EQ(r.asked().size(), 2);
    EXPECT_EQ(r.asked().back().query, u"limit=500&offset=2"_qs);
    // The 500 roles of the first page plus the planted one.
    EXPECT_EQ(r.stored().size(), 501) << "the first page is kept, nothing removed";
    EXPECT_FALSE(r.cursor().has_value());

    r.answer(json{{"role", firstPage}, {"total", 501}});
    r.answer(json{{"role", {json{{"id", 501}, {"name", "Last"}}}}, {"total", 501}});
    r.syncRoles();
    // Again 501, but a different set: role 501 has come and 9999 has gone, which the next check
    // tells apart.
    EXPECT_EQ(r.stored().size(), 501);
    EXPECT_FALSE(r.stored().contains(u"9999"_qs));
    EXPECT_TRUE(r.cursor().has_value());
}

TEST(RolePull, aFailedPageEndsThePullWithItsErrorAndTheCursorStays)
{
    Roles r;
    SyncTimestamps::touch(r.scope.preferences(), u"roles"_qs, u"2026-12-01T10:00:00.000+03:00"_qs);
    r.script(u"/role/list"_qs, 500, json{{"message", "down"}});
    // An error status on a page leaves syncRoles as an exception, so the caller has to handle it.
    EXPECT_THROW(r.syncRoles(), HttpError);
    EXPECT_EQ(r.cursor(), u"2026-12-01T10:00:00.000+03:00"_qs);
    ASSERT_EQ(r.asked().size(), 1);
    // The colons and the plus sign of the cursor are percent-encoded, since a bare "+" in a query
    // can be read as a blank.
    EXPECT_EQ(r.asked().front().query, u"limit=500&offset=1&updated_since=2026-12-01T10%3A00%3A00.000%2B03%3A00"_qs);
}

TEST(ProfilePull, anObjectReachesTheCallbackAndAnythingElseIsIgnoredSilently)
{
    PullServiceFixture f;
    std::vector<json> profiles;
    DataSyncService::Wiring wiring;
    wiring.client = f.scope.appScope().tenantHttpClient();
    wiring.preferences = &f.scope.preferences();
    // The callback writes to a vector declared before the service, so the vector outlives it.
    wiring.callbacks.onProfileSynced = [&](const json &p) { profiles.push_back(p); };
    DataSyncService withCallback(f.scope.database(), std::move(wiring));

    f.script(u"/profile"_qs, 200, json{{"id", 3}, {"role_id", 2}});
    LogCapture log;
    await(withCallback.syncCurrentUserProfile());
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles.front()["role_id"], 2);
    EXPECT_TRUE(log.contains(u"DataSyncService: user profile synced (role_id=2)"_qs));

    // A new capture, so the line logged by the first pull does not count here.
    LogCapture quiet;
    f.script(u"/profile"_qs, 200, json::array({1, 2}));
    await(withCallback.syncCurrentUserProfile());
    EXPECT_EQ(profiles.size(), 1u);
    EXPECT_TRUE(quiet.lines().filter(u"DataSyncService"_qs).isEmpty());

    f.script(u"/profile"_qs, 503, json{{"message", "later"}});
    // Unlike a failed role pull, a failed profile pull does not throw; it leaves one line in the
    // log.
    await(withCallback.syncCurrentUserProfile());
    EXPECT_EQ(quiet.lines().filter(u"DataSyncService: profile sync failed: "_qs).size(), 1);
}
