/*
 * Pins down what a product write leaves on the device and what it queues for the server. Each test
 * builds a fresh Catalogue, writes through the repository, then reads back the row and the queued
 * changes and compares the payload as exact text. Create, update and delete each add one entry to
 * the queue, in the order they were made. The last tests cover the failures: an unknown id, and a
 * queue that refuses the entry and must take the row's change down with it.
 */
#include "features/products/data/product_repository.h"

#include "catalogue_writes.h"
#include "core/db/record_not_found.h"
#include "db_probe.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"

#include <gtest/gtest.h>

namespace {

// A signed-in scope with a small catalogue: a category the server knows (server id 12), a
// brand it does not know yet, and a unit called "Box".
struct Catalogue
{
    TestScope scope;
    ProductRepository &products = scope.appScope().service<ProductRepository>();

    Catalogue()
    {
        signInOffline(scope);
        // Has a server id, unlike the brand and the unit below, so payloads can show both ways of
        // naming a reference: 12 for the category, but the local brand-1 for the brand.
        execute(db(), u"INSERT INTO categories (id, server_id, name) VALUES ('cat-1', '12', 'Drinks')"_qs);
        execute(db(), u"INSERT INTO brands (id, name) VALUES ('brand-1', 'Acme')"_qs);
        execute(db(), u"INSERT INTO units (id, name) VALUES ('unit-1', 'Box')"_qs);
    }

    AppDatabase &db() { return scope.database(); }
    QString add(NewProduct product) { return await(products.create(std::move(product))); }
    // Throws if there is no such row, so it suits ids that a test has just created.
    Product row(const QString &id) { return await(products.getById(id)).value(); }
    std::vector<SyncQueueData> queue() { return queuedChanges(scope); }
};

// The smallest product the tests use: a name and a price, with the rest left to the defaults that
// the first payload below spells out.
NewProduct tea()
{
    NewProduct p;
    p.name = u"Tea"_qs;
    p.sellingPrice = 10;
    return p;
}

// The id is made during the test, so the expected payloads carry a marker that is replaced once it
// is known.
QString withId(QString text, const QString &id)
{
    return text.replace(u"<id>"_qs, id);
}

} // namespace

TEST(ProductRepositoryWrites, aCreateWritesTheRowAndQueuesItsExactPayload)
{
    // The change is applied to a plain tea before it is created, and the payload is the exact text
    // expected in the queue.
    struct Case
    {
        const char *name;
        std::function<void(NewProduct &)> change;
        QString payload;
    };
    // The code goes out twice: without one, product_code is the empty text while code is null. The
    // unit type is the name of the unit's row, Box for unit-1, and falls back to piece when no
    // unit is given or its row is missing. A missing unit does not stop the write, and its id is
    // still sent.
    const std::vector<Case> cases{
        {"the bare minimum", [](NewProduct &) {},
         u"{\"local_id\":\"<id>\",\"name\":\"Tea\",\"name_ar\":null,\"product_code\":\"\",\"code\":null,"
         "\"selling_price\":10.0,\"purchase_price\":0.0,\"quantity\":0.0,\"tax\":0.0,\"discount\":0.0,"
         "\"discount_type\":\"flat\",\"category_id\":null,\"brand_id\":null,\"unit_id\":null,\"unit_type\":\"piece\","
         "\"unit_value\":1,\"supplier_id\":null,\"reorder_level\":0,\"expiry_date\":null,\"expiry_alert_days\":null,"
         "\"multi_unit_enabled\":false}"_qs},
        {"every value, references known and not yet known",
         [](NewProduct &p) {
             p.nameAr = u"شاي"_qs;
             p.code = u"00123"_qs;
             p.purchasePrice = 6.5;
             p.quantity = 2.25;
             p.tax = 15;
             p.discount = 1;
             p.discountType = u"percent"_qs;
             p.categoryId = u"cat-1"_qs;
             p.brandId = u"brand-1"_qs;
             p.unitId = u"unit-1"_qs;
             p.reorderLevel = 4;
             // Half an hour before local midnight, while the payload must say 2027-03-05. A
             // conversion to UTC would turn it into the next day in a zone behind UTC.
             p.expiryDate = DateTime::parseLocal(u"2027-03-05 23:30:00"_qs);
             p.expiryAlertDays = 7;
             p.multiUnitEnabled = true;
         },
         u"{\"local_id\":\"<id>\",\"name\":\"Tea\",\"name_ar\":\"شاي\",\"product_code\":\"00123\",\"code\":\"00123\","
         "\"selling_price\":10.0,\"purchase_price\":6.5,\"quantity\":2.25,\"tax\":15.0,\"discount\":1.0,"
         "\"discount_type\":\"percent\",\"category_id\":\"12\",\"brand_id\":\"brand-1\",\"unit_id\":\"unit-1\","
         "\"unit_type\":\"Box\",\"unit_value\":1,\"supplier_id\":null,\"reorder_level\":4,"
         "\"expiry_date\":\"2027-03-05\",\"expiry_alert_days\":7,\"multi_unit_enabled\":true}"_qs},
        {"a unit whose row is missing", [](NewProduct &p) { p.unitId = u"unit-gone"_qs; },
         u"{\"local_id\":\"<id>\",\"name\":\"Tea\",\"name_ar\":null,\"product_code\":\"\",\"code\":null,"
         "\"selling_price\":10.0,\"purchase_price\":0.0,\"quantity\":0.0,\"tax\":0.0,\"discount\":0.0,"
         "\"discount_type\":\"flat\",\"category_id\":null,\"brand_id\":null,\"unit_id\":\"unit-gone\","
         "\"unit_type\":\"piece\",\"unit_value\":1,\"supplier_id\":null,\"reorder_level\":0,\"expiry_date\":null,"
         "\"expiry_alert_days\":null,\"multi_unit_enabled\":false}"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new catalogue for each case keeps the queue at the single entry checked below.
        Catalogue k;
        NewProduct product = tea();
        c.change(product);
        const QString id = k.add(product);

        const Product row = k.row(id);
        EXPECT_EQ(row.name, u"Tea");
        EXPECT_EQ(row.code, product.code);
        EXPECT_EQ(row.quantity, product.quantity);
        // The row keeps the full date and time, though the payload carries the day alone.
        EXPECT_EQ(row.expiryDate, product.expiryDate);
        EXPECT_TRUE(row.active);
        EXPECT_FALSE(row.synced);
        EXPECT_EQ(row.version, 1);
        EXPECT_EQ(row.productType, u"physical");
        // Both times have to come from one reading of the clock, as two readings could differ.
        EXPECT_EQ(row.createdAt, row.updatedAt);

        const auto queue = k.queue();
        ASSERT_EQ(queue.size(), 1u);
        EXPECT_EQ(queue[0].endpoint, u"/product/store");
        EXPECT_EQ(queue[0].entityId, id);
        EXPECT_EQ(queue[0].entityType, u"product");
        EXPECT_EQ(queue[0].method, u"POST");
        EXPECT_EQ(queue[0].operation, u"create");
        EXPECT_EQ(queue[0].priority, 1);
        // The key follows from the product's id, so the same creation has the same key however
        // often it is sent.
        EXPECT_EQ(queue[0].idempotencyKey, u"create-product-"_qs + id);
        EXPECT_EQ(s(queue[0].payload), s(withId(c.payload, id)));
    }
}

// Runs three edits on the same stored product, each setting four figures and then whatever its
// case adds. A value the edit does not name stays in the row and goes out as null, so the payload
// tells the server what was changed and not what the row now holds.
TEST(ProductRepositoryWrites, anUpdateWritesWhatItNamesAndQueuesThePartialPayloadWithTheVersion)
{
    struct Case
    {
        const char *name;
        std::function<void(ProductChanges &)> change;
        std::function<void(const Product &)> check;
        QString payload;
    };
    // The stored date that the first case expects to survive and the third to be cleared.
    const DateTime expiry = DateTime::parseLocal(u"2027-01-31 08:00:00"_qs);
    // The expiry date has three forms in the payload: null when the edit leaves it alone, a day
    // when it sets one, and the empty text when the clear flag is set. The unit type is filled in
    // even when the edit names no unit: it comes from the stored unit-1 and so reads Box, with
    // unit_id still null.
    const std::vector<Case> cases{
        {"only the four figures: the stored unit names the unit type, the references go as null",
         [](ProductChanges &) {},
         [&](const Product &p) {
             EXPECT_EQ(p.name, u"Tea");
             EXPECT_EQ(p.nameAr, u"شاي"_qs);
             EXPECT_EQ(p.categoryId, u"cat-1"_qs);
             EXPECT_EQ(p.expiryDate, expiry) << "no clear flag: the date stays";
         },
         u"{\"id\":\"<id>\",\"name\":null,\"name_ar\":null,\"product_code\":null,\"code\":null,\"selling_price\":12.0,"
         "\"purchase_price\":7.0,\"quantity\":3.5,\"tax\":5.0,\"discount\":null,\"discount_type\":null,"
         "\"category_id\":null,\"brand_id\":null,\"unit_id\":null,\"unit_type\":\"Box\",\"unit_value\":1,"
         "\"reorder_level\":null,\"expiry_date\":null,\"expiry_alert_days\":null,\"multi_unit_enabled\":null,"
         "\"version\":3}"_qs},
        {"every optional value",
         [](ProductChanges &c) {
             c.name = u"Green Tea"_qs;
             c.nameAr = u"شاي أخضر"_qs;
             c.code = u"T-2"_qs;
             c.discount = 2;
             c.discountType = u"percent"_qs;
             c.categoryId = u"cat-1"_qs;
             c.brandId = u"brand-1"_qs;
             // Replaces the stored unit by one without a row, so the unit type must fall back to
             // piece and not keep the old Box.
             c.unitId = u"unit-gone"_qs;
             c.reorderLevel = 9;
             // Local midnight is the other edge of the day: in a zone ahead of UTC a conversion
             // would send 2028-11-30.
             c.expiryDate = DateTime::parseLocal(u"2028-12-01 00:00:00"_qs);
             c.expiryAlertDays = 3;
             c.multiUnitEnabled = false;
         },
         [](const Product &p) {
             EXPECT_EQ(p.name, u"Green Tea");
             EXPECT_EQ(p.unitId, u"unit-gone"_qs);
             EXPECT_EQ(p.discountType, u"percent");
             EXPECT_EQ(p.expiryDate, DateTime::parseLocal(u"2028-12-01 00:00:00"_qs));
         },
         u"{\"id\":\"<id>\",\"name\":\"Green Tea\",\"name_ar\":\"شاي أخضر\",\"product_code\":\"T-2\",\"code\":\"T-2\","
         "\"selling_price\":12.0,\"purchase_price\":7.0,\"quantity\":3.5,\"tax\":5.0,\"discount\":2.0,"
         "\"discount_type\":\"percent\",\"category_id\":\"12\",\"brand_id\":\"brand-1\",\"unit_id\":\"unit-gone\","
         "\"unit_type\":\"piece\",\"unit_value\":1,\"reorder_level\":9,\"expiry_date\":\"2028-12-01\","
         "\"expiry_alert_days\":3,\"multi_unit_enabled\":false,\"version\":3}"_qs},
        {"clearing the expiry date", [](ProductChanges &c) { c.clearExpiryDate = true; },
         [](const Product &p) { EXPECT_EQ(p.expiryDate, std::nullopt); },
         u"{\"id\":\"<id>\",\"name\":null,\"name_ar\":null,\"product_code\":null,\"code\":null,\"selling_price\":12.0,"
         "\"purchase_price\":7.0,\"quantity\":3.5,\"tax\":5.0,\"discount\":null,\"discount_type\":null,"
         "\"category_id\":null,\"brand_id\":null,\"unit_id\":null,\"unit_type\":\"Box\",\"unit_value\":1,"
         "\"reorder_level\":null,\"expiry_date\":\"\",\"expiry_alert_days\":null,\"multi_unit_enabled\":null,"
         "\"version\":3}"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue k;
        NewProduct product = tea();
        product.nameAr = u"شاي"_qs;
        product.categoryId = u"cat-1"_qs;
        product.unitId = u"unit-1"_qs;
        product.expiryDate = expiry;
        const QString id = k.add(product);
        // The push has written version 3 back; the repository never changes it.
        execute(k.db(), u"UPDATE products SET version = 3, synced = 1 WHERE id = ?"_qs, {id});

        ProductChanges changes;
        changes.sellingPrice = 12;
        changes.purchasePrice = 7;
        changes.quantity = 3.5;
        changes.tax = 5;
        // Applied after the four figures, so every case sends 12, 7, 3.5 and 5 whatever else it
        // changes.
        c.change(changes);
        await(k.products.update(id, changes));

        const Product row = k.row(id);
        EXPECT_EQ(row.sellingPrice, 12);
        EXPECT_EQ(row.quantity, 3.5);
        EXPECT_FALSE(row.synced);
        // The row keeps version 3 and the payload names it, so the change tells the server which
        // version the edit was based on.
        EXPECT_EQ(row.version, 3);
        c.check(row);

        const auto queue = k.queue();
        // The creation is still queued as entry 0, and the edit is added as entry 1 without being
        // merged into it.
        ASSERT_EQ(queue.size(), 2u);
        EXPECT_EQ(queue[1].endpoint, u"/product/update");
        EXPECT_EQ(queue[1].entityId, id);
        EXPECT_EQ(queue[1].method, u"POST");
        EXPECT_EQ(queue[1].operation, u"update");
        // With a shared key the edit could be taken for a repeat of the creation.
        EXPECT_NE(queue[1].idempotencyKey, queue[0].idempotencyKey);
        EXPECT_EQ(s(queue[1].payload), s(withId(c.payload, id)));
    }
}

TEST(ProductRepositoryWrites, aDeleteKeepsTheRowInactiveAndQueuesOnlyItsId)
{
    Catalogue k;
    const QString id = k.add(tea());
    await(k.products.remove(id));

    // Reading by id has to find inactive products too, or the row could not be checked here.
    const Product row = k.row(id);
    EXPECT_FALSE(row.active);
    EXPECT_FALSE(row.synced);
    const auto queue = k.queue();
    // The creation stays in the queue ahead of the deletion, even though neither has been pushed.
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[1].endpoint, u"/product/delete");
    EXPECT_EQ(queue[1].method, u"DELETE");
    EXPECT_EQ(queue[1].operation, u"delete");
    EXPECT_EQ(queue[1].priority, 1);
    EXPECT_EQ(s(queue[1].payload), s(u"{\"id\":\""_qs + id + u"\"}"_qs));
}

TEST(ProductRepositoryWrites, anIdWithoutARowIsNotFoundAndQueuesNothing)
{
    Catalogue k;
    ProductChanges changes;
    changes.sellingPrice = 1;
    changes.name = u"Ghost"_qs;
    // An update that matches no row must fail loudly, since a plain SQL UPDATE would change
    // nothing without an error.
    EXPECT_THROW(await(k.products.update(u"no-such-id"_qs, changes)), RecordNotFound);
    EXPECT_THROW(await(k.products.remove(u"no-such-id"_qs)), RecordNotFound);
    EXPECT_TRUE(k.queue().empty());
    // Shows that the failed update did not insert a row under the unknown id either.
    EXPECT_EQ(count(k.db(), u"products"_qs), 0);
}

TEST(ProductRepositoryWrites, aQueueThatRefusesTheChangeLeavesNoWriteBehind)
{
    Catalogue k;
    // Made while the queue still accepts entries, so there is a stored product for the update and
    // the delete to fail on.
    const QString kept = k.add(tea());
    refuseQueueInserts(k.scope);

    NewProduct other = tea();
    other.name = u"Coffee"_qs;
    // Any exception will do: what counts is that the failure reaches the caller and the row is
    // undone.
    EXPECT_ANY_THROW(k.add(other));
    EXPECT_EQ(count(k.db(), u"products"_qs), 1) << "the new row went with its change";

    ProductChanges changes;
    changes.sellingPrice = 99;
    changes.name = u"Renamed"_qs;
    EXPECT_ANY_THROW(await(k.products.update(kept, changes)));
    EXPECT_ANY_THROW(await(k.products.remove(kept)));
    // One read after both failures covers the two of them: the name and price would show a
    // leftover of the update, the active flag one of the delete.
    const Product row = k.row(kept);
    EXPECT_EQ(row.name, u"Tea");
    EXPECT_EQ(row.sellingPrice, 10);
    EXPECT_TRUE(row.active);
    // The one entry is the creation of the kept product, queued before the refusals began.
    EXPECT_EQ(k.queue().size(), 1u);
}
