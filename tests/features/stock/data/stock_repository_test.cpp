/*
 * Exercises the stock repository on a StockShop, first its adjustments and then its reads. An
 * adjustment passes the guards, changes the product's quantity and queues the signed difference
 * for the server, and the tests read the product row and the queue to see that the two are written
 * together or not at all. A decrease also looks back through the queue for a recent increase of
 * the same product and marks its notes if it finds one. The page and summary tests fill a shop
 * with a few chosen rows and compare names in order, so they check sorting as well as filtering.
 */
#include "features/stock/stock_shop.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using json = nlohmann::ordered_json;

namespace {

// What an adjustment answered: the new quantity, or the kind of its refusal.
QString outcomeOf(StockShop &shop, const QString &id, double amount, bool increase)
{
    // Turning success and refusal alike into text lets one table column hold either. Any other
    // exception passes through and fails the test.
    try {
        const double now = await(shop.stock.adjustStock({id, amount, increase, StockAdjustmentReason::correction, {}}));
        return QString::number(now);
    } catch (const StockAdjustmentTooLargeException &) {
        return u"too large"_qs;
    } catch (const StockStateException &e) {
        return e.message();
    }
}

// Keeps the order of the rows, so comparing the result checks the sorting too.
QStringList names(const std::vector<Product> &rows)
{
    QStringList out;
    for (const Product &p : rows)
        out << p.name;
    return out;
}

} // namespace

TEST(StockAdjust, theGuardsAtTheirBoundariesWriteNothingWhenTheyRefuse)
{
    // Two limits apply, 1000 units and 100 times the stock: at a stock of 5, 500 passes and 501
    // does not. The second limit is not applied at a stock of 0, or adding 1000 there would fail.
    // Taking 1500 from 1200 breaks the unit limit as well, yet the answer is the one about going
    // below 0, so that guard comes first. It looks at the result and not the direction: -3 + 2 is
    // still -1 and is refused, while -3 + 3 reaches 0 and passes.
    const struct
    {
        double stock;
        double amount;
        bool increase;
        const char *expected;
    } cases[] = {
        {0, 1000, true, "1000"},
        {0, 1001, true, "too large"},
        {5, 500, true, "505"},
        {5, 501, true, "too large"},
        {1500, 1200, false, "too large"},
        {1200, 1500, false, "Cannot decrease stock below 0"},
        {5, 5, false, "0"},
        {-3, 2, true, "Cannot decrease stock below 0"},
        {-3, 3, true, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stock << (c.increase ? " + " : " - ") << c.amount);
        // Each case gets a shop of its own, because the queue is expected to hold exactly one
        // change or none.
        StockShop shop;
        const QString id = shop.product(c.stock, u"17"_qs);
        const QString outcome = outcomeOf(shop, id, c.amount, c.increase);
        EXPECT_EQ(outcome, QString::fromLatin1(c.expected));
        const bool refused = outcome == u"too large" || outcome.startsWith(u"Cannot");
        EXPECT_EQ(shop.queue().size(), refused ? 0u : 1u);
        // The product starts out synced, so a refusal that had touched the row would show in the
        // flag even if the quantity were unchanged.
        if (refused) {
            EXPECT_DOUBLE_EQ(shop.row(id).quantity, c.stock);
            EXPECT_TRUE(shop.row(id).synced);
        }
    }
}

TEST(StockAdjust, anUnknownProductIsNotFoundAndAnAmountThatIsNoPositiveNumberIsRefused)
{
    StockShop shop;
    // Caught by hand rather than with EXPECT_THROW, because the kind and the message of the
    // exception are checked as well.
    try {
        // A fresh id that was never inserted, so no row can match it.
        await(shop.stock.adjustStock({StockShop::newId(), 2, false, StockAdjustmentReason::damage, {}}));
        FAIL() << "adjusted a product that does not exist";
    } catch (const StockStateException &e) {
        EXPECT_EQ(e.kind(), StockStateException::Kind::productNotFound);
        EXPECT_EQ(e.message(), u"Product not found");
    }
    const QString id = shop.product(5);
    // NaN compares false with every number, so a guard that only asked whether the amount is 0 or
    // less would let it through.
    for (double amount : {0.0, -2.0, std::nan("")})
        EXPECT_THROW(await(shop.stock.adjustStock({id, amount, true, StockAdjustmentReason::damage, {}})),
                     std::invalid_argument);
    EXPECT_DOUBLE_EQ(shop.row(id).quantity, 5);
    EXPECT_TRUE(shop.queue().empty());
}

TEST(StockAdjust, theTooLargeRefusalCarriesTheProductTheSignedChangeAndTheStock)
{
    StockShop shop;
    const QString id = shop.product(1500);
    try {
        await(shop.stock.adjustStock({id, 1200, false, StockAdjustmentReason::damage, {}}));
        FAIL() << "a decrease of 1200 went through";
    } catch (const StockAdjustmentTooLargeException &e) {
        EXPECT_EQ(e.productId(), id);
        // The attempted change carries its sign, -1200 for a decrease, while the sentence in the
        // text form names the bare amount, 1200.0.
        EXPECT_DOUBLE_EQ(e.attempted(), -1200);
        EXPECT_DOUBLE_EQ(e.current(), 1500);
        EXPECT_EQ(e.textForm(), u"StockAdjustmentTooLargeException: Adjustment of 1200.0 is unusually large: at most "
                                u"1000 units, and at most 100 times the current stock, can be adjusted at once. "
                                u"(product="_qs + id + u", attempted=-1200.0, current=1500.0)"_qs);
    }
}

TEST(StockAdjust, theStockAndItsQueuedChangeAreWrittenTogetherWhateverTheProductsServerId)
{
    // The server id decides how product_id is written: "17" goes as the number 17, "p-9" as a
    // string, and without a server id the local id is sent. An empty note is left out of the
    // payload just as a missing one is.
    const struct
    {
        const char *name;
        std::optional<QString> serverId;
        std::optional<QString> notes;
        json productId; // empty: the local id
        const char *payloadTail;
    } cases[] = {
        {"an integer server id goes as a number", u"17"_qs, std::nullopt, 17,
         R"("quantity_delta":-2.0,"reason":"returnReason"})"},
        {"any other server id as its text", u"p-9"_qs, u"shelf 3"_qs, "p-9",
         R"("quantity_delta":-2.0,"reason":"returnReason","notes":"shelf 3"})"},
        {"a product the server does not know yet by its local id, which the push resolves", std::nullopt, u""_qs,
         nullptr, R"("quantity_delta":-2.0,"reason":"returnReason"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StockShop shop;
        const QString id = shop.product(7, c.serverId);
        EXPECT_DOUBLE_EQ(await(shop.stock.adjustStock({id, 2, false, StockAdjustmentReason::returnReason, c.notes})), 5);
        const Product after = shop.row(id);
        EXPECT_DOUBLE_EQ(after.quantity, 5);
        EXPECT_FALSE(after.synced);
        EXPECT_EQ(after.updatedAt.toUnixSeconds(), shop.scope.clock().now().toUnixSeconds());
        // The shop inserts its products at version 4, so 4 here means that the adjustment left it
        // alone.
        EXPECT_EQ(after.version, 4) << "the version is the product's edits', not the stock's";
        const auto queue = shop.queue();
        ASSERT_EQ(queue.size(), 1u);
        const SyncQueueData &row = queue.front();
        EXPECT_EQ(row.endpoint, u"/product/stock-adjustment");
        EXPECT_EQ(row.entityId, id);
        EXPECT_EQ(row.entityType, u"stock_adjustment");
        EXPECT_EQ(row.method, u"POST");
        EXPECT_EQ(row.operation, u"update");
        // Adjustments are queued with priority 1, the outright quantities of the opening inventory
        // with 2.
        EXPECT_EQ(row.priority, 1);
        EXPECT_EQ(row.idempotencyKey.size(), 36);
        // The local id is only known once the product has been made, so a null in the table is
        // replaced by it here.
        const json productId = c.productId.is_null() ? json(id.toStdString()) : c.productId;
        // Compared as text and not as parsed JSON, so the order of the keys and the form -2.0 are
        // checked too. dump() puts quotes around a string id and leaves 17 bare.
        EXPECT_EQ(row.payload.toStdString(),
                  "{\"product_id\":" + productId.dump() + "," + std::string(c.payloadTail));
    }
}

TEST(StockAdjust, aDecreaseSoonAfterAQueuedIncreaseIsMarkedAsItsReversal)
{
    // The window ends just before 300 seconds: an increase 299 seconds old earns the mark, one 300
    // seconds old does not. The mark comes before the user's note and keeps its trailing space
    // even when it stands alone. An earlier decrease never earns it, and with no note either the
    // payload has no notes key.
    const struct
    {
        const char *name;
        bool earlierIncrease;
        qint64 earlierAgeSeconds;
        std::optional<QString> notes;
        std::optional<std::string> sentNotes;
    } cases[] = {
        {"within five minutes, alone", true, 299, std::nullopt, "[reversal-of-recent-increase] "},
        {"within five minutes, before the note", true, 10, u"miscounted"_qs, "[reversal-of-recent-increase] miscounted"},
        {"after five minutes", true, 300, u"late"_qs, "late"},
        {"after a decrease only", false, 10, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StockShop shop;
        const QString id = shop.product(20, u"5"_qs);
        await(shop.stock.adjustStock({id, 3, c.earlierIncrease, StockAdjustmentReason::purchase, {}}));
        // Ages the change just queued; it is the only row, so the statement needs no condition.
        // Setting it to completed shows that an increase already sent still counts. The age is
        // taken from the shop's clock, which the repository reads as well.
        execute(shop.db, u"UPDATE sync_queue SET created_at = ?, status = 'completed'"_qs,
                {shop.scope.clock().now().toUnixSeconds() - c.earlierAgeSeconds});
        await(shop.stock.adjustStock({id, 1, false, StockAdjustmentReason::damage, c.notes}));
        // The last queue row is the decrease under test; the first is the earlier change.
        const json sent = json::parse(shop.queue().back().payload.toStdString());
        if (c.sentNotes)
            EXPECT_EQ(sent.value("notes", ""), *c.sentNotes);
        else
            EXPECT_FALSE(sent.contains("notes"));
    }
}

TEST(StockAdjust, anIncreaseOfAnotherProductOrAnotherKindOfChangeIsNoReasonForTheMark)
{
    StockShop shop;
    const QString tea = shop.product(20, u"5"_qs);
    const QString rice = shop.product(20, u"6"_qs);
    await(shop.stock.adjustStock({rice, 3, true, StockAdjustmentReason::purchase, {}}));
    // Both rows belong to tea and are as good as new, so neither the product nor the age can be
    // what rules them out. Each fails on what it records: the first by its key, the second by its
    // entity type and endpoint.
    await(shop.db.run([tea](SqlConnection &c) {
        // Only the escaped "_" keeps this key from passing for quantity_delta.
        c.execute(u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, created_at) "
                  u"VALUES ('stock_adjustment', ?, 'update', '{\"quantityXdelta\":3.0}', '/product/stock-adjustment', "
                  u"'POST', ?)"_qs,
                  {tea, DateTime::now().toUnixSeconds()});
        c.execute(u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, created_at) "
                  u"VALUES ('product', ?, 'update', '{\"quantity_delta\":3.0}', '/product/update', 'POST', ?)"_qs,
                  {tea, DateTime::now().toUnixSeconds()});
    }));
    // The queue now holds a recent increase of rice and two near misses for tea, and none of them
    // may mark this decrease.
    await(shop.stock.adjustStock({tea, 1, false, StockAdjustmentReason::damage, {}}));
    EXPECT_FALSE(json::parse(shop.queue().back().payload.toStdString()).contains("notes"));
}

TEST(StockAdjust, aQueueThatRefusesTheChangeLeavesTheStockAsItWas)
{
    StockShop shop;
    const QString id = shop.product(7, u"17"_qs);
    refuseQueueInserts(shop.scope);
    // The failure comes from the queue insert. A stock still at 7 and still synced shows that the
    // quantity and its queue row share one transaction.
    EXPECT_ANY_THROW(await(shop.stock.adjustStock({id, 2, true, StockAdjustmentReason::purchase, {}})));
    EXPECT_DOUBLE_EQ(shop.row(id).quantity, 7);
    EXPECT_TRUE(shop.row(id).synced);
    EXPECT_TRUE(shop.queue().empty());
}

TEST(StockPages, theSearchMatchesNameCodeOrArabicNameWithItsWildcardsAndSkipsInactiveProducts)
{
    StockShop shop;
    shop.product({.name = u"Green Tea"_qs, .code = u"GT-1"_qs});
    shop.product({.name = u"Rice"_qs, .code = u"R_9"_qs, .nameAr = u"أرز"_qs});
    shop.product({.name = u"100% Juice"_qs});
    shop.product({.name = u"Old tea"_qs, .active = false});
    // Unlike the opening inventory's search, this one lets wildcards through: "%" lists every
    // active product and "G_ee" finds "Green Tea". The text is not trimmed, so " tea" matches
    // inside "Green Tea" while "tea " matches nothing. "Old tea" is inactive and never appears.
    const struct
    {
        const char *search;
        QStringList expected;
    } cases[] = {
        {"", {u"100% Juice"_qs, u"Green Tea"_qs, u"Rice"_qs}},
        {"TEA", {u"Green Tea"_qs}},
        {"gt-", {u"Green Tea"_qs}},
        {"أرز", {u"Rice"_qs}},
        {"%", {u"100% Juice"_qs, u"Green Tea"_qs, u"Rice"_qs}},
        {"R_9", {u"Rice"_qs}},
        {"G_ee", {u"Green Tea"_qs}},
        {" tea", {u"Green Tea"_qs}},
        {"tea ", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search);
        // The table holds Arabic text, so the search is read as UTF-8; the Latin-1 reading used
        // for plain ASCII tables would garble it.
        EXPECT_EQ(names(await(shop.stock.getStockPage(QString::fromUtf8(c.search), StockSort::name, 0, 50))),
                  c.expected);
    }
}

TEST(StockPages, eachSortOrdersTheWholeListAndPagesNeitherOverlapNorSkip)
{
    // Quantity times purchase price gives 50 for A, 200 for B, -3 for C and 2 for D, so sorting by
    // value differs from sorting by quantity. B and D share a quantity of 2 and come out by name
    // in both directions, which keeps the pages stable.
    StockShop shop;
    shop.product({.name = u"A"_qs, .quantity = 50, .purchasePrice = 1});
    shop.product({.name = u"B"_qs, .quantity = 2, .purchasePrice = 100});
    shop.product({.name = u"C"_qs, .quantity = -1, .purchasePrice = 3});
    shop.product({.name = u"D"_qs, .quantity = 2, .purchasePrice = 1});
    const struct
    {
        StockSort sort;
        QStringList expected;
    } cases[] = {
        {StockSort::name, {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs}},
        {StockSort::quantityAsc, {u"C"_qs, u"B"_qs, u"D"_qs, u"A"_qs}},
        {StockSort::quantityDesc, {u"A"_qs, u"B"_qs, u"D"_qs, u"C"_qs}},
        {StockSort::valueDesc, {u"B"_qs, u"A"_qs, u"D"_qs, u"C"_qs}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.sort));
        QStringList paged;
        // Reads four rows in pages of three, at offsets 0 and 3. A row repeated or lost between
        // the pages would show in the joined list.
        for (int offset = 0; offset < 4; offset += 3)
            paged += names(await(shop.stock.getStockPage({}, c.sort, offset, 3)));
        EXPECT_EQ(paged, c.expected);
    }
}

TEST(StockPages, lowStockIsAtOrBelowTheThresholdLowestFirstAndTheSummaryCountsNegativeStock)
{
    StockShop shop;
    shop.product({.name = u"Plenty"_qs, .quantity = 11, .purchasePrice = 2});
    shop.product({.name = u"Edge"_qs, .quantity = 10, .purchasePrice = 1});
    shop.product({.name = u"Owed"_qs, .quantity = -4, .purchasePrice = 10});
    shop.product({.name = u"Gone"_qs, .quantity = 0, .purchasePrice = 5});
    shop.product({.name = u"Hidden"_qs, .quantity = 1, .active = false});
    // At a threshold of 10, Edge with exactly 10 is low and Plenty with 11 is not. Hidden has only
    // 1 but is inactive.
    EXPECT_EQ(names(await(shop.stock.getLowStockPage(10, 0, 50))), (QStringList{u"Owed"_qs, u"Gone"_qs, u"Edge"_qs}));
    EXPECT_EQ(names(await(shop.stock.getLowStockPage(0, 0, 50))), (QStringList{u"Owed"_qs, u"Gone"_qs}));
    // The summary holds the number of active products, their value and how many are low. The value
    // is 11 × 2 + 10 × 1 - 4 × 10 = -8, so negative stock lowers it. The threshold moves only the
    // last figure: 3 at 10, and 2 at 0.
    EXPECT_EQ(await(shop.stock.getStockSummary(10)), (StockSummary{4, 22 + 10 - 40, 3}));
    EXPECT_EQ(await(shop.stock.getStockSummary(0)), (StockSummary{4, -8, 2}));
}

TEST(StockPages, serviceItemsAreInNoStockRead)
{
    StockShop shop;
    // A pulled product is typed "product", a local one "physical": both keep stock.
    shop.product({.name = u"Tea cup"_qs, .quantity = 2, .purchasePrice = 3, .productType = u"product"_qs});
    shop.product({.name = u"Tea pot"_qs, .quantity = 20, .purchasePrice = 1});
    // The two services have quantities of 0 and -1, so a read that forgot to leave them out would
    // list them as low stock.
    shop.product({.name = u"Tea tasting"_qs, .quantity = 0, .purchasePrice = 4, .productType = u"service"_qs});
    shop.product({.name = u"Tea delivery"_qs, .quantity = -1, .purchasePrice = 9, .productType = u"service"_qs});
    const QStringList stocked{u"Tea cup"_qs, u"Tea pot"_qs};
    const struct
    {
        const char *read;
        // Held as functions so that each read runs inside the loop, under the trace that names it.
        std::function<QStringList()> names;
        QStringList expected;
    } cases[] = {
        {"by name", [&] { return names(await(shop.stock.getStockPage({}, StockSort::name, 0, 50))); }, stocked},
        {"by quantity", [&] { return names(await(shop.stock.getStockPage({}, StockSort::quantityAsc, 0, 50))); },
         stocked},
        {"by value",
         [&] { return names(await(shop.stock.getStockPage({}, StockSort::valueDesc, 0, 50))); },
         {u"Tea pot"_qs, u"Tea cup"_qs}},
        {"searched", [&] { return names(await(shop.stock.getStockPage(u"Tea"_qs, StockSort::name, 0, 50))); }, stocked},
        {"low stock", [&] { return names(await(shop.stock.getLowStockPage(10, 0, 50))); }, {u"Tea cup"_qs}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(c.names(), c.expected);
    }
    // The cup gives 2 × 3 and the pot 20 × 1, and only the cup is at or below 10. Counting the
    // services would make it 4 products, a value of 17 and 3 low ones.
    EXPECT_EQ(await(shop.stock.getStockSummary(10)), (StockSummary{2, 6 + 20, 1}));
}

TEST(StockPages, noActiveProductsGiveZeroFigures)
{
    StockShop shop;
    // The only product is inactive, so the figures are taken over no rows. SQL's SUM gives NULL
    // there, but the summary must still answer plain zeros.
    shop.product({.name = u"Hidden"_qs, .quantity = 1, .active = false});
    EXPECT_EQ(await(shop.stock.getStockSummary(10)), (StockSummary{0, 0, 0}));
}
