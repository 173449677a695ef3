/*
 * Checks the arithmetic of cart lines and the rules CartNotifier applies when lines are added or
 * edited. The first tests work on CartItem and CartState values directly, without a notifier. The
 * others start with an empty CartNotifier, add products or variants, and then address the
 * resulting lines by cart key to change quantity, discount or unit. After each step they read the
 * outcome from state(), where lines stand in the order they were added.
 */
#include "features/pos/providers/cart_provider.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <optional>

namespace {

// Leaves discount and hasVariants at their defaults; tests that need them set them on the returned
// product.
Product product(const QString &id, double stock, double price = 10)
{
    Product p;
    p.id = id;
    p.name = u"Product "_qs + id;
    p.sellingPrice = price;
    p.purchasePrice = price / 2;
    p.quantity = stock;
    p.tax = 15;
    p.discountType = u"flat"_qs;
    return p;
}

// Price 7 and tax 5 differ from the product's 10 and 15, so a test can tell whose figures a line
// took.
ProductVariant variant(const QString &id, const QString &productId, double stock)
{
    ProductVariant v;
    v.id = id;
    v.productId = productId;
    v.name = u"Size "_qs + id;
    v.serverId = u"9"_qs + id;
    v.sellingPrice = 7;
    v.purchasePrice = 3;
    v.quantity = stock;
    v.tax = 5;
    v.discountType = u"flat"_qs;
    return v;
}

// Every line made here has the same product id and no variant, which is enough for sums but gives
// them all the same cart key.
CartItem line(double price, double discount, double quantity, double taxRate)
{
    CartItem item;
    item.productId = u"p"_qs;
    item.productName = u"P"_qs;
    item.price = price;
    item.discount = discount;
    item.quantity = quantity;
    item.taxRate = taxRate;
    return item;
}

} // namespace

TEST(CartArithmetic, lineAndCartTotalsAreUnroundedAndTaxSitsOnTheDiscountedNet)
{
    struct Case
    {
        double price, discount, quantity, taxRate;
        double lineTax, lineGross;
    };
    // The first case in steps: (20 - 4) * 2 = 32 net, 25 percent of that is 8 tax, and 32 + 8 = 40
    // gross. Tax on the undiscounted 40 would have been 10.
    const Case cases[] = {
        {20, 4, 2, 25, 8, 40},
        {9.99, 0, 3, 15, 29.97 / 100 * 15, 29.97 + 29.97 / 100 * 15},
        {10, 0, 0.5, 0, 0, 5},
        // A discount above the price makes the line negative; nothing clamps it here.
        {5, 6, 1, 10, -0.1, -1.1},
    };
    for (const Case &c : cases) {
        const CartItem item = line(c.price, c.discount, c.quantity, c.taxRate);
        EXPECT_DOUBLE_EQ(item.lineTax(), c.lineTax) << c.price;
        EXPECT_DOUBLE_EQ(item.lineGross(), c.lineGross) << c.price;
    }

    const CartState cart{{line(20, 4, 2, 25)}, 0};
    EXPECT_DOUBLE_EQ(cart.subtotal(), 32);
    EXPECT_DOUBLE_EQ(cart.totalTax(), 8);
    // The discount is per unit, so 4 off each of 2 units makes 8.
    EXPECT_DOUBLE_EQ(cart.totalDiscount(), 8);
    EXPECT_DOUBLE_EQ(cart.grandTotal(), 40);
    EXPECT_DOUBLE_EQ(cart.itemCount(), 2);

    // Nothing is rounded on the way: a third of a cent stays.
    const CartState thirds{{line(0.01 / 3, 0, 3, 0), line(1, 0, 2.5, 0)}, 0};
    EXPECT_DOUBLE_EQ(thirds.subtotal(), 0.01 / 3 * 3 + 2.5);
    // itemCount adds up quantities, 3 + 2.5 = 5.5, and does not count lines.
    EXPECT_DOUBLE_EQ(thirds.itemCount(), 5.5);

    const CartState empty;
    EXPECT_EQ(empty.subtotal(), 0);
    EXPECT_EQ(empty.totalTax(), 0);
    EXPECT_EQ(empty.totalDiscount(), 0);
    EXPECT_EQ(empty.grandTotal(), 0);
    EXPECT_EQ(empty.itemCount(), 0);
}

TEST(CartArithmetic, keysAndNamesTellPlainLinesFromVariantLines)
{
    CartItem plain = line(1, 0, 1, 0);
    EXPECT_EQ(plain.cartKey(), u"p");
    EXPECT_EQ(plain.displayName(), u"P");
    CartItem sized = plain;
    sized.variantId = u"v1"_qs;
    sized.variantName = u"Large"_qs;
    // The variant id is part of the key, so a plain line and a sized line of one product can stand
    // side by side in the cart.
    EXPECT_EQ(sized.cartKey(), u"p_v1");
    EXPECT_EQ(sized.displayName(), u"P - Large");

    // A change cannot clear a unit, and a unit never touches an amount.
    sized.unitId = u"box"_qs;
    sized.unitName = u"Box"_qs;
    // Fields left unset in Changes keep the value of the line being copied, which is why the unit
    // and the price survive a change of quantity.
    CartItem::Changes more;
    more.quantity = 4;
    const CartItem changed = sized.copyWith(more);
    EXPECT_EQ(changed.unitId, u"box"_qs);
    EXPECT_EQ(changed.quantity, 4);
    EXPECT_EQ(changed.price, 1);
}

TEST(CartAdd, addsFollowTheStockRules)
{
    CartNotifier cart;
    EXPECT_EQ(cart.addProduct(product(u"a"_qs, 5)), CartAddResult::added);
    // A second add with the same key grows the existing line by 1 and makes no new one.
    EXPECT_EQ(cart.addProduct(product(u"a"_qs, 5)), CartAddResult::added);
    ASSERT_EQ(cart.state().items.size(), 1u);
    EXPECT_EQ(cart.state().items[0].quantity, 2);

    EXPECT_EQ(cart.addVariant(variant(u"v"_qs, u"a"_qs, 4), product(u"a"_qs, 5)), CartAddResult::added);
    ASSERT_EQ(cart.state().items.size(), 2u);
    const CartItem &sized = cart.state().items[1];
    EXPECT_EQ(sized.cartKey(), u"a_v");
    EXPECT_EQ(sized.variantServerId, u"9v"_qs) << "the variant's own server id when none is given";
    EXPECT_EQ(sized.price, 7);
    EXPECT_EQ(sized.taxRate, 5);
    EXPECT_EQ(sized.maxStock, 4);
    // The line has to go first. Otherwise the next add would grow it, and the test would not show
    // a new line taking the server id passed in.
    cart.removeItem(u"a_v"_qs);
    EXPECT_EQ(cart.addVariant(variant(u"v"_qs, u"a"_qs, 4), product(u"a"_qs, 5), u"77"_qs), CartAddResult::added);
    EXPECT_EQ(cart.state().items[1].variantServerId, u"77"_qs);

    struct Refusal
    {
        Product product;
        CartAddResult result;
    };
    Product withVariants = product(u"b"_qs, 50);
    // A product with variants is refused on its own despite its stock of 50; it can be sold
    // through addVariant.
    withVariants.hasVariants = true;
    for (const Refusal &r :
         {Refusal{product(u"c"_qs, 0), CartAddResult::outOfStock},
          Refusal{product(u"d"_qs, -2), CartAddResult::outOfStock}, Refusal{withVariants, CartAddResult::outOfStock}}) {
        const auto before = cart.state().items.size();
        EXPECT_EQ(cart.addProduct(r.product), r.result) << r.product.id.toStdString();
        EXPECT_EQ(cart.state().items.size(), before);
    }
    // The variant's own stock of 0 decides, even though its product has 5.
    EXPECT_EQ(cart.addVariant(variant(u"w"_qs, u"a"_qs, 0), product(u"a"_qs, 5)), CartAddResult::outOfStock);
}

TEST(CartAdd, aFullLineRefusesAndAGrownLineKeepsWhatWasEdited)
{
    CartNotifier cart;
    cart.addProduct(product(u"a"_qs, 3));
    // Fills the line to its stock of 3, so the next add has no room left.
    cart.updateQuantity(u"a"_qs, 3);
    EXPECT_EQ(cart.addProduct(product(u"a"_qs, 3)), CartAddResult::maxStockReached);
    EXPECT_EQ(cart.state().items[0].quantity, 3);

    // 2.5 is below the stock of 3, so the add is accepted and puts a whole 1 on top, giving 3.5.
    cart.updateQuantity(u"a"_qs, 2.5);
    EXPECT_EQ(cart.addProduct(product(u"a"_qs, 3)), CartAddResult::added);
    EXPECT_EQ(cart.state().items[0].quantity, 3.5);

    // The next add brings a new price and stock: the stock is taken, the line's price stays.
    cart.clear();
    cart.addProduct(product(u"a"_qs, 10, 10));
    cart.updateItemDiscount(u"a"_qs, 2);
    cart.updateUnit(u"a"_qs, u"box"_qs, u"Box"_qs, 12);
    EXPECT_EQ(cart.addProduct(product(u"a"_qs, 40, 99)), CartAddResult::added);
    // Of the second product's figures the line takes just the stock of 40. Price, discount and
    // unit stay as they were, so an add does not undo what the cashier edited.
    const CartItem &grown = cart.state().items[0];
    EXPECT_EQ(grown.quantity, 2);
    EXPECT_EQ(grown.maxStock, 40);
    EXPECT_EQ(grown.price, 10);
    EXPECT_EQ(grown.discount, 2);
    EXPECT_EQ(grown.unitId, u"box"_qs);
    EXPECT_EQ(grown.conversionFactor, 12);
}

TEST(CartAdd, aPercentDiscountBecomesAnAmountOffEachUnit)
{
    struct Case
    {
        QString type;
        double price, discount, perUnit;
    };
    // Percent turns into an amount: 10 percent of 200 is 20 off each unit. The type is matched by
    // exact case, so "PERCENT" counts as a flat 10. A price of 0 gives a discount of 0.
    for (const Case &c : {Case{u"percent"_qs, 200, 10, 20}, Case{u"flat"_qs, 200, 10, 10},
                          Case{u"PERCENT"_qs, 200, 10, 10}, Case{u"percent"_qs, 0, 50, 0}}) {
        CartNotifier cart;
        Product p = product(u"a"_qs, 5, c.price);
        p.discount = c.discount;
        p.discountType = c.type;
        cart.addProduct(p);
        EXPECT_DOUBLE_EQ(cart.state().items[0].discount, c.perUnit) << c.type.toStdString();

        ProductVariant v = variant(u"v"_qs, u"a"_qs, 5);
        v.sellingPrice = c.price;
        v.discount = c.discount;
        v.discountType = c.type;
        // The variant carries the same figures as the product, so both ways of adding must reach
        // the same amount per unit.
        cart.addVariant(v, p);
        EXPECT_DOUBLE_EQ(cart.state().items[1].discount, c.perUnit) << c.type.toStdString();
    }
}

TEST(CartEdit, typedQuantitiesAreClampedToTheLinesStock)
{
    struct Case
    {
        double stock, typed;
        std::optional<double> kept; // none: the line is gone
    };
    // Zero or less removes the line, a positive quantity below 0.01 is raised to 0.01, and
    // anything above the stock is cut down to it.
    const Case cases[] = {
        {5, 0, std::nullopt},
        {5, -1, std::nullopt},
        {5, 0.001, 0.01},
        {5, 9, 5},
        {5, 2.5, 2.5},
        // Less stock than the smallest typed quantity: the stock is all a line can hold.
        {0.005, 2, 0.005},
    };
    for (const Case &c : cases) {
        CartNotifier cart;
        cart.addProduct(product(u"a"_qs, c.stock));
        // A second line shows that an edit reaches just the line whose key was given.
        cart.addProduct(product(u"b"_qs, 100));
        cart.updateQuantity(u"a"_qs, c.typed);
        if (!c.kept) {
            ASSERT_EQ(cart.state().items.size(), 1u) << c.typed;
            // With the first line gone, the second one moves up to index 0.
            EXPECT_EQ(cart.state().items[0].productId, u"b");
            continue;
        }
        ASSERT_EQ(cart.state().items.size(), 2u) << c.typed;
        EXPECT_DOUBLE_EQ(cart.state().items[0].quantity, *c.kept) << c.stock << " " << c.typed;
        EXPECT_EQ(cart.state().items[1].quantity, 1) << "other lines are left alone";
    }
}

TEST(CartEdit, aUnitChangesNoAmountAndEveryOperationIsAnnounced)
{
    CartNotifier cart;
    // The spy has to exist before the first operation, or that announcement would be missing from
    // the count.
    QSignalSpy announced(&cart, &CartNotifier::changed);
    cart.addProduct(product(u"a"_qs, 100, 20));
    // A copy, not a reference, so it still holds the old total after the unit changes.
    const CartState before = cart.state();
    cart.updateUnit(u"a"_qs, u"box"_qs, u"Box"_qs, 12);
    const CartItem &boxed = cart.state().items[0];
    EXPECT_EQ(boxed.price, 20);
    EXPECT_EQ(boxed.quantity, 1);
    EXPECT_EQ(boxed.maxStock, 100);
    EXPECT_EQ(boxed.unitName, u"Box"_qs);
    // One box of 12 is 12 base units, while the quantity on the line stays 1.
    EXPECT_DOUBLE_EQ(boxed.baseQuantity(), 12);
    EXPECT_DOUBLE_EQ(cart.state().grandTotal(), before.grandTotal());

    cart.updateItemDiscount(u"a"_qs, 25);
    // 25 is more than the price of 20 and is kept as given.
    EXPECT_EQ(cart.state().items[0].discount, 25) << "no bounds here";
    // Keys no line has change nothing but are still announced.
    const auto lines = cart.state().items.size();
    cart.updateQuantity(u"nope"_qs, 3);
    cart.removeItem(u"nope"_qs);
    EXPECT_EQ(cart.state().items.size(), lines);
    cart.clear();
    EXPECT_TRUE(cart.state().isEmpty());
    // Six calls, six announcements: the add, the unit, the discount, the two with an unknown key,
    // and the clear.
    EXPECT_EQ(announced.count(), 6);
}
