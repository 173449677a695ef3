/*
 * Runs the create, update and remove of BrandRepository on a test database and checks the brands
 * row together with the queued change that belongs to it. Both must appear or neither: when the
 * queue refuses its insert, the row has to stay as it was. A removal only clears the active flag,
 * so the row remains in the table and it is the watch that hides it. Rows standing for server data
 * are inserted directly, because going through the repository would queue changes of their own.
 */
#include "features/brands/data/brand_repository.h"

#include "catalogue_writes.h"
#include "core/db/record_not_found.h"
#include "std_text.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <functional>

// What the brand writers leave in the table and in the queue, and what the list's watch finds.

namespace {

// A fixed id known in advance, so the case functions below can name the row without capturing
// anything.
const QString stored = u"5f0c2a9e-1b3d-4c8e-9f7a-2d4b6e8a0c1e"_qs;

struct BrandRepositoryTest : ::testing::Test
{
    BrandRepositoryTest() { signInOffline(scope); }

    BrandRepository &repo() { return scope.appScope().service<BrandRepository>(); }

    // A brand the server already knows, with an Arabic name.
    void storeBrand(const QString &id, const QString &name, std::optional<QString> nameAr = {}, bool active = true)
    {
        BrandsCompanion row = BrandsCompanion::insert(id, name);
        row.nameAr = nameAr;
        row.serverId = std::optional<QString>(u"srv-"_qs + id);
        // Starting out synced makes a write visible: a successful one turns the flag false, while
        // a refused or undone one leaves it true.
        row.synced = true;
        row.active = active;
        await(scope.database().insert(row));
    }
    std::optional<Brand> brand(const QString &id)
    {
        auto rows = await(scope.database().select(BrandsTable{}, u"id = ?"_qs, {id}));
        return rows.empty() ? std::nullopt : std::optional<Brand>(rows.front());
    }
    // Deleted brands are included, since no condition on active is given.
    std::vector<Brand> allBrands() { return await(scope.database().select(BrandsTable{}, {}, {}, u"name"_qs)); }

    TestScope scope;
};

// Every case starts from the same stored row "Old". The create cases add a second row beside it,
// the others change it, and the returned id tells the checks which row to read.
TEST_F(BrandRepositoryTest, eachWriteLeavesItsRowAndItsQueuedChange)
{
    struct Case
    {
        const char *name;
        // Runs the write; returns the id it wrote.
        std::function<QString(BrandRepository &)> write;
        QString endpoint;
        QString method;
        QString operation;
        // "%ID%" stands for the written id.
        QString payload;
        QString storedName;
        std::optional<QString> storedNameAr;
        // False only for the removal, whose row keeps both of its names.
        bool active;
    };
    const Case cases[] = {
        {"create without an Arabic name", [](BrandRepository &r) { return await(r.create(u"Acme"_qs)); },
         u"/brand/store"_qs, u"POST"_qs, u"create"_qs, uR"({"local_id":"%ID%","name":"Acme","name_ar":null})"_qs,
         u"Acme"_qs, std::nullopt, true},
        {"create with one", [](BrandRepository &r) { return await(r.create(u"Acme"_qs, u"أكمي"_qs)); },
         u"/brand/store"_qs, u"POST"_qs, u"create"_qs, uR"({"local_id":"%ID%","name":"Acme","name_ar":"أكمي"})"_qs,
         u"Acme"_qs, u"أكمي"_qs, true},
        // An emptied Arabic field keeps the stored name while the server is told null.
        {"update without an Arabic name",
         [](BrandRepository &r) {
             await(r.update(stored, u"Acme Foods"_qs, std::nullopt));
             return stored;
         },
         u"/brand/update"_qs, u"POST"_qs, u"update"_qs, uR"({"id":"%ID%","name":"Acme Foods","name_ar":null})"_qs,
         u"Acme Foods"_qs, u"قديم"_qs, true},
        {"update with one",
         [](BrandRepository &r) {
             await(r.update(stored, u"Acme"_qs, u"جديد"_qs));
             return stored;
         },
         u"/brand/update"_qs, u"POST"_qs, u"update"_qs, uR"({"id":"%ID%","name":"Acme","name_ar":"جديد"})"_qs,
         u"Acme"_qs, u"جديد"_qs, true},
        {"remove",
         [](BrandRepository &r) {
             await(r.remove(stored));
             return stored;
         },
         u"/brand/delete"_qs, u"DELETE"_qs, u"delete"_qs, uR"({"id":"%ID%"})"_qs, u"Old"_qs, u"قديم"_qs, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new scope for each case keeps the queue empty at the start, which is why exactly one
        // change is expected below.
        TestScope fresh;
        signInOffline(fresh);
        BrandsCompanion row = BrandsCompanion::insert(stored, u"Old"_qs);
        row.nameAr = std::optional<QString>(u"قديم"_qs);
        row.synced = true;
        await(fresh.database().insert(row));

        // A create returns the id it has just made up and the other cases return the fixed one, so
        // the checks after this line serve all of them.
        const QString id = c.write(fresh.appScope().service<BrandRepository>());
        const auto rows = await(fresh.database().select(BrandsTable{}, u"id = ?"_qs, {id}));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, c.storedName);
        EXPECT_EQ(rows[0].nameAr, c.storedNameAr);
        EXPECT_EQ(rows[0].active, c.active);
        // The stored row began as synced, so for an update or a removal this shows that the write
        // itself cleared the flag.
        EXPECT_FALSE(rows[0].synced);
        // Version 1 is expected after an update or a removal just as after a create.
        EXPECT_EQ(rows[0].version, 1);

        const auto queued = queuedChanges(fresh);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].endpoint, c.endpoint);
        EXPECT_EQ(queued[0].method, c.method);
        EXPECT_EQ(queued[0].operation, c.operation);
        EXPECT_EQ(queued[0].entityType, u"brand");
        EXPECT_EQ(queued[0].entityId, id);
        EXPECT_EQ(queued[0].priority, 1);
        EXPECT_EQ(queued[0].status, u"pending");
        // The id of a new brand is known only after the write, so it is put into the expected text
        // here. Comparing text also fixes the order of the keys.
        EXPECT_EQ(s(queued[0].payload), s(QString(c.payload).replace(u"%ID%"_qs, id)));
        EXPECT_FALSE(queued[0].idempotencyKey.isEmpty());
    }
}

TEST_F(BrandRepositoryTest, aWriteToAnIdWithoutARowThrowsAndQueuesNothing)
{
    storeBrand(stored, u"Acme"_qs);
    // A freshly made UUID, so no row can have it.
    const QString missing = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_THROW(await(repo().update(missing, u"X"_qs, u"س"_qs)), RecordNotFound);
    EXPECT_THROW(await(repo().remove(missing)), RecordNotFound);
    // Holds from the start because storeBrand() bypasses the queue; any entry would come from the
    // two refused calls.
    EXPECT_TRUE(queuedChanges(scope).empty());
    ASSERT_EQ(allBrands().size(), 1u);
    EXPECT_EQ(allBrands()[0].name, u"Acme");
    EXPECT_TRUE(allBrands()[0].synced);
}

TEST_F(BrandRepositoryTest, aQueueThatRefusesTheChangeLeavesNoWriteBehind)
{
    storeBrand(stored, u"Acme"_qs, u"أكمي"_qs);
    refuseQueueInserts(scope);
    EXPECT_ANY_THROW(await(repo().create(u"Beta"_qs)));
    EXPECT_ANY_THROW(await(repo().update(stored, u"Renamed"_qs, u"س"_qs)));
    EXPECT_ANY_THROW(await(repo().remove(stored)));
    // All three refused writes are judged by one read. A second row would betray the create, a new
    // name the update, a cleared active flag the removal, and a false synced flag either of the
    // last two.
    const auto rows = allBrands();
    ASSERT_EQ(rows.size(), 1u) << "no brand was made";
    EXPECT_EQ(rows[0].name, u"Acme");
    EXPECT_EQ(rows[0].nameAr, std::optional<QString>(u"أكمي"_qs));
    EXPECT_TRUE(rows[0].active);
    EXPECT_TRUE(rows[0].synced);
    EXPECT_TRUE(queuedChanges(scope).empty());
}

TEST_F(BrandRepositoryTest, theWatchListsActiveBrandsByNameAndSearchesBothNames)
{
    storeBrand(u"a"_qs, u"acme"_qs, u"أكمي"_qs);
    storeBrand(u"b"_qs, u"Zeta"_qs);
    storeBrand(u"c"_qs, u"Beta_2"_qs, u"بيتا"_qs);
    // The deleted brand would match no search, "", "cm" and "Old", so its absence from those
    // results shows that the watch filters on active.
    storeBrand(u"d"_qs, u"Acme Old"_qs, std::nullopt, false);
    struct Case
    {
        std::optional<QString> search;
        QStringList names;
    };
    // In "eta_" the last sign needs one more character, which "Beta_2" has after "eta" and "Zeta"
    // lacks. "e_a" finds "eta" in both of them, while "acme" ends at its "e".
    const Case cases[] = {
        // Byte order: capitals before small letters.
        {std::nullopt, {u"Beta_2"_qs, u"Zeta"_qs, u"acme"_qs}},
        {u""_qs, {u"Beta_2"_qs, u"Zeta"_qs, u"acme"_qs}},
        {u"cm"_qs, {u"acme"_qs}},
        {u"كم"_qs, {u"acme"_qs}},
        {u"بي"_qs, {u"Beta_2"_qs}},
        // "_" keeps its LIKE meaning: any one character.
        {u"eta_"_qs, {u"Beta_2"_qs}},
        {u"e_a"_qs, {u"Beta_2"_qs, u"Zeta"_qs}},
        {u"Old"_qs, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(s(c.search.value_or(u"<none>"_qs)));
        // Kept optional to tell "nothing delivered yet" from "delivered an empty list", which is
        // the right answer for "Old". It is declared before the watch that writes to it, so it is
        // destroyed after it.
        std::optional<QStringList> seen;
        auto watch = repo().watchAll(c.search, [&](const std::vector<Brand> &rows) {
            QStringList names;
            for (const Brand &b : rows)
                names << b.name;
            seen = names;
        });
        ASSERT_TRUE(waitUntil([&] { return seen.has_value(); }));
        EXPECT_EQ(*seen, c.names);
    }
}

TEST_F(BrandRepositoryTest, aDeletedBrandLeavesTheWatchAtOnceAndProductsKeepTheirReference)
{
    storeBrand(stored, u"Acme"_qs);
    // The product is written straight to its table, as only its reference to the brand matters
    // here.
    await(scope.database().rawExecute(
        u"INSERT INTO products (id, name, selling_price, brand_id) VALUES ('p1', 'Tea', 5.0, ?)"_qs, {stored}));
    std::vector<Brand> seen;
    // Counting the runs separates the first result from the one that the removal causes; the list
    // alone could not show that the watch ran again.
    int runs = 0;
    auto watch = repo().watchAll(std::nullopt, [&](const std::vector<Brand> &rows) {
        seen = rows;
        ++runs;
    });
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));
    ASSERT_EQ(seen.size(), 1u);
    await(repo().remove(stored));
    ASSERT_TRUE(waitUntil([&] { return runs == 2; }));
    EXPECT_TRUE(seen.empty());
    // The product still names the brand, whose row a removal leaves in place.
    const SqlRows product = await(scope.database().rawSelect(u"SELECT brand_id FROM products WHERE id = 'p1'"_qs));
    EXPECT_EQ(sqlValueText(product.front().values().front()), stored);
}

} // namespace
