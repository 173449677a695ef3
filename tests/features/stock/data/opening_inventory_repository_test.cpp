/*
 * Runs the opening inventory repository on a StockShop and checks both halves of a save: the
 * product rows and the changes queued for the server. updateQuantities takes pairs of product id
 * and quantity, sets each quantity as it is given rather than as a difference, and answers how
 * many products it wrote. A batch stands or falls as a whole, so a bad quantity or a refused queue
 * row leaves the stock and the queue as they were. The last test covers getProductsPage, whose
 * search takes its text literally.
 */
#include "features/stock/stock_shop.h"

#include <gtest/gtest.h>

#include <limits>

using json = nlohmann::ordered_json;

TEST(OpeningInventory, eachProductIsSetOutrightAndQueuedInTheOrderItWasFirstChanged)
{
    StockShop shop;
    // Two products have a server id and one has none, yet each payload below carries the local id.
    const QString known = shop.product(3, u"12"_qs);
    const QString unknown = shop.product(8);
    const QString third = shop.product(0, u"13"_qs);
    // Moves the clock off the present, so that updatedAt can only equal this second if the
    // repository took it from the shop's clock.
    shop.scope.clock().set(DateTime::fromUnixSeconds(1767300000));
    // The list runs third, known, unknown while the products were made as known, unknown, third,
    // so the queue can only have its order from the list.
    EXPECT_EQ(await(shop.opening.updateQuantities({{third, 4.5}, {known, 0}, {unknown, 20}})), 3);

    const auto queue = shop.queue();
    ASSERT_EQ(queue.size(), 3u);
    const struct
    {
        QString id;
        // Quantities are written as doubles, so 0 goes out as 0.0 and 20 as 20.0.
        const char *payload;
    } expected[] = {{third, R"(,"quantity":4.5})"}, {known, R"(,"quantity":0.0})"}, {unknown, R"(,"quantity":20.0})"}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(queue[i].entityId, expected[i].id);
        EXPECT_EQ(queue[i].endpoint, u"/product/update");
        EXPECT_EQ(queue[i].entityType, u"product");
        EXPECT_EQ(queue[i].method, u"POST");
        EXPECT_EQ(queue[i].operation, u"update");
        EXPECT_EQ(queue[i].priority, 2);
        EXPECT_EQ(queue[i].payload, u"{\"id\":\""_qs + expected[i].id + u'"' + QString::fromLatin1(expected[i].payload));
        const Product row = shop.row(expected[i].id);
        EXPECT_FALSE(row.synced);
        EXPECT_EQ(row.updatedAt.toUnixSeconds(), 1767300000);
    }
    EXPECT_DOUBLE_EQ(shop.row(third).quantity, 4.5);
    EXPECT_DOUBLE_EQ(shop.row(known).quantity, 0);
    EXPECT_DOUBLE_EQ(shop.row(unknown).quantity, 20);
    EXPECT_NE(queue[0].idempotencyKey, queue[1].idempotencyKey);
}

TEST(OpeningInventory, aProductDeletedMeanwhileIsNeitherWrittenNorQueued)
{
    StockShop shop;
    const QString kept = shop.product(1);
    const QString gone = shop.product(1);
    execute(shop.db, u"DELETE FROM products WHERE id = ?"_qs, {gone});
    // The missing product is skipped without an error, and the answer counts only the one that was
    // written.
    EXPECT_EQ(await(shop.opening.updateQuantities({{gone, 5}, {kept, 6}})), 1);
    ASSERT_EQ(shop.queue().size(), 1u);
    EXPECT_EQ(shop.queue().front().entityId, kept);
    EXPECT_EQ(count(shop.db, u"products"_qs), 1);
}

TEST(OpeningInventory, aQueueThatRefusesOneChangeLeavesEveryQuantityAsItWas)
{
    StockShop shop;
    const QString a = shop.product(1);
    const QString b = shop.product(2);
    // The trigger lets the change of a into the queue and aborts on that of b, so the batch fails
    // halfway. With a back at 1 and still synced, the work already done for it must have been
    // rolled back.
    execute(shop.db, u"CREATE TRIGGER refuse_second BEFORE INSERT ON sync_queue WHEN NEW.entity_id = '"_qs + b +
                         u"' BEGIN SELECT RAISE(ABORT, 'queue refused'); END"_qs);
    EXPECT_ANY_THROW(await(shop.opening.updateQuantities({{a, 10}, {b, 20}})));
    EXPECT_DOUBLE_EQ(shop.row(a).quantity, 1);
    EXPECT_DOUBLE_EQ(shop.row(b).quantity, 2);
    EXPECT_TRUE(shop.row(a).synced);
    EXPECT_TRUE(shop.queue().empty());
}

TEST(OpeningInventory, aQuantityThatIsNoNumberOfZeroOrMoreIsRefusedBeforeAnythingIsWritten)
{
    StockShop shop;
    const QString a = shop.product(1);
    // The good 3 stands before the bad value for the same product, so a quantity still at 1 shows
    // that nothing of the list was kept.
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(await(shop.opening.updateQuantities({{a, 3}, {a, bad}})), std::invalid_argument);
    EXPECT_DOUBLE_EQ(shop.row(a).quantity, 1);
    EXPECT_TRUE(shop.queue().empty());
}

TEST(OpeningInventory, theListSearchIsAPlainContainmentOfNameArabicNameOrCodeInLowerCase)
{
    StockShop shop;
    shop.product({.name = u"green tea"_qs});
    shop.product({.name = u"Rice"_qs, .code = u"TEA-9"_qs});
    shop.product({.name = u"Dates"_qs, .nameAr = u"تمر"_qs});
    shop.product({.name = u"50% off"_qs});
    shop.product({.name = u"Tea box"_qs, .active = false});
    const auto names = [&](const QString &search) {
        QStringList out;
        for (const Product &p : await(shop.opening.getProductsPage(search, 0, 50)))
            out << p.name;
        return out;
    };
    // By name as stored, like the stock list: capitals before small letters.
    EXPECT_EQ(names({}), (QStringList{u"50% off"_qs, u"Dates"_qs, u"Rice"_qs, u"green tea"_qs}));
    // Case is ignored on both sides: "TEA" finds "green tea" by its name and "Rice" by its code
    // TEA-9, while the inactive "Tea box" stays out.
    EXPECT_EQ(names(u"TEA"_qs), (QStringList{u"Rice"_qs, u"green tea"_qs}));
    EXPECT_EQ(names(u"تمر"_qs), (QStringList{u"Dates"_qs}));
    // The percent sign and the underscore are plain characters here. As a wildcard, "%" would
    // match every name, and "r_c" would match the start of "Rice".
    EXPECT_EQ(names(u"%"_qs), (QStringList{u"50% off"_qs}));
    EXPECT_EQ(names(u"r_c"_qs), QStringList{});
}
