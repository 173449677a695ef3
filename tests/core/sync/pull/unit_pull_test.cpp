/*
 * Runs the unit and unit conversion pulls against queued replies, then checks the rows, the id
 * map, the requests, the log and the stored cursor. A test queues its replies in the order the
 * pull will ask for them, lets the pull finish and then reads the results. Database, maps and
 * preferences live in one fixture, so a second pull builds on what the first left. A stored cursor
 * turns a full pull, which also sweeps, into a delta pull, which does not.
 */
#include "core/auth/log_capture.h"
#include "core/sync/pull/unit_pull.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

class UnitPullTest : public ::testing::Test
{
protected:
    void pullUnits()
    {
        PullContext ctx = f.context();
        await(UnitPull::units(ctx, f.clock()));
    }
    void pullConversions(PullContext ctx) { await(UnitPull::conversions(ctx)); }
    void pullConversions() { pullConversions(f.context()); }
    std::optional<QString> cursor() { return SyncTimestamps::get(f.scope.preferences(), u"units"_qs); }
    void addUnit(const QString &id, const SqlValue &serverId)
    {
        await(f.db().transaction([=](SqlConnection &c) {
            TableRows::insertRow(c, u"units"_qs, {{u"id"_qs, id}, {u"server_id"_qs, serverId}});
        }));
    }
    // Only name_ar and short_name may be NULL here; a NULL in another column would make the whole
    // text NULL. The empty name expected for id 9 therefore shows that an empty text is stored.
    QString unit(const char *serverId)
    {
        return f.one(u"SELECT name || '|' || coalesce(name_ar, '-') || '|' || coalesce(short_name, '-') || '|' || "
                     "active || '|' || version || '|' || synced FROM units WHERE server_id = ?"_qs,
                     {QString::fromLatin1(serverId)});
    }

    PullFixture f;
};

TEST_F(UnitPullTest, eachRecordBecomesItsColumns)
{
    struct Case
    {
        const char *id;
        json record;
        QString row;
    };
    // Only the number 0 switches a unit off; the text "0" and false leave active at 1. A version
    // may be text but must be a whole number: "3" gives 3, while "2.5" and "many" fall back to 1.
    const std::vector<Case> cases{
        {"1", {{"name", "Piece"}, {"short_name", "pc"}}, u"Piece|-|pc|1|1|1"_qs},
        {"2", {{"name", "Box"}, {"status", 0}}, u"Box|-|-|0|1|1"_qs},
        {"3", {{"name", "Box"}, {"status", "0"}}, u"Box|-|-|1|1|1"_qs},
        {"4", {{"name", "Box"}, {"status", false}}, u"Box|-|-|1|1|1"_qs},
        {"5", {{"name", {{"en", "Kilogram"}, {"ar", "كيلو"}}}}, u"Kilogram|كيلو|-|1|1|1"_qs},
        {"6", {{"name", R"({"en":"Litre","ar":"لتر"})"}}, u"Litre|لتر|-|1|1|1"_qs},
        {"7", {{"name", "Dozen"}, {"name_ar", "دزينة"}}, u"Dozen|دزينة|-|1|1|1"_qs},
        {"8", {{"unit_type", "kg"}, {"unit_short_name", "k"}}, u"kg|-|k|1|1|1"_qs},
        {"9", json::object(), u"|-|-|1|1|1"_qs},
        {"10", {{"name", "A"}, {"version", "3"}}, u"A|-|-|1|3|1"_qs},
        {"11", {{"name", "A"}, {"version", "2.5"}}, u"A|-|-|1|1|1"_qs},
        {"12", {{"name", "A"}, {"version", "many"}}, u"A|-|-|1|1|1"_qs},
    };
    json list = json::array();
    for (const Case &c : cases) {
        json record = c.record;
        record["id"] = std::stoi(c.id);
        list.push_back(record);
    }
    // An entry that is not an object is passed over without stopping the others, so the map ends
    // at 12 units, not 13.
    list.push_back("not a unit");
    f.reply(u"/unit/list"_qs, {{"units", list}});
    pullUnits();
    for (const Case &c : cases)
        EXPECT_EQ(unit(c.id), c.row) << c.id;
    EXPECT_EQ(f.maps.units.size(), qsizetype(cases.size()));

    // The next pull updates the same rows, and a name without Arabic clears the stored one.
    f.reply(u"/unit/list"_qs, {{"units", json::array({{{"id", 5}, {"name", "Kilo"}}})}});
    pullUnits();
    EXPECT_EQ(unit("5"), u"Kilo|-|-|1|1|1"_qs);
    EXPECT_EQ(f.one(u"SELECT count(*) FROM units"_qs), QString::number(cases.size()));
    // A missing parameter shows as "-": the first pull has no cursor and asks for everything, the
    // second sends the cursor the first one stored.
    EXPECT_EQ(f.sent(u"/unit/list"_qs, u"updated_since"_qs), (QStringList{u"-"_qs, PullFixture::notedText()}));
}

TEST_F(UnitPullTest, aFullPullWalksEveryPageBeforeItRemovesWhatTheServerNoLongerLists)
{
    addUnit(u"stale"_qs, u"900"_qs);
    // No server id: the sweep has to leave a unit the server has not seen yet.
    addUnit(u"unsent"_qs, SqlValue());
    json first = json::array();
    for (int i = 1; i <= 500; ++i)
        first.push_back({{"id", i}, {"name", std::string("U").append(std::to_string(i))}});
    f.reply(u"/unit/list"_qs, {{"units", first}, {"total", "501"}});
    f.reply(u"/unit/list"_qs, {{"data", {{"units", json::array({{{"id", 501}, {"name", "Last"}}})}}}});
    pullUnits();
    // offset counts pages from 1, not rows, so the second request sends 2 and not 500.
    EXPECT_EQ(f.sent(u"/unit/list"_qs, u"offset"_qs), (QStringList{u"1"_qs, u"2"_qs}));
    EXPECT_EQ(f.sent(u"/unit/list"_qs, u"limit"_qs), (QStringList{u"500"_qs, u"500"_qs}));
    EXPECT_EQ(unit("501"), u"Last|-|-|1|1|1"_qs);
    EXPECT_EQ(f.column(u"SELECT id FROM units WHERE id IN ('stale', 'unsent')"_qs), QStringList{u"unsent"_qs});
    EXPECT_EQ(cursor(), PullFixture::notedText());
}

TEST_F(UnitPullTest, anIncompleteWalkKeepsTheCursorAndRemovesNothing)
{
    addUnit(u"stale"_qs, u"900"_qs);
    json first = json::array();
    for (int i = 1; i <= 500; ++i)
        first.push_back({{"id", i}, {"name", "U"}});
    // With no total, a page as long as the limit of 500 makes the pull ask for another. HTML in
    // its place ends the walk as incomplete, not as an empty last page.
    f.reply(u"/unit/list"_qs, {{"units", first}});
    f.replyRaw(u"/unit/list"_qs, "<html><body>maintenance</body></html>");
    pullUnits();
    EXPECT_FALSE(cursor());
    EXPECT_EQ(f.one(u"SELECT count(*) FROM units"_qs), u"501"_qs) << "page 1 kept, nothing swept";

    // The next run asks again from the start and writes nothing twice.
    f.reply(u"/unit/list"_qs, {{"units", first}, {"total", 500}});
    pullUnits();
    // 500 shows two things at once: the units of the first run were updated in place, and the
    // complete walk swept the stale one.
    EXPECT_EQ(f.one(u"SELECT count(*) FROM units"_qs), u"500"_qs);
    EXPECT_EQ(cursor(), PullFixture::notedText());
}

TEST_F(UnitPullTest, anEmptyListMovesTheCursorAndAReplyWithoutOneDoesNot)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        bool hadCursor;
        bool moved;
        QString left; // the units with a server id afterwards
    };
    // An empty list is a valid answer. In a full pull it says the server has no units, so the
    // stored one goes (0 left); in a delta pull it says nothing changed (1 left). An object
    // without units and a bare array are no list at all, so cursor and rows stay.
    const std::vector<Case> cases{
        {"full, empty list", R"({"units": []})", false, true, u"0"_qs},
        {"delta, empty list", R"({"units": []})", true, true, u"1"_qs},
        {"no list", R"({"message": "ok"})", false, false, u"1"_qs},
        {"bare list", R"([{"id": 1}])", false, false, u"1"_qs},
        {"text total", R"({"units": [{"id": 900, "name": "U"}], "total": "1"})", false, true, u"1"_qs},
    };
    for (const Case &c : cases) {
        f.exec(u"DELETE FROM units"_qs);
        addUnit(u"u900"_qs, u"900"_qs);
        // An earlier case may have moved the cursor; left in place it would turn the full pulls
        // below into delta pulls.
        SyncTimestamps::clear(f.scope.preferences(), u"units"_qs);
        if (c.hadCursor)
            SyncTimestamps::touch(f.scope.preferences(), u"units"_qs, u"2026-01-01T00:00:00Z"_qs);
        f.replyRaw(u"/unit/list"_qs, c.body);
        pullUnits();
        const QString expected = c.moved       ? PullFixture::notedText()
                                 : c.hadCursor ? u"2026-01-01T00:00:00Z"_qs
                                               : QString();
        EXPECT_EQ(cursor().value_or(QString()), expected) << c.name;
        EXPECT_EQ(f.one(u"SELECT count(*) FROM units WHERE server_id IS NOT NULL"_qs), c.left) << c.name;
    }
}

TEST_F(UnitPullTest, conversionsAreAskedWithoutParametersAndTiedToStoredUnits)
{
    addUnit(u"kg"_qs, u"1"_qs);
    addUnit(u"g"_qs, u"2"_qs);
    // Two rows share server id 10. The pull updates the first to kg>g=1000 and leaves the second
    // at 7 with synced 0.
    f.exec(u"INSERT INTO unit_conversions (server_id, from_unit_id, to_unit_id, conversion_factor) "
           "VALUES ('10', 'g', 'kg', 7), ('10', 'g', 'kg', 7)"_qs);
    // A missing factor becomes 1 and "0.5" is read as 0.5, but "lots" drops conversion 13 rather
    // than storing a guessed factor. Unit 99 is not stored, so conversion 14 leaves no row.
    f.reply(u"/unit/conversions"_qs,
            {{"conversions",
              json::array({{{"id", 10}, {"from_unit_id", 1}, {"to_unit_id", 2}, {"conversion_factor", 1000}},
                           {{"id", 11}, {"from_unit_id", "2"}, {"to_unit_id", 1}},
                           {{"id", 12}, {"from_unit_id", 1}, {"to_unit_id", 2}, {"conversion_factor", "0.5"}},
                           {{"id", 13}, {"from_unit_id", 1}, {"to_unit_id", 2}, {"conversion_factor", "lots"}},
                           {{"id", 14}, {"from_unit_id", 1}, {"to_unit_id", 99}},
                           "junk"})}});
    LogCapture log;
    // The maps start empty, as after a full pull cleared them: the stored units are read.
    pullConversions();
    // ASSERT, because front() on an empty list would be undefined.
    ASSERT_EQ(f.requests(u"/unit/conversions"_qs).size(), 1);
    EXPECT_EQ(f.requests(u"/unit/conversions"_qs).front().query, QString());
    EXPECT_EQ(f.column(u"SELECT server_id || ':' || from_unit_id || '>' || to_unit_id || '=' || conversion_factor || "
                       "'/' || synced FROM unit_conversions ORDER BY id"_qs),
              (QStringList{u"10:kg>g=1000.0/1"_qs, u"10:g>kg=7.0/0"_qs, u"11:g>kg=1.0/1"_qs, u"12:kg>g=0.5/1"_qs}));
    EXPECT_TRUE(log.contains(u"DataSync: unit conversion 13 skipped: its conversion_factor is not a number"_qs));
    EXPECT_TRUE(log.contains(u"DataSync: synced 5 unit conversions"_qs));
}

TEST_F(UnitPullTest, aConversionsFailureIsLoggedAndTheStepCompletes)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        int status;
        QString log;
    };
    // HTML under status 200 is logged as an incomplete listing and caughtFailure is not called. A
    // 404 raises an error that the step catches, logs and hands to caughtFailure once; the wait
    // itself throws in neither case.
    const std::vector<Case> cases{
        {"html", "  <html>oops</html>", 200, u"DataSync: unit_conversions listing incomplete"_qs},
        {"not found", R"({"message": "no"})", 404, u"DataSync: unit conversions sync failed: "_qs},
    };
    for (const Case &c : cases) {
        f.replyRaw(u"/unit/conversions"_qs, c.body, c.status);
        LogCapture log;
        QStringList caught;
        PullContext ctx = f.context();
        ctx.caughtFailure = [&](const QString &error) { caught << error; };
        pullConversions(ctx);
        EXPECT_TRUE(log.contains(c.log)) << c.name;
        EXPECT_EQ(caught.size(), c.status == 200 ? 0 : 1) << c.name;
        EXPECT_EQ(f.one(u"SELECT count(*) FROM unit_conversions"_qs), u"0"_qs) << c.name;
    }
}

} // namespace
