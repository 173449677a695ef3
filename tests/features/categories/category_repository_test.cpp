/*
 * Checks CategoryRepository on a test database: the rows and queued changes its writes leave, the
 * rules that refuse a write, and the lists its watches deliver. Most cases start from one small
 * tree that is inserted directly, as a pull would leave it, so the queue is empty until the
 * repository is used. A refused write must change neither table, whether it fails on the queue, a
 * missing row, a namesake, an active child or a loop of parents. In several tests the cases run
 * one after another on the same data, so their order counts.
 */
#include "features/categories/data/category_repository.h"

#include "catalogue_writes.h"
#include "core/db/record_not_found.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {
// A short way to write down one row. With the defaults, {"drinks", "Drinks"} means an active root
// with sort order 0 and no Arabic name.
struct Stored
{
    const char *id;
    const char *name;
    const char *parent = nullptr;
    bool active = true;
    int sortOrder = 0;
    const char *nameAr = nullptr;
};

// Null becomes "no value", while an empty text would stay a value of its own.
std::optional<QString> textOrNone(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Rows as the pull leaves them: synced, nothing queued.
void store(AppDatabase &db, std::initializer_list<Stored> rows)
{
    for (const Stored &s : rows) {
        CategoriesCompanion row = CategoriesCompanion::insert(QString::fromUtf8(s.id), QString::fromUtf8(s.name));
        row.parentId = textOrNone(s.parent);
        row.nameAr = textOrNone(s.nameAr);
        row.active = s.active;
        row.sortOrder = qint64(s.sortOrder);
        // Marked synced so that a later write shows itself by turning the flag false.
        row.synced = true;
        await(db.insert(row));
    }
}

// The tree most cases start from: Food > Dairy > Cheese, Drinks, and a deleted Dairy child.
void storeTree(AppDatabase &db)
{
    // Each category has one active child at most, and "old-milk" is the deleted one that counts
    // and lists must pass over, though a branch below it still belongs to Dairy.
    store(db, {{"food", "Food", nullptr, true, 0, "أغذية"},
               {"drinks", "Drinks"},
               {"dairy", "Dairy", "food"},
               {"cheese", "Cheese", "dairy"},
               {"old-milk", "Milk", "dairy", false}});
}

// A new scope is made for every test, and signing in offline comes before the first use of the
// repository.
class CategoryRepositoryTest : public ::testing::Test
{
protected:
    void SetUp() override { signInOffline(scope); }
    CategoryRepository &repo() { return scope.appScope().service<CategoryRepository>(); }
    AppDatabase &db() { return scope.database(); }
    // Finds deleted rows too, which lets the tests look at a category after its removal.
    std::optional<Category> row(const QString &id) { return await(repo().getById(id)); }
    // Sorted by id so that two reads can be compared as whole lists.
    std::vector<Category> allRows() { return await(db().select(CategoriesTable{}, {}, {}, QStringLiteral("id"))); }

    // What a watch gives first.
    template <class Start> QStringList firstNames(Start start)
    {
        // start takes the callback and returns the watch, which is held until the first rows have
        // come. The optional keeps an empty list apart from no answer, and a wait that runs out
        // gives "<no result>", so it cannot pass for an empty list.
        std::optional<QStringList> names;
        auto watch = start([&](const std::vector<Category> &rows) {
            QStringList out;
            for (const Category &c : rows)
                out << c.name;
            names = out;
        });
        EXPECT_TRUE(waitUntil([&] { return names.has_value(); }));
        return names.value_or(QStringList{u"<no result>"_qs});
    }

    TestScope scope;
};
} // namespace

// All cases share one database, so every write adds one change to a growing queue and the newest
// entry is the one to check.
TEST_F(CategoryRepositoryTest, eachWriteQueuesItsChangeWithThePayloadInOrder)
{
    storeTree(db());
    struct Case
    {
        const char *what;
        std::function<QString(CategoryRepository &)> write; // the id written
        const char *endpoint;
        const char *method;
        const char *operation;
        const char *payload; // %1: the id written
    };
    // A missing parent is sent as 0 by a create but as null by an edit, and likewise the image is
    // "def.png" in the one and null in the other. A parent that is given goes out under its local
    // id, such as "dairy".
    const Case cases[] = {
        {"a new root", [](CategoryRepository &r) { return await(r.create(u"Snacks"_qs)); }, "/category/store", "POST",
         "create",
         R"({"local_id":"%1","name":"Snacks","name_ar":null,"parent_id":0,"image":"def.png","sort_order":0})"},
        {"a new child",
         [](CategoryRepository &r) { return await(r.create(u"Yogurt"_qs, u"زبادي"_qs, u"dairy"_qs, 5)); },
         "/category/store", "POST", "create",
         R"({"local_id":"%1","name":"Yogurt","name_ar":"زبادي","parent_id":"dairy","image":"def.png","sort_order":5})"},
        {"an edit with every value",
         [](CategoryRepository &r) {
             await(r.update(u"cheese"_qs, u"Cheeses"_qs, u"أجبان"_qs, u"food"_qs, -3));
             return u"cheese"_qs;
         },
         "/category/update", "POST", "update",
         R"({"id":"%1","name":"Cheeses","name_ar":"أجبان","parent_id":"food","image":null,"sort_order":-3})"},
        {"an edit without Arabic name or parent",
         [](CategoryRepository &r) {
             await(r.update(u"dairy"_qs, u"Dairy"_qs, std::nullopt, std::nullopt, 2));
             return u"dairy"_qs;
         },
         "/category/update", "POST", "update",
         R"({"id":"%1","name":"Dairy","name_ar":null,"parent_id":null,"image":null,"sort_order":2})"},
        {"a deletion",
         [](CategoryRepository &r) {
             await(r.remove(u"drinks"_qs));
             return u"drinks"_qs;
         },
         "/category/delete", "DELETE", "delete", R"({"id":"%1"})"},
    };
    // The number of changes already checked. Expecting one more each time catches a write that
    // queues nothing as well as one that queues twice.
    size_t seen = 0;
    for (const Case &c : cases) {
        const QString id = c.write(repo());
        const auto queued = queuedChanges(scope);
        ASSERT_EQ(queued.size(), seen + 1) << c.what;
        const SyncQueueData &q = queued.back();
        ++seen;
        EXPECT_EQ(q.endpoint, QString::fromLatin1(c.endpoint)) << c.what;
        EXPECT_EQ(q.entityId, id) << c.what;
        EXPECT_EQ(q.entityType, u"category"_qs) << c.what;
        EXPECT_EQ(q.method, QString::fromLatin1(c.method)) << c.what;
        EXPECT_EQ(q.operation, QString::fromLatin1(c.operation)) << c.what;
        EXPECT_EQ(q.priority, 1) << c.what;
        EXPECT_EQ(q.status, u"pending"_qs) << c.what;
        EXPECT_FALSE(q.idempotencyKey.isEmpty()) << c.what;
        // %1 is the only placeholder in the expected text and takes the written id. As plain text
        // is compared, the order of the keys counts too.
        EXPECT_EQ(q.payload, QString::fromUtf8(c.payload).arg(id)) << c.what;
        const auto written = row(id);
        ASSERT_TRUE(written) << c.what;
        EXPECT_FALSE(written->synced) << c.what;
    }
    // Every change has its own key.
    const auto queued = queuedChanges(scope);
    EXPECT_NE(queued[0].idempotencyKey, queued[1].idempotencyKey);
}

TEST_F(CategoryRepositoryTest, theRowsHoldWhatTheWritesGaveThemAndKeepWhatAnEditLeavesOut)
{
    storeTree(db());
    const QString root = await(repo().create(u"Snacks"_qs));
    std::optional<Category> made = row(root);
    ASSERT_TRUE(made);
    // The server's 0 and "def.png" stay out of the local row.
    EXPECT_EQ(made->parentId, std::nullopt);
    EXPECT_EQ(made->image, std::nullopt);
    EXPECT_EQ(made->nameAr, std::nullopt);
    EXPECT_TRUE(made->active);
    EXPECT_EQ(made->version, 1);
    EXPECT_EQ(made->serverId, std::nullopt);

    // An emptied Arabic name and "no parent" keep the stored values.
    await(repo().update(u"dairy"_qs, u"Milk products"_qs, std::nullopt, std::nullopt, 7));
    std::optional<Category> edited = row(u"dairy"_qs);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->name, u"Milk products"_qs);
    // The edit passed no parent, so Dairy stays under Food, even though the queued change for such
    // an edit carries a null parent.
    EXPECT_EQ(edited->parentId, u"food"_qs);
    EXPECT_EQ(edited->sortOrder, 7);
    await(repo().update(u"food"_qs, u"Food"_qs, std::nullopt, std::nullopt, 0));
    EXPECT_EQ(row(u"food"_qs)->nameAr, u"أغذية"_qs);

    // Cheese has no children, so its removal is allowed and goes through.
    await(repo().remove(u"cheese"_qs));
    std::optional<Category> removed = row(u"cheese"_qs);
    ASSERT_TRUE(removed) << "a deletion keeps the row";
    EXPECT_FALSE(removed->active);
    EXPECT_FALSE(removed->synced);
    EXPECT_EQ(removed->name, u"Cheese"_qs);
}

TEST_F(CategoryRepositoryTest, aQueueThatRefusesItsRowLeavesNoRowChangeEither)
{
    storeTree(db());
    refuseQueueInserts(scope);
    // One snapshot serves all three writes, because each of them must leave the table exactly as
    // it found it, down to the synced flag.
    const auto before = allRows();
    // The update would change name, Arabic name, parent and order at once, so a partial undo would
    // show up in the comparison.
    const std::pair<const char *, std::function<void(CategoryRepository &)>> writes[] = {
        {"create", [](CategoryRepository &r) { await(r.create(u"Snacks"_qs)); }},
        {"update",
         [](CategoryRepository &r) { await(r.update(u"dairy"_qs, u"Renamed"_qs, u"x"_qs, u"drinks"_qs, 9)); }},
        {"remove", [](CategoryRepository &r) { await(r.remove(u"cheese"_qs)); }},
    };
    for (const auto &[what, write] : writes) {
        EXPECT_ANY_THROW(write(repo())) << what;
        EXPECT_EQ(allRows(), before) << what;
        EXPECT_TRUE(queuedChanges(scope).empty()) << what;
    }
}

TEST_F(CategoryRepositoryTest, writesToAnIdWithoutARowAreRefusedAndQueueNothing)
{
    storeTree(db());
    // Caught by hand because the id inside the exception is checked as well, which EXPECT_THROW
    // alone does not do.
    try {
        await(repo().update(u"ghost"_qs, u"Ghost"_qs, std::nullopt, std::nullopt, 0));
        ADD_FAILURE() << "the update of a missing id went through";
    } catch (const RecordNotFound &e) {
        EXPECT_EQ(e.id(), u"ghost"_qs);
    }
    EXPECT_THROW(await(repo().remove(u"ghost"_qs)), RecordNotFound);
    EXPECT_TRUE(queuedChanges(scope).empty());
    // The refused update has not created the missing row either.
    EXPECT_EQ(row(u"ghost"_qs), std::nullopt);
}

TEST_F(CategoryRepositoryTest, aNamesakeUnderTheSameParentIsRefused)
{
    storeTree(db());
    // The twins are inserted directly, since the repository would refuse the second one. They
    // check that finding two namesakes is refused just as finding one is.
    store(db(), {{"twin-a", "Juice", "drinks"}, {"twin-b", "Juice", "drinks"}, {"gone", "Snacks", nullptr, false}});
    struct Case
    {
        const char *name;
        const char *parent;
        bool refused;
    };
    // Names that are accepted stay in the table for the cases after them: the new root "Dairy",
    // for example, is there when "Dairy" under Food is tried and refused.
    const Case cases[] = {
        {"Drinks", nullptr, true},   {"drinks", nullptr, false}, // letter case counts
        {"Drinks ", nullptr, false},                             // so do spaces
        {"Dairy", nullptr, false},                               // a namesake under another parent
        {"Dairy", "food", true},                                 // ... and under the same one
        {"Snacks", nullptr, false},                              // the only namesake is deleted
        {"Juice", "drinks", true},                               // two namesakes the pull left behind
        {"أغذية", nullptr, false},                               // only the Arabic name is shared
        {"Cheese", "food", false},                               // a namesake one level further down
    };
    for (const Case &c : cases) {
        const auto queuedBefore = queuedChanges(scope).size();
        const QString name = QString::fromUtf8(c.name);
        // Both outcomes are judged here: a create that returns must have been allowed, and one
        // that throws must have been due for refusal.
        try {
            await(repo().create(name, std::nullopt, textOrNone(c.parent)));
            EXPECT_FALSE(c.refused) << c.name;
        } catch (const CategoryDuplicateNameException &e) {
            EXPECT_TRUE(c.refused) << c.name;
            EXPECT_EQ(e.name(), name);
            // A refusal must not leave a queued change behind.
            EXPECT_EQ(queuedChanges(scope).size(), queuedBefore) << c.name;
        }
    }
    EXPECT_STREQ(CategoryDuplicateNameException(u"Drinks"_qs).what(), "CategoryDuplicateNameException(Drinks)");
    EXPECT_STREQ(CategoryHasChildrenException().what(), "CategoryHasChildrenException");
    // The namesake was refused inside its transaction: two refused roots left no row behind.
    int drinks = 0;
    // Only the exact text counts, so the accepted "drinks" and "Drinks " are not included and the
    // stored root is the single match.
    for (const Category &c : allRows())
        drinks += c.name == u"Drinks"_qs ? 1 : 0;
    EXPECT_EQ(drinks, 1);
}

TEST_F(CategoryRepositoryTest, onlyActiveChildrenCountAndKeepTheirParentFromBeingDeleted)
{
    storeTree(db());
    store(db(), {{"juice", "Juice", "drinks", false}});
    // Only direct children count: Food has 1, for Dairy, and not 2 with Cheese. Dairy has 1
    // because the deleted Milk is left out, and an id without a row gives 0 instead of an error.
    const struct
    {
        const char *id;
        int children;
    } counts[] = {{"food", 1}, {"dairy", 1}, {"cheese", 0}, {"drinks", 0}, {"ghost", 0}};
    for (const auto &c : counts)
        EXPECT_EQ(await(repo().countChildren(QString::fromUtf8(c.id))), c.children) << c.id;

    // Cheese is still active below Dairy, so the removal is refused before anything is written or
    // queued.
    EXPECT_THROW(await(repo().remove(u"dairy"_qs)), CategoryHasChildrenException);
    EXPECT_TRUE(row(u"dairy"_qs)->active);
    EXPECT_TRUE(queuedChanges(scope).empty());
    // Drinks' only child is deleted already.
    await(repo().remove(u"drinks"_qs));
    EXPECT_FALSE(row(u"drinks"_qs)->active);
    // Once Cheese is gone, Dairy may go too.
    await(repo().remove(u"cheese"_qs));
    // Works only after Cheese has been removed; the deleted Milk does not hold Dairy back.
    await(repo().remove(u"dairy"_qs));
    EXPECT_FALSE(row(u"dairy"_qs)->active);
}

TEST_F(CategoryRepositoryTest, aCategoryCannotTakeItselfOrABranchBelowItAsParent)
{
    storeTree(db());
    // The pull once left a loop between two rows; asking about it must still end.
    store(db(),
          {{"loop-a", "Loop A", "loop-b"}, {"loop-b", "Loop B", "loop-a"}, {"below-deleted", "Cream", "old-milk"}});
    // The accepted moves at the end build on each other. Cheese goes under Food first, then Dairy
    // under Drinks, and only then Drinks under Cheese. Were Cheese still below Dairy, that last
    // move would close a loop from Drinks through Dairy back to Drinks.
    const struct
    {
        const char *id;
        const char *parent;
        bool refused;
    } cases[] = {
        {"food", "food", true},      {"food", "dairy", true},          {"food", "cheese", true},
        {"dairy", "cheese", true},   {"dairy", "below-deleted", true}, // below through a deleted category
        {"loop-a", "loop-b", true},  {"cheese", "food", false},        {"dairy", "drinks", false},
        {"drinks", "cheese", false},
    };
    for (const auto &c : cases) {
        const QString id = QString::fromUtf8(c.id);
        const QString parent = QString::fromUtf8(c.parent);
        // Read afresh for each case because the accepted moves change the tree. It supplies the
        // unchanged name for the update and the row to compare after a refusal.
        const auto before = row(id);
        const auto queuedBefore = queuedChanges(scope).size();
        try {
            await(repo().update(id, before->name, std::nullopt, parent, 0));
            EXPECT_FALSE(c.refused) << c.id << " under " << c.parent;
            EXPECT_EQ(row(id)->parentId, parent);
        } catch (const CategoryParentCycleException &e) {
            EXPECT_TRUE(c.refused) << c.id << " under " << c.parent;
            EXPECT_EQ(e.parentId(), parent);
            // The whole row is compared, so a refused move may not touch the name, the order or
            // the synced flag either.
            EXPECT_EQ(row(id), before) << c.id;
            EXPECT_EQ(queuedChanges(scope).size(), queuedBefore) << c.id;
        }
    }
    // The result includes the category asked about. Each id appears once, so the walk has to stop
    // when the loop leads back to where it began.
    EXPECT_EQ(await(repo().descendantIds(u"loop-a"_qs)), (QSet<QString>{u"loop-a"_qs, u"loop-b"_qs}));
}

TEST_F(CategoryRepositoryTest, theListsShowActiveRowsBySortOrderThenNameInByteOrder)
{
    // Sort orders and names are mixed on purpose: "Zucchini" comes first through its -1, and
    // "Apple" goes before "banana" because both have 0 and capitals sort first in byte order.
    store(db(), {{"r1", "banana", nullptr, true, 0},
                 {"r2", "Apple", nullptr, true, 0},
                 {"r3", "Zucchini", nullptr, true, -1},
                 {"r4", "Cherry", nullptr, true, 5},
                 {"r5", "Deleted", nullptr, false, 0},
                 {"c1", "Peel", "r1", true, 0, "قشر"},
                 {"c2", "50% off", "r1", true, 1},
                 {"c3", "Pulp", "r1", false, 0},
                 {"g1", "Seed_s", "c1", true, 0}});
    CategoryRepository &r = repo();
    EXPECT_EQ(firstNames([&](auto onRows) { return r.watchRoots(onRows); }),
              (QStringList{u"Zucchini"_qs, u"Apple"_qs, u"banana"_qs, u"Cherry"_qs}));
    // Only one level is listed, so "Seed_s", which lies below Peel, is missing, and so is the
    // deleted Pulp. Order 0 puts Peel before "50% off" with 1.
    EXPECT_EQ(firstNames([&](auto onRows) { return r.watchChildren(u"r1"_qs, onRows); }),
              (QStringList{u"Peel"_qs, u"50% off"_qs}));
    // All levels are put into one list: -1 gives Zucchini, 0 gives Apple, Peel, Seed_s and banana
    // by name, 1 gives "50% off" and 5 gives Cherry.
    const QStringList everyActive = {u"Zucchini"_qs, u"Apple"_qs,   u"Peel"_qs,  u"Seed_s"_qs,
                                     u"banana"_qs,   u"50% off"_qs, u"Cherry"_qs};
    // "e_d" matches the "eed" in "Seed_s", with the sign standing for the second "e". "Pulp" finds
    // nothing because its only match is deleted.
    const struct
    {
        std::optional<QString> search;
        QStringList names;
    } searches[] = {
        {std::nullopt, everyActive}, {u""_qs, everyActive},
        {u"an"_qs, {u"banana"_qs}},  {u"AN"_qs, {u"banana"_qs}}, // SQLite's LIKE folds ASCII letters
        {u"قشر"_qs, {u"Peel"_qs}},                               // through the Arabic name alone
        {u"%"_qs, everyActive},                                  // the user's % and _ stay wildcards
        {u"e_d"_qs, {u"Seed_s"_qs}}, {u"Pulp"_qs, {}},
    };
    for (const auto &s : searches)
        EXPECT_EQ(firstNames([&](auto onRows) { return r.watchAll(s.search, onRows); }), s.names)
            << s.search.value_or(u"<none>"_qs).toStdString();
}

TEST_F(CategoryRepositoryTest, aWatchedListFollowsEachWrite)
{
    storeTree(db());
    // Collects every result. Later checks look at the newest one alone, so it does not matter how
    // often the watch runs in between.
    std::vector<QStringList> seen;
    auto watch = repo().watchChildren(u"dairy"_qs, [&](const std::vector<Category> &rows) {
        QStringList names;
        for (const Category &c : rows)
            names << c.name;
        seen.push_back(names);
    });
    // The first result has to be in before anything is written; it also makes sure that
    // seen.back() has an element to return.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    await(repo().create(u"Butter"_qs, std::nullopt, u"dairy"_qs));
    // Both have sort order 0, so the name decides and Butter comes before Cheese.
    ASSERT_TRUE(waitUntil([&] { return seen.back() == QStringList{u"Butter"_qs, u"Cheese"_qs}; }));
    await(repo().remove(u"cheese"_qs));
    ASSERT_TRUE(waitUntil([&] { return seen.back() == QStringList{u"Butter"_qs}; }));
}
