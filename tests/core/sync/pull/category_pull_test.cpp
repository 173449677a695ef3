/*
 * Runs the pulls for categories, subcategories and brands against queued replies and checks the
 * rows, the id maps and the stored cursor. Each pull helper makes a new context from the same
 * fixture, so database, preferences and maps carry over between pulls of one test. A stored cursor
 * turns the next listing into a delta, which is why tests that need a full listing clear it first.
 * Subcategories are asked for once per stored top-level category, so those rows must exist before
 * that pull runs.
 */
#include "core/auth/log_capture.h"
#include "core/sync/pull/brand_pull.h"
#include "core/sync/pull/category_pull.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

class CategoryPullTest : public ::testing::Test
{
protected:
    void pullCategories()
    {
        PullContext ctx = f.context();
        await(CategoryPull::categories(ctx, f.clock()));
    }
    // No clock is passed here, unlike the other two helpers: this pull is given no time to note as
    // a cursor.
    void pullSubcategories()
    {
        PullContext ctx = f.context();
        await(CategoryPull::subcategories(ctx));
    }
    void pullBrands()
    {
        PullContext ctx = f.context();
        await(BrandPull::run(ctx, f.clock()));
    }
    // Gives nullopt when nothing is stored, which lets a test tell a cursor that was never set
    // from one that moved.
    std::optional<QString> cursor(const QString &key) { return SyncTimestamps::get(f.scope.preferences(), key); }
    // The parent is a local id, not a server id, and the row's name is the same as its id. An
    // empty serverId makes a row the server has not confirmed.
    void addCategory(const QString &id, const SqlValue &serverId, const SqlValue &parent = {})
    {
        await(f.db().transaction([=](SqlConnection &c) {
            TableRows::insertRow(
                c, u"categories"_qs,
                {{u"id"_qs, id}, {u"server_id"_qs, serverId}, {u"parent_id"_qs, parent}, {u"name"_qs, id}});
        }));
    }
    // name|name_ar|parent's server id|sort_order|active|version of the category with this server id.
    QString category(const char *serverId)
    {
        // The image is added as a seventh field after the version. A parent_id that points to no
        // row reads as '-', the same as having no parent.
        return f.one(u"SELECT c.name || '|' || coalesce(c.name_ar, '-') || '|' || coalesce(p.server_id, '-') || '|' || "
                     "c.sort_order || '|' || c.active || '|' || c.version || '|' || coalesce(c.image, '-') FROM "
                     "categories c LEFT JOIN categories p ON p.id = c.parent_id WHERE c.server_id = ?"_qs,
                     {QString::fromLatin1(serverId)});
    }

    PullFixture f;
};

TEST_F(CategoryPullTest, eachCategoryBecomesItsColumnsAndFindsItsParentWhereverItStands)
{
    struct Case
    {
        json record;
        QString row;
    };
    // Child names parent 2 before 2 has been listed, so links cannot be settled in a single pass
    // over the records in order. Parents 0 and "0", an unknown 404 and a category naming itself
    // all end without a parent, while an object such as {"id": 1} is read by its id. Position 3.9
    // is cut to 3, "7" is read as 7 and "x" becomes 0. Status 0 does not make a category inactive.
    const std::vector<Case> cases{
        {{{"id", 1}, {"name", "Child"}, {"parent_id", 2}, {"position", 3.9}}, u"Child|-|2|3|1|1|-"_qs},
        {{{"id", 2}, {"name", {{"en", "Drinks"}, {"ar", "مشروبات"}}}, {"parent_id", 0}, {"image", "d.png"}},
         u"Drinks|مشروبات|-|0|1|1|d.png"_qs},
        {{{"id", 3}, {"name", "Top"}, {"parent_id", "0"}, {"position", "x"}, {"status", 0}}, u"Top|-|-|0|1|1|-"_qs},
        {{{"id", 4}, {"name", "Lost"}, {"parent_id", 404}, {"position", "7"}, {"version", "4"}},
         u"Lost|-|-|7|1|4|-"_qs},
        {{{"id", "5"}, {"name", "Own"}, {"parent_id", 5}}, u"Own|-|-|0|1|1|-"_qs},
        {{{"id", 6}, {"name", "Grand"}, {"parent_id", {{"id", 1}}}}, u"Grand|-|1|0|1|1|-"_qs},
    };
    json list = json::array();
    for (const Case &c : cases)
        list.push_back(c.record);
    f.reply(u"/category/list"_qs, {{"data", {{"categories", list}}}});
    pullCategories();
    for (const Case &c : cases) {
        const json &id = c.record["id"];
        // One case sends its id as text, so both forms are brought to the text stored in
        // server_id.
        const std::string serverId = id.is_string() ? id.get<std::string>() : std::to_string(id.get<int>());
        EXPECT_EQ(category(serverId.c_str()), c.row) << c.record.dump();
    }
    // Six records are fewer than 1000, so a single request completes the listing and the cursor
    // may move.
    EXPECT_EQ(f.sent(u"/category/list"_qs, u"limit"_qs), QStringList{u"1000"_qs});
    EXPECT_EQ(cursor(u"categories"_qs), PullFixture::notedText());
}

TEST_F(CategoryPullTest, aFullPullRemovesStaleTopLevelCategoriesWithTheirChildrenOnly)
{
    addCategory(u"old"_qs, u"90"_qs);
    addCategory(u"oldChild"_qs, u"91"_qs, u"old"_qs);
    // Removal reaches a stale top-level category and its direct children but no deeper, so this
    // row stays although its parent goes.
    addCategory(u"oldGrandchild"_qs, u"92"_qs, u"oldChild"_qs);
    addCategory(u"unsent"_qs, SqlValue());
    // Server id 95 is not in the reply either, but the row has a parent_id and so is not
    // top-level. No row called keptTop is needed for that.
    addCategory(u"sub"_qs, u"95"_qs, u"keptTop"_qs);
    f.reply(u"/category/list"_qs, {{"categories", json::array({{{"id", 1}, {"name", "Kept"}}})}});
    pullCategories();
    // The kept category gets a local id the test cannot know, so rows are shown by server id, and
    // the unsent one by its own id.
    EXPECT_EQ(f.column(u"SELECT coalesce(server_id, id) FROM categories ORDER BY 1"_qs),
              (QStringList{u"1"_qs, u"92"_qs, u"95"_qs, u"unsent"_qs}));
    EXPECT_FALSE(f.maps.categories.contains(u"90"_qs));
}

TEST_F(CategoryPullTest, anEmptyOrIncompleteListingRemovesNothing)
{
    struct Case
    {
        const char *name;
        std::vector<QByteArray> pages;
        bool moved;
    };
    json full = json::array();
    // A full page of 1000 makes the pull ask for a second one. That answer is HTML, so the listing
    // stays incomplete even though its first page was good.
    for (int i = 1; i <= 1000; ++i)
        full.push_back({{"id", i}, {"name", "C"}});
    const std::vector<Case> cases{
        {"empty", {R"({"categories": []})"}, false},
        {"html after a full page", {QByteArray::fromStdString(json{{"categories", full}}.dump()), "<html>"}, false},
    };
    for (const Case &c : cases) {
        f.exec(u"DELETE FROM categories"_qs);
        // Both cases must start as full pulls, since a delta would give no reason to remove
        // anything and the check would prove nothing.
        SyncTimestamps::clear(f.scope.preferences(), u"categories"_qs);
        // Server id 5000 lies outside the listed 1 to 1000, so this row would be the one to go if
        // the listing were taken as complete.
        addCategory(u"old"_qs, u"5000"_qs);
        for (const QByteArray &page : c.pages)
            f.replyRaw(u"/category/list"_qs, page);
        pullCategories();
        EXPECT_EQ(f.one(u"SELECT count(*) FROM categories WHERE id = 'old'"_qs), u"1"_qs) << c.name;
        EXPECT_EQ(cursor(u"categories"_qs).has_value(), c.moved) << c.name;
    }
}

TEST_F(CategoryPullTest, anEmptyListingLeavesTheCursorSoTheNextListingIsWhole)
{
    struct Case
    {
        const char *name;
        std::optional<QString> stored;
    };
    const Case cases[] = {{"a first pull", std::nullopt}, {"a delta", u"2026-12-01T10:00:00Z"_qs}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SyncTimestamps::clear(f.scope.preferences(), u"categories"_qs);
        if (c.stored)
            SyncTimestamps::touch(f.scope.preferences(), u"categories"_qs, *c.stored);
        // Requests add up over both cases. Skipping those already made leaves the two of this
        // case: the empty listing and the one after it.
        const qsizetype before = f.requests(u"/category/list"_qs).size();
        f.reply(u"/category/list"_qs, json{{"categories", json::array()}});
        pullCategories();
        EXPECT_EQ(cursor(u"categories"_qs), c.stored);
        f.reply(u"/category/list"_qs, json{{"categories", {{{"id", 7}, {"name", "Tea"}}}}});
        pullCategories();
        const QStringList since = f.sent(u"/category/list"_qs, u"updated_since"_qs).mid(before);
        ASSERT_EQ(since.size(), 2);
        // A request without updated_since shows up as "-", which is what the first pull must send
        // again.
        EXPECT_EQ(since[1], c.stored.value_or(u"-"_qs)) << "the next run asks from where the empty one did";
        EXPECT_EQ(f.one(u"SELECT count(*) FROM categories WHERE server_id = '7'"_qs), u"1"_qs);
        EXPECT_EQ(cursor(u"categories"_qs), PullFixture::notedText());
    }
}

TEST_F(CategoryPullTest, subcategoriesAreAskedPerTopLevelCategoryAndStoredUnderIt)
{
    addCategory(u"a"_qs, u"1"_qs);
    addCategory(u"b"_qs, u"2"_qs);
    addCategory(u"c"_qs, u"3"_qs);
    addCategory(u"local"_qs, SqlValue());
    // Replies are used in the order queued: category 1 gets Tea and itself, category 2 gets the
    // 404, category 3 gets Coffee under the key "data" instead of "subCategories". The failure in
    // the middle must not stop the third request.
    f.reply(u"/sub/category/list"_qs,
            {{"subCategories", json::array({{{"id", 10}, {"name", "Tea"}, {"parent_id", 3}, {"position", 4}},
                                            {{"id", 1}, {"name", "Itself"}}})}});
    f.reply(u"/sub/category/list"_qs, {{"message", "down"}}, 404);
    f.reply(u"/sub/category/list"_qs, {{"data", json::array({{{"id", 11}, {"name", "Coffee"}}})}});
    LogCapture log;
    pullSubcategories();
    // The row "local" has no server id to ask with, so it causes no request.
    EXPECT_EQ(f.sent(u"/sub/category/list"_qs, u"category_id"_qs), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs}));
    EXPECT_EQ(f.sent(u"/sub/category/list"_qs, u"offset"_qs), (QStringList{u"1"_qs, u"1"_qs, u"1"_qs}));
    // Tea's own parent_id of 3 is overruled by the category asked for, and its position 4 is not
    // taken over: the sort order stays 0.
    EXPECT_EQ(category("10"), u"Tea|-|1|0|1|1|-"_qs) << "stored under the parent asked for";
    EXPECT_EQ(category("11"), u"Coffee|-|3|0|1|1|-"_qs);
    EXPECT_EQ(category("1"), u"a|-|-|0|1|1|-"_qs) << "a category listed as its own child stays where it is";
    EXPECT_TRUE(log.contains(u"DataSyncService: subcategory fetch failed for b: "_qs));

    // Listed later under another parent, it moves there.
    f.reply(u"/sub/category/list"_qs, {{"subCategories", json::array()}});
    // The second answer belongs to category 2, so Tea now hangs under 2.
    f.reply(u"/sub/category/list"_qs, {{"subCategories", json::array({{{"id", 10}, {"name", "Tea"}}})}});
    f.reply(u"/sub/category/list"_qs, {{"subCategories", json::array()}});
    pullSubcategories();
    EXPECT_EQ(category("10"), u"Tea|-|2|0|1|1|-"_qs);
    // A count of one shows that Tea was moved and not stored a second time.
    EXPECT_EQ(f.one(u"SELECT count(*) FROM categories WHERE server_id = '10'"_qs), u"1"_qs);
}

class BrandPullTest : public CategoryPullTest
{
protected:
    QString brand(const char *serverId)
    {
        return f.one(
            u"SELECT name || '|' || coalesce(name_ar, '-') || '|' || active || '|' || version || '|' || synced "
            "FROM brands WHERE server_id = ?"_qs,
            {QString::fromLatin1(serverId)});
    }
};

TEST_F(BrandPullTest, eachBrandBecomesItsColumnsAndAnEmptyFullListRemovesServerBrands)
{
    // The third name is JSON held inside a text and must be split into its two languages.
    f.reply(u"/brand/list"_qs,
            {{"brands", json::array({{{"id", 1}, {"name", "Acme"}, {"status", 0}},
                                     {{"id", 2}, {"name", "Zed"}, {"status", "0"}, {"name_ar", "زد"}, {"version", 2}},
                                     {{"id", 3}, {"name", R"({"en":"Nor","ar":"نور"})"}}})}});
    pullBrands();
    // For brands the number 0 as status does switch the row off, unlike for categories. The text
    // "0" on the second brand leaves it active.
    EXPECT_EQ(brand("1"), u"Acme|-|0|1|1"_qs);
    EXPECT_EQ(brand("2"), u"Zed|زد|1|2|1"_qs);
    EXPECT_EQ(brand("3"), u"Nor|نور|1|1|1"_qs);
    EXPECT_EQ(f.maps.brands.size(), 3);

    await(f.db().transaction([](SqlConnection &c) {
        TableRows::insertRow(c, u"brands"_qs, {{u"id"_qs, u"unsent"_qs}});
    }));
    // The first pull stored a cursor. Without clearing it the empty reply would only mean that
    // nothing had changed.
    SyncTimestamps::clear(f.scope.preferences(), u"brands"_qs);
    f.reply(u"/brand/list"_qs, {{"brands", json::array()}});
    pullBrands();
    // Here an empty full list counts as a complete answer: all three server brands go and the
    // cursor moves, whereas an empty category list changes nothing. The row without a server id
    // stays.
    EXPECT_EQ(f.column(u"SELECT id FROM brands"_qs), QStringList{u"unsent"_qs});
    EXPECT_EQ(cursor(u"brands"_qs), PullFixture::notedText());
}

} // namespace
