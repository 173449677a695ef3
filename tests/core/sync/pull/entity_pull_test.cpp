/*
 * Runs EntityPull over scripted category replies and checks the outcome, the local table, the id
 * map and the stored cursor together, because a partial listing must leave the last two and any
 * unlisted row alone. A row with server id 99, which no reply lists, is put in both the table and
 * the map first; whether it survives shows if the sweep ran. The last test exercises StagedIdMap
 * alone: staging, rollback to a mark, then commit into a plain hash.
 */
#include "core/sync/pull/entity_pull.h"

#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/staged_id_map.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// An entity as the next mappers declare theirs: one page of at most 3 categories.
EntityPull::Declaration onePageOfCategories()
{
    EntityPull::Declaration entity;
    entity.entity = u"categories"_qs;
    entity.endpoint = u"/category/list"_qs;
    entity.listKey = "categories";
    // Against this size a list of 2 is a short page and a list of 3 a full one, after which more
    // may follow.
    entity.pageSize = 3;
    entity.paging = EntityPull::Paging::onePage;
    entity.cursor = EntityPull::Cursor::deviceTime;
    entity.table = u"categories"_qs;
    // With mirror set, a complete listing deletes rows whose server id it did not name. The tests
    // rely on this to see the stale row go or stay.
    entity.mirror = true;
    entity.ownMap = &PullIdMaps::categories;
    // A bare INSERT is enough here because each case builds its own fixture. Record 1 is stored as
    // local-1, and the pair goes into the staged map so that the id map holds it after the pull.
    entity.upsert = [](SqlConnection &c, const json &record, StagedIdMap &own) {
        const QString serverId = PullReaders::idText(record).value_or(QString());
        const QString id = u"local-"_qs + serverId;
        c.execute(u"INSERT INTO categories (id, server_id, name) VALUES (?, ?, ?)"_qs,
                  {id, serverId, PullReaders::str(record, "name").value_or(serverId)});
        own.insert(serverId, id);
        return true;
    };
    return entity;
}

// Ids run from 1 to count. The records carry no name, so the upsert falls back to the server id
// for that column.
json categories(int count)
{
    json list = json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back({{"id", i}});
    return json{{"categories", list}};
}

} // namespace

TEST(EntityPull, aOnePageEntityIsCompleteOnlyWhenItsPageIsNotFull)
{
    struct Case
    {
        const char *name;
        json reply;
        bool complete;
    };
    // Two records of a possible three prove the end of the list. Three of three do not, and
    // neither does one record beside a total of 9.
    const Case cases[] = {
        {"a short page", categories(2), true},
        {"a full page", categories(3), false},
        {"a total beyond the page", json{{"categories", {{{"id", 1}}}}, {"total", 9}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PullFixture f;
        PullContext context = f.context();
        f.exec(u"INSERT INTO categories (id, server_id, name) VALUES ('stale', '99', 'Gone')"_qs);
        f.maps.categories.insert(u"99"_qs, u"stale"_qs);
        f.reply(u"/category/list"_qs, c.reply);
        const EntityPull::Outcome outcome = await(EntityPull::run(context, onePageOfCategories(), f.clock()));
        EXPECT_EQ(outcome.complete, c.complete);
        EXPECT_EQ(f.sent(u"/category/list"_qs, u"offset"_qs), QStringList{u"1"_qs}) << "one request, whatever follows";
        EXPECT_EQ(f.one(u"SELECT COUNT(*) FROM categories WHERE id = 'stale'"_qs), c.complete ? u"0"_qs : u"1"_qs);
        // The cursor is written together with the sweep or not at all, so an incomplete first
        // listing leaves none and the next pull is a full one again.
        EXPECT_EQ(SyncTimestamps::get(f.scope.preferences(), u"categories"_qs),
                  c.complete ? std::optional<QString>(PullFixture::notedText()) : std::nullopt);
        EXPECT_EQ(f.maps.categories.contains(u"1"_qs), true);
        EXPECT_EQ(f.maps.categories.contains(u"99"_qs), !c.complete) << "a swept row leaves the map";
    }
}

TEST(EntityPull, aServerThatIgnoresThePageSizeIsAskedTwiceAndReadOnlyToTheSizeAsked)
{
    struct Case
    {
        const char *name;
        json reply;
    };
    // By its total, ten records at page size 3 would take four requests. The walk is still
    // expected to stop after the second, which brings the same records again.
    json counted = categories(10);
    counted["total"] = 10;
    const Case cases[] = {
        {"every page the whole list", categories(10)},
        {"every page the whole list and its total", counted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PullFixture f;
        PullContext context = f.context();
        f.exec(u"INSERT INTO categories (id, server_id, name) VALUES ('stale', '99', 'Gone')"_qs);
        f.maps.categories.insert(u"99"_qs, u"stale"_qs);
        ScriptedReply ignoring = ScriptedReply::json(u"/api/v1/category/list"_qs, 200, c.reply);
        // The script answers far more requests than expected, so it is the pull that must end the
        // walk, not a shortage of replies.
        ignoring.times = 50;
        f.server().script(ignoring);
        EntityPull::Declaration entity = onePageOfCategories();
        entity.paging = EntityPull::Paging::pages;
        const EntityPull::Outcome outcome = await(EntityPull::run(context, entity, f.clock()));
        EXPECT_EQ(f.sent(u"/category/list"_qs, u"offset"_qs), (QStringList{u"1"_qs, u"2"_qs}));
        EXPECT_EQ(outcome.received, 3);
        EXPECT_EQ(f.one(u"SELECT COUNT(*) FROM categories WHERE id <> 'stale'"_qs), u"3"_qs);
        EXPECT_FALSE(outcome.complete) << "what lies past the first page never came";
        EXPECT_EQ(f.one(u"SELECT COUNT(*) FROM categories WHERE id = 'stale'"_qs), u"1"_qs);
        EXPECT_EQ(SyncTimestamps::get(f.scope.preferences(), u"categories"_qs), std::nullopt);
    }
}

TEST(StagedIdMap, aRolledBackSavepointWithdrawsOnlyWhatItAdded)
{
    StagedIdMap map(QHash<QString, QString>{{u"1"_qs, u"a"_qs}});
    map.insert(u"2"_qs, u"b"_qs);
    const size_t mark = map.mark();
    // Key 2 is staged a second time after the mark. Rolling back has to bring the earlier b back,
    // not merely drop the key.
    map.insert(u"2"_qs, u"b2"_qs);
    map.insert(u"3"_qs, u"c"_qs);
    map.rollbackTo(mark);
    EXPECT_EQ(map.value(u"1"_qs), std::optional<QString>(u"a"_qs));
    EXPECT_EQ(map.value(u"2"_qs), std::optional<QString>(u"b"_qs));
    EXPECT_FALSE(map.value(u"3"_qs));
    // The target starts with just the base pair. Committing adds 2 as b, while 3, withdrawn by the
    // rollback, must not reach it.
    QHash<QString, QString> service{{u"1"_qs, u"a"_qs}};
    map.commitInto(service);
    EXPECT_EQ(service, (QHash<QString, QString>{{u"1"_qs, u"a"_qs}, {u"2"_qs, u"b"_qs}}));
}
