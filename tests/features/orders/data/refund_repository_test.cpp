/*
 * Runs refunds through the refund repository on a test database and compares the stored result
 * with the expected one. A test puts products and a sale straight into the tables, so selling
 * takes no stock and queues nothing; it then refunds, waits for the call to end, and reads the
 * orders, lines, stock and sync queue back. The fixture signs in offline first, because a refund
 * that cannot be queued throws. The last test does without the fixture: it prepares its own scopes
 * and breaks the queue in two ways to show that nothing of the refund stays behind.
 */
#include "features/orders/data/refund_repository.h"

#include "catalogue_writes.h"
#include "core/sync/sync_queue_dao.h"
#include "minimal_rows.h"
#include "order_rows.h"
#include "std_text.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <stdexcept>

// What a refund leaves behind: the refund order and its lines, the stock given back, the sold
// order's status, the queued request, and the reads the refund screen bounds its form with.

namespace {

using namespace OrderRows;

struct RefundRepositoryTest : ::testing::Test
{
    // The constructor body runs once the members are built, so the scope is complete here although
    // it is declared last. A test that needs a queue that does not work has to build its own scope
    // instead.
    RefundRepositoryTest() { signInOffline(scope); }

    AppDatabase &db() { return scope.database(); }
    RefundRepository &repo() { return scope.appScope().service<RefundRepository>(); }

    // Blocks until the refund has finished, so the tables can be read on the next line. An
    // exception from the repository comes out of the wait to the caller, which the test for an
    // empty refund relies on. The result is the id of the new refund order, not of the sale.
    QString refund(const QString &orderId, std::vector<RefundItem> items,
                   RefundReason reason = RefundReason::customerRequest, std::optional<QString> note = {})
    {
        return await(repo().processRefund(orderId, std::move(items), reason, std::move(note)));
    }
    // The factor is the number of base units in one sold unit: stock rises by quantity times
    // factor. The quantity is a whole number here, while a sold line may hold a fraction.
    static RefundItem item(const QString &productId, int quantity, double price = 10, double tax = 0, double factor = 1)
    {
        return RefundItem{productId, u"Item "_qs + productId.left(4), quantity, price, tax, factor};
    }

    TestScope scope;
};

TEST_F(RefundRepositoryTest, recordsTheRefundOrderGivesStockBackAndQueuesTheRequest)
{
    const QString tea = newId();
    addProduct(db(), tea, 5);
    // The sale is stored as already synced, so an unsynced sale further down can only come from
    // the refund.
    const QString sold = addOrder(db(), {{tea, 2, 10, 3}}, u"77"_qs, true);

    const QString refundId =
        refund(sold, {RefundItem{tea, u"Tea"_qs, 2, 10, 1.5, 1}}, RefundReason::defective, std::nullopt);

    const std::optional<Order> refundOrder = order(db(), refundId);
    ASSERT_TRUE(refundOrder);
    // This is the link from a refund back to its sale: the customer field holds the prefix and the
    // sale's id.
    EXPECT_EQ(refundOrder->customerId, std::optional<QString>(u"refund:"_qs + sold));
    EXPECT_EQ(refundOrder->orderStatus, u"refunded"_qs);
    EXPECT_EQ(refundOrder->paymentMethod, u"cash"_qs);
    EXPECT_EQ(refundOrder->source, u"pos"_qs);
    // Both sums are the refunded units times the amount per unit, turned negative: 2 x 10 gives
    // -20 and 2 x 1.5 gives -3.
    EXPECT_DOUBLE_EQ(refundOrder->orderAmount, -20);
    EXPECT_DOUBLE_EQ(refundOrder->totalTax, -3);
    EXPECT_DOUBLE_EQ(refundOrder->totalDiscount, 0);
    EXPECT_FALSE(refundOrder->synced);
    EXPECT_FALSE(refundOrder->serverId);

    const std::vector<OrderItem> lines = items(db(), refundId);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].productId, tea);
    // Only the quantity carries the minus sign. Price and tax stay positive amounts per unit, so
    // quantity times price gives the negative order amount.
    EXPECT_DOUBLE_EQ(lines[0].quantity, -2);
    EXPECT_DOUBLE_EQ(lines[0].price, 10);
    EXPECT_DOUBLE_EQ(lines[0].tax, 1.5);
    EXPECT_FALSE(lines[0].variantId);

    // 5 in stock plus 2 units at factor 1.
    EXPECT_DOUBLE_EQ(stock(db(), u"products"_qs, tea), 7);
    // Every product of the sale came back: the sale is refunded and waits to be told.
    const std::optional<Order> after = order(db(), sold);
    EXPECT_EQ(after->orderStatus, u"refunded"_qs);
    EXPECT_FALSE(after->synced);

    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    // One entry stands for the whole refund; the sale's new status adds no second one.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].endpoint, u"/order/refund"_qs);
    EXPECT_EQ(queued[0].entityId, refundId);
    EXPECT_EQ(queued[0].entityType, u"refund"_qs);
    EXPECT_EQ(queued[0].method, u"POST"_qs);
    EXPECT_EQ(queued[0].operation, u"create"_qs);
    EXPECT_EQ(queued[0].priority, 0);
    EXPECT_FALSE(queued[0].idempotencyKey.isEmpty());
    // Keys in this order, whole units as an integer, money with its fraction part.
    EXPECT_EQ(s(queued[0].payload),
              s(u"{\"original_order_id\":\""_qs + sold + u"\",\"refund_order_id\":\""_qs + refundId +
                u"\",\"reason\":\"defective\",\"note\":null,\"items\":[{"_qs + u"\"product_id\":\""_qs + tea +
                u"\",\"product_name\":\"Tea\",\"quantity\":2,\"price\":10.0,\"tax\":1.5}]}"_qs));
}

TEST_F(RefundRepositoryTest, aNoteAndEachReasonTravelInThePayload)
{
    const QString tea = newId();
    addProduct(db(), tea);
    // Five refunds of one unit stay well below the twenty sold, so the sale is not used up along
    // the way.
    const QString sold = addOrder(db(), {{tea, 20}});
    const std::vector<std::pair<RefundReason, const char *>> reasons = {
        {RefundReason::customerRequest, "customerRequest"},
        {RefundReason::defective, "defective"},
        {RefundReason::wrongItem, "wrongItem"},
        {RefundReason::priceError, "priceError"},
        {RefundReason::other, "other"}};
    // The note of two blanks has to arrive untrimmed. Entry i of the queue is compared with reason
    // i, so the queue must be read back in the order in which the refunds were made.
    for (const auto &[reason, name] : reasons)
        refund(sold, {item(tea, 1)}, reason, u"  "_qs);
    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), reasons.size());
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        const auto payload = nlohmann::ordered_json::parse(queued[i].payload.toStdString());
        EXPECT_EQ(payload.at("reason"), reasons[i].second);
        EXPECT_EQ(payload.at("note"), "  ");
    }
}

TEST_F(RefundRepositoryTest, stockComesBackInBaseUnitsAndVariantsStayAsTheyAre)
{
    const QString juice = newId();
    const QString variant = newId();
    addProduct(db(), juice, 100);
    MinimalRows::insert(db(), u"product_variants"_qs, variant, {{u"product_id"_qs, juice}, {u"quantity"_qs, 4.0}});
    // Three units at 60 are sold of the variant, each made of 12 base units.
    const QString sold = addOrder(db(), {{juice, 3, 60, 0, variant, 12.0}});

    refund(sold, {item(juice, 2, 60, 0, 12)});

    // Two units of 12 come back: 100 + 2 x 12 = 124. The product takes them even though the sold
    // line names a variant, whose own quantity stays 4.
    EXPECT_DOUBLE_EQ(stock(db(), u"products"_qs, juice), 124);
    EXPECT_DOUBLE_EQ(stock(db(), u"product_variants"_qs, variant), 4);
}

TEST_F(RefundRepositoryTest, theStockChangeIsAnnouncedToProductWatchers)
{
    const QString tea = newId();
    addProduct(db(), tea, 1);
    const QString sold = addOrder(db(), {{tea, 1}});
    std::vector<double> seen;
    auto watch = db().watch<double>(
        {u"products"_qs},
        [tea](SqlConnection &c) {
            return c.selectFirst(u"SELECT quantity FROM products WHERE id = ?"_qs, {tea})->real(u"quantity");
        },
        [&seen](const double &quantity) { seen.push_back(quantity); });
    // The first reading has to arrive before the refund. Otherwise it could already show the new
    // stock, and the test would pass without any announcement.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));

    refund(sold, {item(tea, 1)});

    // Looks at the last value, 1 + 1 = 2, and not at the number of readings, so an additional
    // delivery does no harm.
    EXPECT_TRUE(waitUntil([&] { return !seen.empty() && seen.back() == 2.0; }));
}

TEST_F(RefundRepositoryTest, theSaleIsRefundedOnlyWhenEveryProductIsCoveredInFull)
{
    // This test adds no product rows for the two ids; it looks at quantities sold and refunded,
    // not at stock.
    const QString a = newId();
    const QString b = newId();
    struct Case
    {
        const char *name;
        std::vector<Line> sold;
        // One refund after the other; after each, whether the sale is refunded.
        std::vector<std::vector<RefundItem>> refunds;
        // Runs in step with the refunds: entry i is the expected state after refund i, so both
        // lists need the same length.
        std::vector<bool> refundedAfter;
    };
    // With two lines of 2 the sum to cover is 4: a refund of 2 leaves the sale open, the next one
    // reaches 4 and closes it. Of 1.5 sold, a refund of 1 leaves 0.5 open.
    const std::vector<Case> cases = {
        {"one line refunded in two steps", {{a, 3}}, {{item(a, 1)}, {item(a, 2)}}, {false, true}},
        // Two lines of one product: what is refunded counts against their sum.
        {"two lines of a product, half refunded", {{a, 2}, {a, 2}}, {{item(a, 2)}}, {false}},
        {"two lines of a product, all refunded", {{a, 2}, {a, 2}}, {{item(a, 2)}, {item(a, 2)}}, {false, true}},
        {"a fraction sold is not covered by the whole units below it", {{a, 1.5}}, {{item(a, 1)}}, {false}},
        {"a second product still outstanding", {{a, 1}, {b, 1}}, {{item(a, 1)}, {item(b, 1)}}, {false, true}},
    };
    // The cases share their products, but each has its own sale, so refunds from an earlier case
    // must not count here.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sold = addOrder(db(), c.sold);
        for (std::size_t i = 0; i < c.refunds.size(); ++i) {
            refund(sold, c.refunds[i]);
            // The computed answer and the stored status have to agree after each step.
            EXPECT_EQ(await(repo().isFullyRefunded(sold)), c.refundedAfter[i]) << "after refund " << i;
            EXPECT_EQ(order(db(), sold)->orderStatus, c.refundedAfter[i] ? u"refunded"_qs : u"completed"_qs);
        }
    }
}

TEST_F(RefundRepositoryTest, readsOfAnOrderWithoutRefundsOrLines)
{
    const QString tea = newId();
    addProduct(db(), tea);
    const QString sold = addOrder(db(), {{tea, 2}});
    const QString empty = addOrder(db(), {});

    EXPECT_TRUE(await(repo().getRefundsForOrder(sold)).empty());
    EXPECT_DOUBLE_EQ(await(repo().getRefundedQuantity(sold, tea)), 0);
    EXPECT_FALSE(await(repo().isFullyRefunded(sold)));
    // A sale without lines has nothing left to cover, yet it must not pass for refunded.
    EXPECT_FALSE(await(repo().isFullyRefunded(empty)));
}

TEST_F(RefundRepositoryTest, refundsAreListedNewestFirstAndTheirQuantitiesAddUp)
{
    const QString tea = newId();
    const QString cake = newId();
    addProduct(db(), tea);
    addProduct(db(), cake);
    const QString sold = addOrder(db(), {{tea, 5}, {cake, 5}});
    const QString other = addOrder(db(), {{tea, 5}});

    const QString first = refund(sold, {item(tea, 1), item(cake, 2)});
    const QString second = refund(sold, {item(tea, 2)});
    // The same product refunded on another sale. If it were mixed in, the tea below would add up
    // to 7 and not to 1 + 2 = 3.
    refund(other, {item(tea, 4)});

    const std::vector<Order> refunds = await(repo().getRefundsForOrder(sold));
    ASSERT_EQ(refunds.size(), 2u);
    EXPECT_EQ(refunds[0].id, second);
    EXPECT_EQ(refunds[1].id, first);
    EXPECT_DOUBLE_EQ(await(repo().getRefundedQuantity(sold, tea)), 3);
    EXPECT_DOUBLE_EQ(await(repo().getRefundedQuantity(sold, cake)), 2);
}

TEST_F(RefundRepositoryTest, anEmptyRefundIsRefusedBeforeAnythingIsWritten)
{
    const QString tea = newId();
    addProduct(db(), tea);
    const QString sold = addOrder(db(), {{tea, 1}});
    // Caught by hand because the message is compared as well as the type.
    try {
        refund(sold, {});
        FAIL() << "an empty refund was taken";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "At least one item is required for a refund");
    }
    EXPECT_TRUE(await(repo().getRefundsForOrder(sold)).empty());
    EXPECT_TRUE(queuedChanges(scope).empty());
}

// The refund, its stock and the sale's status commit with the queued request or not at all.
TEST(RefundRepositoryWithoutQueue, aRefundThatCannotBeQueuedWritesNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(TestScope &)> breakQueue;
    };
    // The first case is never signed in. The second signs in first, so that the refused insert is
    // what makes the refund fail.
    const std::vector<Case> cases = {
        {"no tenant signed in", [](TestScope &scope) { scope.appScope().syncEngine().pause(); }},
        {"the queue refuses the row", [](TestScope &scope) {
             signInOffline(scope);
             refuseQueueInserts(scope);
         }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh scope, so a queue broken in one does not reach the next.
        TestScope scope;
        AppDatabase &db = scope.database();
        const QString tea = newId();
        addProduct(db, tea, 5);
        const QString sold = addOrder(db, {{tea, 1}}, u"9"_qs, true);
        // The queue is broken only after the product and the sale are in place.
        c.breakQueue(scope);

        RefundRepository &repo = scope.appScope().service<RefundRepository>();
        // The cases fail for different reasons, so the type of the exception is left open.
        EXPECT_ANY_THROW(await(
            repo.processRefund(sold, {RefundItem{tea, u"Tea"_qs, 1, 10, 0, 1}}, RefundReason::other, std::nullopt)));

        // Each read covers one write that must have been undone: the refund order, the stock (6 if
        // it had stayed), the sale's status, its synced flag and the queue entry.
        EXPECT_TRUE(await(repo.getRefundsForOrder(sold)).empty());
        EXPECT_DOUBLE_EQ(stock(db, u"products"_qs, tea), 5);
        EXPECT_EQ(order(db, sold)->orderStatus, u"completed"_qs);
        EXPECT_TRUE(order(db, sold)->synced);
        EXPECT_TRUE(queuedChanges(scope).empty());
    }
}

} // namespace
