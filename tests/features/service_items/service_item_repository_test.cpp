/*
 * Calls the repository on a test database and compares the product row and the queued change that
 * each write leaves. Seed rows go in directly through storeProduct, which keeps the queue empty
 * until the repository is called, so what is queued can be put down to the call under test. Most
 * tests share the fixture's three products, while the table of writes opens a new scope for each
 * case. The last test adds a loopback server and its own sync engine to follow a creation and a
 * deletion through to the server.
 */
#include "features/service_items/data/service_item_repository.h"

#include "catalogue_writes.h"
#include "core/db/record_not_found.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "loopback_server.h"
#include "std_text.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <functional>

// What the service item writers leave in `products` and in the queue, what the list's watches
// find, and what reaches the loopback server.

namespace {

// The three seeds differ in what the repository must tell apart: known is a service with server id
// 57, unsent is a service without a server id, and physical exists in the table but is not a
// service.
const QString known = u"1a2b3c4d-0000-4000-8000-000000000057"_qs;
const QString unsent = u"1a2b3c4d-0000-4000-8000-0000000000aa"_qs;
const QString physical = u"1a2b3c4d-0000-4000-8000-0000000000bb"_qs;

// Fills every field the tests later look for, the optional ones included, so a case that needs a
// missing value resets it. The code RP-1 and the 5 percent discount reappear in the expected
// payloads.
ServiceItemFields repair()
{
    ServiceItemFields f;
    f.code = u"RP-1"_qs;
    f.description = u"Screen and battery"_qs;
    f.name = u"Repair"_qs;
    f.nameAr = u"إصلاح"_qs;
    f.discount = 5;
    f.sellingPrice = 15;
    f.tax = 0;
    return f;
}

// Inserts past the repository, so nothing is queued. createdAt is in seconds and decides the order
// of the watches; seeds that leave it out share second 1000.
void storeProduct(TestScope &scope, const QString &id, const QString &name, const QString &type,
                  std::optional<QString> serverId, qint64 createdAt = 1000, std::optional<QString> code = {},
                  bool active = true)
{
    ProductsCompanion row = ProductsCompanion::insert(id, name, 20.0);
    row.productType = type;
    row.serverId = serverId;
    row.code = code;
    row.active = active;
    // Seeds count as synced, so a row found unsynced later shows that the repository cleared the
    // flag.
    row.synced = true;
    row.categoryId = std::optional<QString>();
    row.createdAt = DateTime::fromUnixSeconds(createdAt);
    await(scope.database().insert(row));
}

// Reads the table without a filter on type or active, so removed and physical products are found
// too. Callers that use -> on the result rely on the id being stored.
std::optional<Product> productRow(TestScope &scope, const QString &id)
{
    auto rows = await(scope.database().select(ProductsTable{}, u"id = ?"_qs, {id}));
    return rows.empty() ? std::nullopt : std::optional<Product>(rows.front());
}

// Each test gets a new scope with exactly these three products; the count after refused writes
// depends on that number.
struct ServiceItemRepositoryTest : ::testing::Test
{
    ServiceItemRepositoryTest()
    {
        signInOffline(scope);
        storeProduct(scope, known, u"Delivery"_qs, u"service"_qs, u"57"_qs);
        storeProduct(scope, unsent, u"Visit"_qs, u"service"_qs, std::nullopt);
        storeProduct(scope, physical, u"Tea"_qs, u"physical"_qs, u"9"_qs);
    }
    ServiceItemRepository &repo() { return scope.appScope().service<ServiceItemRepository>(); }

    TestScope scope;
};

TEST_F(ServiceItemRepositoryTest, eachWriteLeavesItsRowAndItsQueuedChange)
{
    struct Case
    {
        const char *name;
        // Performs the write and returns the local id of the row it touched, by which the row and
        // the queue entry are then looked up.
        std::function<QString(ServiceItemRepository &)> write;
        QString endpoint;
        QString method;
        int priority;
        QString operation;
        // "%ID%" stands for the written local id.
        QString payload;
        bool active;
    };
    // Both optional texts are reset so that the payloads show them sent as explicit nulls instead
    // of being left out.
    ServiceItemFields edited = repair();
    edited.nameAr.reset();
    edited.description.reset();
    edited.sellingPrice = 12.5;
    const Case cases[] = {
        {"create", [](ServiceItemRepository &r) { return await(r.create(repair())); }, u"/product/store"_qs, u"POST"_qs,
         1, u"create"_qs,
         uR"({"name":"Repair","name_ar":"إصلاح","product_code":"RP-1","selling_price":15.0,"purchase_price":0,)"
         uR"("quantity":0,"tax":0.0,"discount":5.0,"discount_type":"percent","item_type":"service",)"
         uR"("unit_type":"service","category_id":null,"description":"Screen and battery"})"_qs,
         true},
        // The server id goes as text, not as a number.
        {"update of an item the server knows",
         [edited](ServiceItemRepository &r) {
             await(r.update(known, edited));
             return known;
         },
         u"/product/update"_qs, u"PUT"_qs, 1, u"update"_qs,
         uR"({"id":"57","name":"Repair","name_ar":null,"product_code":"RP-1","selling_price":12.5,)"
         uR"("purchase_price":0,"tax":0.0,"discount":5.0,"discount_type":"percent","item_type":"service",)"
         uR"("category_id":null,"description":null})"_qs,
         true},
        {"update of an item still unsent",
         [edited](ServiceItemRepository &r) {
             await(r.update(unsent, edited));
             return unsent;
         },
         u"/product/update"_qs, u"PUT"_qs, 1, u"update"_qs,
         uR"({"id":"%ID%","name":"Repair","name_ar":null,"product_code":"RP-1","selling_price":12.5,)"
         uR"("purchase_price":0,"tax":0.0,"discount":5.0,"discount_type":"percent","item_type":"service",)"
         uR"("category_id":null,"description":null})"_qs,
         true},
        {"remove of an item the server knows",
         [](ServiceItemRepository &r) {
             await(r.remove(known));
             return known;
         },
         u"/product/delete"_qs, u"DELETE"_qs, 2, u"delete"_qs, uR"({"id":"57"})"_qs, false},
        // Queued although the server never had it: its creation may still be on its way.
        {"remove of an item still unsent",
         [](ServiceItemRepository &r) {
             await(r.remove(unsent));
             return unsent;
         },
         u"/product/delete"_qs, u"DELETE"_qs, 2, u"delete"_qs, uR"({"id":"%ID%"})"_qs, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A scope of its own for each case leaves exactly one change in the queue. In the
        // fixture's scope the second case would already find two.
        TestScope fresh;
        signInOffline(fresh);
        storeProduct(fresh, known, u"Delivery"_qs, u"service"_qs, u"57"_qs);
        storeProduct(fresh, unsent, u"Visit"_qs, u"service"_qs, std::nullopt);

        const QString id = c.write(fresh.appScope().service<ServiceItemRepository>());
        const auto queued = queuedChanges(fresh);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].endpoint, c.endpoint);
        EXPECT_EQ(queued[0].method, c.method);
        EXPECT_EQ(queued[0].operation, c.operation);
        EXPECT_EQ(queued[0].entityType, u"product");
        EXPECT_EQ(queued[0].entityId, id);
        EXPECT_EQ(queued[0].priority, c.priority);
        // Compared as text, so key order and number form count too: the selling price is 15.0
        // while the fixed purchase price is a bare 0. replace() changes a copy, since the case is
        // const.
        EXPECT_EQ(s(queued[0].payload), s(QString(c.payload).replace(u"%ID%"_qs, id)));

        const std::optional<Product> row = productRow(fresh, id);
        // Holds for the removals as well: a removed item keeps its row and only loses its active
        // flag.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->productType, u"service");
        EXPECT_EQ(row->active, c.active);
        EXPECT_FALSE(row->synced);
        // A removal does not write these fields, and the seeds carry no code, so the RP-1 check
        // would fail for it.
        if (c.operation != u"delete") {
            EXPECT_EQ(row->discountType, u"percent");
            EXPECT_EQ(row->categoryId, std::nullopt);
            EXPECT_EQ(row->code, std::optional<QString>(u"RP-1"_qs));
            EXPECT_EQ(row->discount, 5.0);
        }
    }
}

// Looks at columns the caller did not give: stock and purchase price are 0, the version starts at
// 1, and both timestamps are equal because nothing has changed the row since.
TEST_F(ServiceItemRepositoryTest, aNewItemIsAServiceWithoutStockOrCategory)
{
    const QString id = await(repo().create(repair()));
    const std::optional<Product> row = productRow(scope, id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, u"Repair");
    EXPECT_EQ(row->nameAr, std::optional<QString>(u"إصلاح"_qs));
    EXPECT_EQ(row->sellingPrice, 15.0);
    EXPECT_EQ(row->purchasePrice, 0.0);
    EXPECT_EQ(row->quantity, 0.0);
    EXPECT_TRUE(row->active);
    EXPECT_EQ(row->version, 1);
    EXPECT_EQ(row->serverId, std::nullopt);
    EXPECT_EQ(row->createdAt, row->updatedAt);
    // Reads the item again through the repository, which filters by type, to show that what it
    // created passes its own filter.
    const std::optional<Product> read = await(repo().getById(id));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, u"Repair");
}

TEST_F(ServiceItemRepositoryTest, anUpdateEmptyingTheArabicNameStoresNull)
{
    ServiceItemFields f = repair();
    f.nameAr.reset();
    await(repo().update(known, f));
    EXPECT_EQ(productRow(scope, known)->nameAr, std::nullopt);
    // The seed was called Delivery, so the new name proves that the update reached the row.
    EXPECT_EQ(productRow(scope, known)->name, u"Repair");
}

// Covers two ways for an id to miss: no row at all, and a row of another product type. Both must
// end in RecordNotFound before anything is stored or queued.
TEST_F(ServiceItemRepositoryTest, aWriteToAnIdWithoutAServiceItemThrowsAndChangesNothing)
{
    const QString missing = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (const QString &id : {missing, physical}) {
        SCOPED_TRACE(s(id));
        EXPECT_THROW(await(repo().update(id, repair())), RecordNotFound);
        EXPECT_THROW(await(repo().remove(id)), RecordNotFound);
    }
    EXPECT_TRUE(queuedChanges(scope).empty());
    const std::optional<Product> tea = productRow(scope, physical);
    EXPECT_EQ(tea->name, u"Tea");
    // storeProduct leaves the discount type unset, while the repository writes "percent" on an
    // update. Finding "flat" therefore shows that the update did not touch the row.
    EXPECT_EQ(tea->discountType, u"flat");
    EXPECT_TRUE(tea->active);
    EXPECT_TRUE(tea->synced);
    // Reading follows the same rule as writing: a physical product is not found as a service item.
    EXPECT_EQ(await(repo().getById(physical)), std::nullopt);
}

// The product row and its queue entry must stand or fall together. With queue inserts refused,
// each of the three writes has to throw and undo its product change, or the device would hold a
// change that is not queued for the server.
TEST_F(ServiceItemRepositoryTest, aQueueThatRefusesTheChangeLeavesNoWriteBehind)
{
    refuseQueueInserts(scope);
    EXPECT_ANY_THROW(await(repo().create(repair())));
    EXPECT_ANY_THROW(await(repo().update(known, repair())));
    EXPECT_ANY_THROW(await(repo().remove(known)));
    // Counts the whole table, inactive rows included, so a half-finished creation would show up as
    // a fourth row beside the three seeds.
    const SqlRows count = await(scope.database().rawSelect(u"SELECT COUNT(*) FROM products"_qs));
    EXPECT_EQ(sqlValueText(count.front().values().front()), u"3") << "no item was made";
    const std::optional<Product> row = productRow(scope, known);
    EXPECT_EQ(row->name, u"Delivery");
    EXPECT_TRUE(row->active);
    EXPECT_TRUE(row->synced);
    EXPECT_TRUE(queuedChanges(scope).empty());
}

TEST_F(ServiceItemRepositoryTest, theWatchesListActiveServicesNewestFirstAndSearchNameArabicNameAndCode)
{
    storeProduct(scope, u"s-old"_qs, u"Old repair"_qs, u"service"_qs, std::nullopt, 500, u"OR-9"_qs);
    storeProduct(scope, u"s-new"_qs, u"Install"_qs, u"service"_qs, std::nullopt, 3000, u"IN_1"_qs);
    // The newest row of all and a match for "repair", yet expected in no result, because it is
    // inactive.
    storeProduct(scope, u"s-gone"_qs, u"Gone repair"_qs, u"service"_qs, std::nullopt, 4000, {}, false);
    // storeProduct has no parameter for the Arabic name, so it is set afterwards. Its space is why
    // s-new is found by the search for a single space, although "Install" has none.
    await(scope.database().rawExecute(u"UPDATE products SET name_ar = 'تركيب جهاز' WHERE id = 's-new'"_qs));
    struct Case
    {
        std::optional<QString> search;
        QStringList ids;
    };
    // Creation times give the full order: 3000, then the two seeds at 1000, then 500. A search may
    // match inside a field, as "OR-" does in the code OR-9 and "repair" in the name "Old repair".
    // "Tea" finds nothing because that product is physical.
    const Case cases[] = {
        // Of the two made in the same second, the later insert comes first.
        {std::nullopt, {u"s-new"_qs, unsent, known, u"s-old"_qs}},
        {u"OR-"_qs, {u"s-old"_qs}},
        {u"repair"_qs, {u"s-old"_qs}},
        {u"تركيب"_qs, {u"s-new"_qs}},
        // One space finds only what holds one.
        {u" "_qs, {u"s-new"_qs, u"s-old"_qs}},
        {u"N_1"_qs, {u"s-new"_qs}},
        {u"Tea"_qs, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(s(c.search.value_or(u"<all>"_qs)));
        // Stays empty until the first callback, which keeps "no rows reported" apart from "nothing
        // reported yet". The search for "Tea" needs that difference.
        std::optional<QStringList> seen;
        auto onRows = [&](const std::vector<Product> &rows) {
            QStringList ids;
            for (const Product &p : rows)
                ids << p.id;
            seen = ids;
        };
        // Declared after seen and onRows, so the handle is destroyed before the variables the
        // callback writes to.
        auto watch = c.search ? repo().watchFiltered(*c.search, onRows) : repo().watchAll(onRows);
        ASSERT_TRUE(waitUntil([&] { return seen.has_value(); }));
        EXPECT_EQ(*seen, c.ids);
    }
}

// Creates and removes an item before any push, so both changes wait in the queue and the server
// sees them in one run. The deletion was queued with the local id, since no server id was known
// yet, and still has to reach the record that the creation makes.
TEST(ServiceItemPush, anItemDeletedBeforeItsCreationWasSentLeavesNothingOnTheServer)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    // The scope's own engine stays out of it; the test's engine pushes once, when asked.
    scope.appScope().syncEngine().pause();
    SyncEngine::Timing timing;
    // Returns at once, so a pause the engine asks for costs the test no real time.
    timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    SyncEngine engine(scope.appScope(), timing, &DateTime::now);
    PushStore &store = server.server().pushStore();
    // The server may already hold products, so the test compares with this count instead of with
    // zero.
    const qint64 productsBefore = qint64(store.records(u"product"_qs).size());

    ServiceItemRepository &repo = scope.appScope().service<ServiceItemRepository>();
    ServiceItemFields visit = repair();
    // A name of its own lets the loop below recognise the record among the server's other
    // products.
    visit.name = u"Site visit"_qs;
    const QString id = await(repo.create(visit));
    await(repo.remove(id));
    await(engine.pushPending());

    for (const auto &record : store.records(u"product"_qs))
        EXPECT_NE(record.value("name", std::string()), "Site visit");
    EXPECT_EQ(qint64(store.records(u"product"_qs).size()), productsBefore);
    // Both changes must be completed, not merely gone from the server's view: a creation that
    // failed would leave no record there either. The operation and its error text are printed on
    // failure.
    for (const SyncQueueData &row : queuedChanges(scope))
        EXPECT_EQ(row.status, u"completed") << s(row.operation) << " " << s(row.errorMessage.value_or(QString()));
    // The engine and the server are locals, so work still in flight has to end before they are
    // destroyed.
    ASSERT_TRUE(waitUntil([&] { return engine.reportsInFlight() == 0 && !engine.isBusy(); }));
}

} // namespace
