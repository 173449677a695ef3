/*
 * Runs the partner and fixed asset pulls against queued server replies and checks what reaches the
 * local tables, the returned outcome and the stored cursors. A test queues replies for a path,
 * awaits the pull through the fixture's helpers and reads the database or the preferences back as
 * text. Replies for one path are used up in the order they were queued, so they must be in place
 * before the pull that asks for them. A cursor left by one pull turns the next pull of that list
 * into a delta; clearing it makes the next one a full pull.
 */
#include "core/api/http_error.h"
#include "core/db/date_time.h"
#include "core/sync/pull/people_pulls.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

const QString kPartners = u"/partner/list"_qs;
const QString kAssets = u"/asset/list"_qs;

// Gives consecutive ids from first, so numbered(201, 50) covers 201 to 250. The records carry no
// times, so a pull that completes with them sets its cursor to the device time.
json numbered(int first, int count)
{
    json list = json::array();
    for (int i = first; i < first + count; ++i)
        list.push_back({{"id", i}, {"name", QStringLiteral("N%1").arg(i).toStdString()}});
    return list;
}

class PartnerAssetPullTest : public ::testing::Test, public PullFixture
{
protected:
    // The optional stays empty until here, and as gtest builds a new fixture object for each test,
    // no test sees the context of another.
    void SetUp() override { ctx.emplace(context()); }
    EntityPull::Outcome partners() { return await(PeoplePulls::partners(*ctx, clock())); }
    EntityPull::Outcome assets() { return await(PeoplePulls::fixedAssets(*ctx, clock())); }
    // An empty result means that no cursor is stored, which is what the EXPECT_FALSE checks on it
    // rely on.
    std::optional<QString> cursor(const QString &key) { return SyncTimestamps::get(scope.preferences(), key); }
    std::optional<PullContext> ctx;
};

} // namespace

TEST_F(PartnerAssetPullTest, aPartnerRecordFillsItsColumnsWithTheirDefaults)
{
    struct Case
    {
        json record;
        QString row; // name|email|phone|ownership_percentage|join_date set|status
    };
    // The second record has nothing but an id, given as text, and so shows the defaults. The third
    // shows that unreadable values count as missing: "a third" becomes 0.0 and "soon" leaves
    // join_date NULL, while a name given as an object yields its "en" text.
    const std::vector<Case> cases{
        {{{"id", 1},
          {"name", "Huda"},
          {"email", "h@x.test"},
          {"phone", 555},
          {"ownership_percentage", "12.5"},
          {"join_date", "2025-02-01"},
          {"status", "inactive"}},
         u"Huda|h@x.test|555|12.5|1|inactive"_qs},
        {{{"id", "2"}}, u"|NULL|NULL|0.0|0|active"_qs},
        {{{"id", 3},
          {"name", {{"en", "Omar"}, {"ar", "عمر"}}},
          {"ownership_percentage", "a third"},
          {"join_date", "soon"}},
         u"Omar|NULL|NULL|0.0|0|active"_qs},
    };
    json list = json::array();
    for (const Case &c : cases)
        list.push_back(c.record);
    list.push_back(42); // not an object: dropped
    reply(kPartners, {{"partners", list}});
    const EntityPull::Outcome outcome = partners();
    EXPECT_EQ(outcome.written, 3);
    // Ids start at 1 in case order, so case i is the row with server_id i + 1. The query ends with
    // synced, which must be 1 after a pull. The coalesce calls are needed because joining a NULL
    // with || makes the whole SQL text NULL.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(one(u"SELECT name || '|' || coalesce(email, 'NULL') || '|' || coalesce(phone, 'NULL') || '|' || "
                      "ownership_percentage || '|' || (join_date IS NOT NULL) || '|' || status || '|' || synced "
                      "FROM partners WHERE server_id = ?"_qs,
                      {QString::number(i + 1)}),
                  cases[i].row + u"|1"_qs)
            << i;
}

TEST_F(PartnerAssetPullTest, thePartnerCursorTakesTheNewestChangeTimeAsTheServerWroteIt)
{
    struct Case
    {
        const char *name;
        json list;
        // nullopt expects that no cursor is stored after the pull.
        std::optional<QString> cursor;
    };
    // In the first case the second record is the newest although it has only created_at and is not
    // last in the list, so neither the field nor the position decides. Its text must come back
    // unchanged, with the T and the Z.
    const std::vector<Case> cases{
        {"updated_at, else created_at",
         json::array({{{"id", 1}, {"updated_at", "2026-03-01 10:00:00"}},
                      {{"id", 2}, {"created_at", "2026-03-02T08:00:00Z"}},
                      {{"id", 3}, {"updated_at", "2026-02-28T23:00:00Z"}}}),
         u"2026-03-02T08:00:00Z"_qs},
        {"no times: the device time", json::array({{{"id", 1}}}), PullFixture::notedText()},
        {"nothing listed: stays", json::array(), std::nullopt},
    };
    for (const Case &c : cases) {
        // Without this the cursor of the case before would still be there, and the empty listing
        // could not show that it sets none.
        SyncTimestamps::clear(scope.preferences(), u"partners"_qs);
        reply(kPartners, {{"partners", c.list}});
        partners();
        EXPECT_EQ(cursor(u"partners"_qs), c.cursor) << c.name;
    }
}

TEST_F(PartnerAssetPullTest, partnersAreWalkedPageByPageAndTheCursorWaitsForTheLastPage)
{
    // 200 records of a total of 250 make the pull ask for a second page. That page is not JSON,
    // and the pull reports complete as false instead of throwing. The total is text here and a
    // number below; both are read.
    reply(kPartners, {{"partners", numbered(1, 200)}, {"total", "250"}});
    replyRaw(kPartners, "<html>502 Bad Gateway</html>");
    const EntityPull::Outcome cut = partners();
    EXPECT_FALSE(cut.complete);
    EXPECT_FALSE(cursor(u"partners"_qs)) << "a walk cut short keeps the old cursor";

    reply(kPartners, {{"partners", numbered(1, 200)}, {"total", 250}});
    reply(kPartners, {{"partners", numbered(201, 50)}, {"total", 250}});
    const EntityPull::Outcome whole = partners();
    EXPECT_TRUE(whole.complete);
    // offset carries a page number counted from 1, not a row count. The cut walk asked for pages 1
    // and 2, and the next one starts again at 1; asking on after 200 + 50 records had met the
    // total would show as a fifth entry.
    EXPECT_EQ(sent(kPartners, u"offset"_qs), (QStringList{u"1"_qs, u"2"_qs, u"1"_qs, u"2"_qs}));
    EXPECT_EQ(sent(kPartners, u"limit"_qs).last(), u"200"_qs);
    EXPECT_EQ(one(u"SELECT count(*) FROM partners"_qs), u"250"_qs) << "the repeated page is written once";
    EXPECT_EQ(cursor(u"partners"_qs), PullFixture::notedText());
}

TEST_F(PartnerAssetPullTest, aRefusedPartnerListIsNothingToPullWhileOtherFailuresReachTheCaller)
{
    // The partner pull itself absorbs these two statuses, so the caller sees a normal return; the
    // 500 below comes out as HttpError.
    for (int status : {403, 404}) {
        reply(kPartners, {{"message", "no"}}, status);
        EXPECT_NO_THROW(partners()) << status;
    }
    reply(kPartners, {{"message", "down"}}, 500);
    EXPECT_THROW(partners(), HttpError);
    reply(kAssets, {{"message", "no"}}, 404);
    EXPECT_THROW(assets(), HttpError) << "fixed assets catch nothing";
    // None of the four failed pulls may leave a cursor, whether the error was absorbed or thrown.
    EXPECT_FALSE(cursor(u"partners"_qs));
    EXPECT_FALSE(cursor(u"fixed_assets"_qs));
}

TEST_F(PartnerAssetPullTest, aFixedAssetRecordFillsItsColumnsWithTheirDefaults)
{
    struct Case
    {
        json record;
        QString row; // name|name_ar|code|category|price|salvage|months|method|current|accumulated|status|location|notes
    };
    // An object as name supplies both languages and beats name_ar, which counts only beside a
    // plain text name. A missing or unreadable current_value falls back on the purchase price, as
    // 800 gives 800.0. Months are cut, not rounded: 12.7 becomes 12, while "four years" gives the
    // default of 60.
    const std::vector<Case> cases{
        {{{"id", 1},
          {"name", {{"en", "Van"}, {"ar", "شاحنة"}}},
          {"name_ar", "ignored"},
          {"asset_code", "FA-1"},
          {"category", "vehicles"},
          {"purchase_date", "2025-01-15"},
          {"purchase_price", "30000"},
          {"salvage_value", 2000},
          {"useful_life_months", "48"},
          {"depreciation_method", "declining"},
          {"current_value", 25000.5},
          {"accumulated_depreciation", "4999.5"},
          {"status", "disposed"},
          {"location", "Depot"},
          {"notes", "Blue"}},
         u"Van|شاحنة|FA-1|vehicles|30000.0|2000.0|48|declining|25000.5|4999.5|disposed|Depot|Blue"_qs},
        {{{"id", 2}, {"name", "Desk"}, {"name_ar", "مكتب"}, {"purchase_price", 800}},
         u"Desk|مكتب|NULL|NULL|800.0|0.0|60|straight_line|800.0|0.0|active|NULL|NULL"_qs},
        {{{"id", 3}, {"purchase_price", "n/a"}, {"useful_life_months", "four years"}, {"current_value", "unknown"}},
         u"|NULL|NULL|NULL|0.0|0.0|60|straight_line|0.0|0.0|active|NULL|NULL"_qs},
        {{{"id", 4}, {"name", "Till"}, {"purchase_price", 100}, {"useful_life_months", 12.7}},
         u"Till|NULL|NULL|NULL|100.0|0.0|12|straight_line|100.0|0.0|active|NULL|NULL"_qs},
    };
    json list = json::array();
    for (const Case &c : cases)
        list.push_back(c.record);
    // The list sits inside "data" here and at the top level in the last test; the pull finds it in
    // both places.
    reply(kAssets, {{"data", {{"assets", list}}}});
    // The two readings enclose the pull, because asset 2 has no purchase date and is stamped with
    // a time the test can only bound.
    const qint64 before = DateTime::now().toUnixSeconds();
    assets();
    const qint64 after = DateTime::now().toUnixSeconds();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(one(u"SELECT name || '|' || coalesce(name_ar, 'NULL') || '|' || coalesce(asset_code, 'NULL') || '|' "
                      "|| coalesce(category, 'NULL') || '|' || purchase_price || '|' || salvage_value || '|' || "
                      "useful_life_months || '|' || depreciation_method || '|' || current_value || '|' || "
                      "accumulated_depreciation || '|' || status || '|' || coalesce(location, 'NULL') || '|' || "
                      "coalesce(notes, 'NULL') FROM fixed_assets WHERE server_id = ?"_qs,
                      {QString::number(i + 1)}),
                  cases[i].row)
            << i;
    EXPECT_EQ(one(u"SELECT purchase_date FROM fixed_assets WHERE server_id = '1'"_qs).toLongLong(),
              PullReaders::parseDate(u"2025-01-15"_qs)->toUnixSeconds());
    const qint64 stamped = one(u"SELECT purchase_date FROM fixed_assets WHERE server_id = '2'"_qs).toLongLong();
    EXPECT_GE(stamped, before) << "no purchase date: the time of the pull";
    EXPECT_LE(stamped, after);
    EXPECT_EQ(cursor(u"fixed_assets"_qs), PullFixture::notedText());
}

TEST_F(PartnerAssetPullTest, aFullPullRemovesWhatTheServerNoLongerListsAndADeltaPullNever)
{
    struct Case
    {
        const char *name;
        QString path;
        QString table;
        QString cursorKey;
        const char *listKey;
        QString unsent; // a row made here and not sent yet
        std::function<EntityPull::Outcome()> pull;
    };
    const std::vector<Case> cases{
        {"partners", kPartners, u"partners"_qs, u"partners"_qs, "partners",
         u"INSERT INTO partners (id, name) VALUES ('unsent', 'U')"_qs, [this] { return partners(); }},
        {"fixed assets", kAssets, u"fixed_assets"_qs, u"fixed_assets"_qs, "assets",
         u"INSERT INTO fixed_assets (id, name, purchase_date, purchase_price, current_value) "
         "VALUES ('unsent', 'U', 0, 0, 0)"_qs,
         [this] { return assets(); }},
    };
    for (const Case &c : cases) {
        // No cursor is stored yet, so this is a full pull. It stores three rows and sets the
        // cursor, which makes the next pull a delta.
        reply(c.path, {{c.listKey, numbered(1, 3)}});
        c.pull();
        exec(c.unsent);

        // With a cursor nothing goes.
        reply(c.path, {{c.listKey, numbered(1, 1)}});
        c.pull();
        // Three pulled rows and the unsent one make 4, although the reply listed only id 1.
        EXPECT_EQ(one(u"SELECT count(*) FROM "_qs + c.table), u"4"_qs) << c.name;

        // An empty full listing tells nothing and removes nothing.
        SyncTimestamps::clear(scope.preferences(), c.cursorKey);
        reply(c.path, {{c.listKey, json::array()}});
        const EntityPull::Outcome empty = c.pull();
        EXPECT_EQ(empty.removed, 0) << c.name;
        // The cursor has to stay unset, as the last pull below removes rows only if it is a full
        // one again.
        EXPECT_FALSE(cursor(c.cursorKey)) << c.name;

        // Only id 2 is still listed, so rows 1 and 3 go and removed is 2.
        reply(c.path, {{c.listKey, numbered(2, 1)}});
        const EntityPull::Outcome full = c.pull();
        EXPECT_EQ(full.removed, 2) << c.name;
        // The unsent row has no server_id, so coalesce shows its own id; its presence proves that
        // a full pull spares rows the server has not been told of.
        EXPECT_EQ(column(u"SELECT coalesce(server_id, id) FROM "_qs + c.table + u" ORDER BY 1"_qs),
                  (QStringList{u"2"_qs, u"unsent"_qs}))
            << c.name;
    }
}
