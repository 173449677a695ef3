/*
 * Checks the writes and reads of product variants, and what a new variant does to the product it
 * belongs to. Creating one stores the variant, marks the product as having variants and unsynced,
 * and queues a single change; an update queues another. The payloads name products and variants by
 * server id where there is one and by local id otherwise. Further tests cover missing rows, a
 * queue that refuses the change, and the lists by product, read once and watched.
 */
#include "features/products/data/product_variant_repository.h"

#include "catalogue_writes.h"
#include "core/db/record_not_found.h"
#include "db_probe.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/db/app_database.h"

#include <gtest/gtest.h>

namespace {

// A signed-in scope with one product the server knows ("p-known", server id 40) and one it does
// not ("p-new"), both synced as far as the device can tell.
struct Variants
{
    TestScope scope;
    ProductVariantRepository &variants = scope.appScope().service<ProductVariantRepository>();

    Variants()
    {
        signInOffline(scope);
        // Both products start as synced, so a test can see the flag fall when a variant is added.
        // Their server ids, 40 and none, decide how a variant's payload names its product.
        execute(db(), u"INSERT INTO products (id, server_id, name, selling_price, synced) VALUES "
                      "('p-known', '40', 'Shirt', 20, 1), ('p-new', NULL, 'Cap', 8, 1)"_qs);
    }

    AppDatabase &db() { return scope.database(); }
    std::vector<SyncQueueData> queue() { return queuedChanges(scope); }
    QString productColumn(const QString &id, const QString &column)
    {
        // A column name cannot be bound as a parameter, so it is joined into the statement, while
        // the id is bound. A product without a row gives an empty text through value(0), not a
        // failure.
        return texts(db(), u"SELECT "_qs + column + u" FROM products WHERE id = ?"_qs, {id}).value(0);
    }
};

// Leaves the discount type unset, so the flat expected later comes from the default.
VariantFields large()
{
    VariantFields f;
    f.name = u"Large"_qs;
    f.nameAr = u"كبير"_qs;
    f.code = u"SH-L"_qs;
    // The leading zeros must survive as text: the payload has to say 0012345, not a number.
    f.barcode = u"0012345"_qs;
    f.sellingPrice = 22;
    f.purchasePrice = 12.5;
    f.quantity = 3.5;
    f.tax = 15;
    f.discount = 0;
    f.reorderLevel = 2;
    return f;
}

} // namespace

TEST(ProductVariantWrites, aCreateStoresTheVariantFlagsItsProductAndQueuesOnlyTheVariant)
{
    // The product's local id, and the id under which the variant's payload must name it.
    struct Case
    {
        const char *product;
        const char *sentAs;
    };
    for (const Case c : {Case{"p-known", "40"}, Case{"p-new", "p-new"}}) {
        SCOPED_TRACE(c.product);
        Variants v;
        const QString productId = QString::fromLatin1(c.product);
        const ProductVariant made = await(v.variants.create(productId, large()));

        EXPECT_EQ(made.productId, productId);
        EXPECT_EQ(made.name, u"Large");
        EXPECT_EQ(made.quantity, 3.5);
        EXPECT_EQ(made.discountType, u"flat");
        EXPECT_TRUE(made.active);
        EXPECT_FALSE(made.synced);
        EXPECT_EQ(made.version, 1);
        // Compares the whole variant, so what create returns must match the stored row in every
        // field the comparison covers.
        EXPECT_EQ(await(v.variants.getById(made.id)), std::optional(made));
        EXPECT_EQ(v.productColumn(productId, u"has_variants"_qs), u"1");
        // The product row changed as well, so it counts as unsynced even though no entry is queued
        // for it.
        EXPECT_EQ(v.productColumn(productId, u"synced"_qs), u"0");

        const auto queue = v.queue();
        ASSERT_EQ(queue.size(), 1u) << "the product's flag queues no change of its own";
        EXPECT_EQ(queue[0].endpoint, u"/product-variant/store");
        EXPECT_EQ(queue[0].entityId, made.id);
        EXPECT_EQ(queue[0].entityType, u"product_variant");
        EXPECT_EQ(queue[0].method, u"POST");
        EXPECT_EQ(queue[0].operation, u"create");
        EXPECT_EQ(queue[0].priority, 1);
        // Only the length is checked here, whereas a product's key can be predicted from its id.
        EXPECT_EQ(queue[0].idempotencyKey.size(), 36);
        // The discount of 0 is sent as 0.0 and not left out, and the variant has no server id yet,
        // so it goes under local_id.
        EXPECT_EQ(s(queue[0].payload),
                  s(u"{\"local_id\":\""_qs + made.id + u"\",\"product_id\":\""_qs + QString::fromLatin1(c.sentAs) +
                    u"\",\"name\":\"Large\",\"name_ar\":\"كبير\",\"product_code\":\"SH-L\",\"barcode\":\"0012345\","
                    "\"selling_price\":22.0,\"purchase_price\":12.5,\"quantity\":3.5,\"tax\":15.0,\"discount\":0.0,"
                    "\"discount_type\":\"flat\",\"reorder_level\":2}"_qs));
    }
}

// Of the Arabic name, code and barcode, one the edit does not give stays as it is on the device
// and goes as null, which the server keeps; one the user emptied is stored as none and goes as
// the empty text, which the server clears. Sending the stored text again instead would put back
// on the server what another device changed meanwhile, and sending null for an emptied one would
// let the next pull bring the old text back.
TEST(ProductVariantWrites, anUpdateKeepsTheTextsNotGivenClearsThoseEmptiedAndNamesTheVariantAsTheServerKnowsIt)
{
    struct Case
    {
        const char *name;
        // Empty for a variant that has not been pushed. In that case the payload must fall back on
        // the local id, which the marker in sentId stands for until the variant is made.
        std::optional<QString> serverId;
        QString sentId;
    };
    for (const Case &c : {Case{"before the server knows it", {}, u"<local>"_qs},
                          Case{"after the server gave it an id", u"77"_qs, u"77"_qs}}) {
        SCOPED_TRACE(c.name);
        Variants v;
        const ProductVariant made = await(v.variants.create(u"p-known"_qs, large()));
        // Plays the part of a push that has succeeded, so the edit starts from a variant with
        // server id 77 that is marked synced.
        if (c.serverId)
            execute(v.db(), u"UPDATE product_variants SET server_id = ?, synced = 1 WHERE id = ?"_qs,
                    {*c.serverId, made.id});

        VariantFields edit;
        edit.name = u"Large+"_qs;
        // A text that is present but empty means the user emptied it. The Arabic name and the code
        // are not set at all, so the three texts cover both cases.
        edit.barcode = QString();
        edit.sellingPrice = 25;
        edit.purchasePrice = 13;
        edit.quantity = 4;
        edit.tax = 5;
        edit.discount = 1.5;
        edit.reorderLevel = 0;
        await(v.variants.update(made.id, edit));

        const ProductVariant row = await(v.variants.getById(made.id)).value();
        EXPECT_EQ(row.name, u"Large+");
        EXPECT_EQ(row.nameAr, u"كبير"_qs);
        EXPECT_EQ(row.code, u"SH-L"_qs);
        EXPECT_EQ(row.barcode, std::nullopt) << "emptied";
        EXPECT_EQ(row.sellingPrice, 25);
        EXPECT_EQ(row.reorderLevel, 0);
        // The edit does not name a discount type, so the stored one stays and the payload leaves
        // the field out.
        EXPECT_EQ(row.discountType, u"flat");
        EXPECT_FALSE(row.synced);
        // An edit must not lose the server id, or later changes would go out under the local one.
        EXPECT_EQ(row.serverId, c.serverId);

        const auto queue = v.queue();
        ASSERT_EQ(queue.size(), 2u);
        EXPECT_EQ(queue[1].endpoint, u"/product-variant/update");
        // The queue entry refers to the variant by its local id even when the payload names it 77.
        EXPECT_EQ(queue[1].entityId, made.id);
        EXPECT_EQ(queue[1].operation, u"update");
        EXPECT_EQ(queue[1].method, u"POST");
        QString sentId = c.sentId;
        sentId.replace(u"<local>"_qs, made.id);
        // The emptied barcode goes as an empty text, the two texts not given as null. The payload
        // has neither a version nor the product's id.
        EXPECT_EQ(s(queue[1].payload),
                  s(u"{\"id\":\""_qs + sentId +
                    u"\",\"name\":\"Large+\",\"name_ar\":null,\"product_code\":null,\"barcode\":\"\","
                    "\"selling_price\":25.0,\"purchase_price\":13.0,\"quantity\":4.0,\"tax\":5.0,\"discount\":1.5,"
                    "\"reorder_level\":0}"_qs));
    }
}

TEST(ProductVariantWrites, aMissingVariantOrProductIsNotFoundAndNothingIsWrittenOrQueued)
{
    Variants v;
    EXPECT_THROW(await(v.variants.update(u"no-such-variant"_qs, large())), RecordNotFound);
    // The product has to exist before a variant is stored, so a failed creation leaves no variant
    // without a product.
    EXPECT_THROW(await(v.variants.create(u"no-such-product"_qs, large())), RecordNotFound);
    EXPECT_TRUE(v.queue().empty());
    EXPECT_EQ(count(v.db(), u"product_variants"_qs), 0);
}

TEST(ProductVariantWrites, aQueueThatRefusesTheChangeLeavesNeitherTheVariantNorTheFlag)
{
    Variants v;
    // Stored before the refusal begins, to give the failing update below a variant to work on.
    const ProductVariant kept = await(v.variants.create(u"p-known"_qs, large()));
    refuseQueueInserts(v.scope);

    EXPECT_ANY_THROW(await(v.variants.create(u"p-new"_qs, large())));
    // The variant, the product's flag and the queue entry have to succeed or fail together. A flag
    // left behind would announce variants that do not exist.
    EXPECT_EQ(count(v.db(), u"product_variants"_qs, u"product_id = 'p-new'"_qs), 0);
    EXPECT_EQ(v.productColumn(u"p-new"_qs, u"has_variants"_qs), u"0");
    // Still 1, as in the fixture: lowering it would mark a change as waiting that was never
    // queued.
    EXPECT_EQ(v.productColumn(u"p-new"_qs, u"synced"_qs), u"1");

    VariantFields edit = large();
    edit.name = u"Changed"_qs;
    EXPECT_ANY_THROW(await(v.variants.update(kept.id, edit)));
    // The name must be the one from before the failed edit, so the update is undone along with its
    // queue entry.
    EXPECT_EQ(await(v.variants.getById(kept.id)).value().name, u"Large");
}

TEST(ProductVariantReads, theReadsByProductListItsActiveVariantsInTheirOrderAndGetByIdAnyVariant)
{
    Variants v;
    // The sort orders run against the order of insertion: Medium with 1 comes before Small with 2.
    // The inactive Gone has 0 and would come first if it were listed, and Other belongs to another
    // product.
    execute(v.db(), u"INSERT INTO product_variants (id, product_id, name, sort_order, active) VALUES "
                    "('v1', 'p-known', 'Small', 2, 1), ('v2', 'p-known', 'Medium', 1, 1), "
                    "('v3', 'p-known', 'Gone', 0, 0), ('v4', 'p-new', 'Other', 0, 1)"_qs);
    const auto names = [](const std::vector<ProductVariant> &rows) {
        QStringList out;
        for (const ProductVariant &r : rows)
            out << r.name;
        return out;
    };
    EXPECT_EQ(names(await(v.variants.getByProduct(u"p-known"_qs))), (QStringList{u"Medium"_qs, u"Small"_qs}));
    EXPECT_EQ(await(v.variants.getById(u"v3"_qs)).value().name, u"Gone") << "inactive, still found";
    EXPECT_EQ(await(v.variants.getById(u"none"_qs)), std::nullopt);

    // Declared before the watch, so it outlives the watch whose callback writes to it, and empty
    // until the first report.
    std::optional<std::vector<ProductVariant>> watched;
    auto watch =
        v.variants.watchByProduct(u"p-known"_qs, [&](const std::vector<ProductVariant> &rows) { watched = rows; });
    ASSERT_TRUE(waitUntil([&] { return watched.has_value(); }));
    EXPECT_EQ(names(*watched), (QStringList{u"Medium"_qs, u"Small"_qs}));
    // Naming the table is what makes the watch run again after a raw write. Gone becomes active
    // and moves from 0 to 3 in the same statement, so it must appear at the end.
    await(v.db().rawExecute(u"UPDATE product_variants SET active = 1, sort_order = 3 WHERE id = 'v3'"_qs, {},
                            {u"product_variants"_qs}));
    // Waits for the size and not just for a report, since the earlier answer with two rows is
    // still held in watched.
    ASSERT_TRUE(waitUntil([&] { return watched->size() == 3; }));
    EXPECT_EQ(names(*watched), (QStringList{u"Medium"_qs, u"Small"_qs, u"Gone"_qs}));
}
