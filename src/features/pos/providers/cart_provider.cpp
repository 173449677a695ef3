/*
 * Keeps the cart's lines and works out its money figures. Each add, edit or removal copies the
 * current lines, changes the copy and hands it to replace(), which stores the new state and emits
 * changed(). Lines are found by cartKey(), so a second add of the same product or variant grows
 * the line instead of adding another. Totals are not stored: CartState sums the lines on every
 * call, so they cannot go stale.
 */
#include "features/pos/providers/cart_provider.h"

#include <algorithm>

QString CartItem::cartKey() const
{
    // Product "p1" alone gives "p1", and its variant "v2" gives "p1_v2". addVariant() builds the
    // same text by hand, so the two must change together.
    return variantId ? productId + u'_' + *variantId : productId;
}

QString CartItem::displayName() const
{
    return variantName ? productName + u" - "_qs + *variantName : productName;
}

// The discount is per unit, so it is taken off before multiplying: price 100, discount 10 and
// quantity 3 give 270.
double CartItem::netAmount() const
{
    return (price - discount) * quantity;
}

double CartItem::lineTax() const
{
    // In this order, so the figure matches what the server and the receipt work out.
    return netAmount() / 100 * taxRate;
}

// Tax comes on top of the discounted amount: a net of 270 at 15 % carries 40.5 tax, so the gross
// is 310.5.
double CartItem::lineGross() const
{
    return netAmount() + lineTax();
}

CartItem CartItem::copyWith(const Changes &changes) const
{
    CartItem next = *this;
    next.price = changes.price.value_or(price);
    next.quantity = changes.quantity.value_or(quantity);
    next.discount = changes.discount.value_or(discount);
    next.maxStock = changes.maxStock.value_or(maxStock);
    // The unit fields are optional in the line too, so they are assigned only when given; a plain
    // assignment would erase the line's unit on a price or quantity change.
    if (changes.unitId)
        next.unitId = changes.unitId;
    if (changes.unitName)
        next.unitName = changes.unitName;
    next.conversionFactor = changes.conversionFactor.value_or(conversionFactor);
    return next;
}

double CartState::subtotal() const
{
    double sum = 0;
    for (const CartItem &item : items)
        sum += item.netAmount();
    return sum;
}

double CartState::totalTax() const
{
    double sum = 0;
    for (const CartItem &item : items)
        sum += item.lineTax();
    return sum;
}

// For showing what was saved. Line discounts are already inside subtotal(), so subtracting this
// from it would count them twice.
double CartState::totalDiscount() const
{
    double sum = 0;
    for (const CartItem &item : items)
        sum += item.discount * item.quantity;
    return sum + cartDiscount;
}

// The cart discount comes off after tax and so does not lower the tax: subtotal 270, tax 40.5 and
// cart discount 10 give 300.5.
double CartState::grandTotal() const
{
    return subtotal() + totalTax() - cartDiscount;
}

// Adds quantities, not lines, each in its own unit: lines of 2 and 0.5 count as 2.5.
double CartState::itemCount() const
{
    double sum = 0;
    for (const CartItem &item : items)
        sum += item.quantity;
    return sum;
}

CartState CartState::copyWith(std::vector<CartItem> lines) const
{
    return CartState{std::move(lines), 0};
}

CartNotifier::CartNotifier(AppScope &) {}

// The result is an amount per unit, as CartItem::discount expects: 10 with "percent" on a price of
// 200 gives 20, with any other type it stays 10.
double CartNotifier::unitDiscount(double price, double discount, const QString &discountType)
{
    if (discountType == u"percent")
        return price * discount / 100;
    return discount;
}

// The one place that writes m_state. The state is stored before the signal, so a listener calling
// state() sees the new lines. copyWith() sets the cart discount back to 0, so every edit of the
// lines drops it.
void CartNotifier::replace(std::vector<CartItem> lines)
{
    m_state = m_state.copyWith(std::move(lines));
    emit changed(m_state);
}

std::optional<CartAddResult> CartNotifier::growExisting(const QString &key, double stock)
{
    const auto it = std::find_if(m_state.items.begin(), m_state.items.end(),
                                 [&key](const CartItem &item) { return item.cartKey() == key; });
    if (it == m_state.items.end())
        return std::nullopt;
    // A refusal returns before replace(), so the line keeps its quantity and maxStock and
    // changed() is not emitted.
    if (stock <= it->quantity)
        return CartAddResult::maxStockReached;
    // The iterator belongs to m_state.items, so its index is used to reach the same line in the
    // copy.
    std::vector<CartItem> lines = m_state.items;
    CartItem &line = lines[std::size_t(it - m_state.items.begin())];
    CartItem::Changes grown;
    grown.quantity = line.quantity + 1;
    grown.maxStock = stock;
    line = line.copyWith(grown);
    replace(std::move(lines));
    return CartAddResult::added;
}

CartAddResult CartNotifier::addProduct(const Product &product)
{
    // A product with variants is sold only as one of them.
    if (product.hasVariants)
        return CartAddResult::outOfStock;
    const double stock = product.quantity;
    if (stock <= 0)
        return CartAddResult::outOfStock;
    // Growing refreshes only quantity and maxStock; price, tax rate and discount stay as they were
    // when the line was made.
    if (const auto grown = growExisting(product.id, stock))
        return *grown;
    CartItem line;
    line.productId = product.id;
    line.productName = product.name;
    line.price = product.sellingPrice;
    line.purchasePrice = product.purchasePrice;
    line.quantity = 1;
    line.taxRate = product.tax;
    line.discount = unitDiscount(product.sellingPrice, product.discount, product.discountType);
    line.image = product.image;
    line.maxStock = stock;
    std::vector<CartItem> lines = m_state.items;
    lines.push_back(std::move(line));
    replace(std::move(lines));
    return CartAddResult::added;
}

CartAddResult CartNotifier::addVariant(const ProductVariant &variant, const Product &product,
                                       std::optional<QString> variantServerId)
{
    const double stock = variant.quantity;
    if (stock <= 0)
        return CartAddResult::outOfStock;
    if (const auto grown = growExisting(product.id + u'_' + variant.id, stock))
        return *grown;
    CartItem line;
    line.productId = product.id;
    line.variantId = variant.id;
    // An id passed by the caller wins over the one in the variant's row.
    line.variantServerId = variantServerId ? variantServerId : variant.serverId;
    line.productName = product.name;
    line.variantName = variant.name;
    line.price = variant.sellingPrice;
    line.purchasePrice = variant.purchasePrice;
    line.quantity = 1;
    line.taxRate = variant.tax;
    line.discount = unitDiscount(variant.sellingPrice, variant.discount, variant.discountType);
    line.image = variant.image ? variant.image : product.image;
    line.maxStock = stock;
    std::vector<CartItem> lines = m_state.items;
    lines.push_back(std::move(line));
    replace(std::move(lines));
    return CartAddResult::added;
}

// Zero or less removes the line. With maxStock 5, a typed 8 becomes 5 and 0.001 becomes 0.01; a
// maxStock of 0 sets no limit. An unknown key changes nothing but is still announced.
void CartNotifier::updateQuantity(const QString &cartKey, double quantity)
{
    if (quantity <= 0) {
        removeItem(cartKey);
        return;
    }
    std::vector<CartItem> lines = m_state.items;
    for (CartItem &line : lines) {
        if (line.cartKey() != cartKey)
            continue;
        double kept = quantity;
        if (line.maxStock > 0)
            // A stock below the smallest typed quantity leaves no range: the stock wins.
            kept = line.maxStock < 0.01 ? line.maxStock : std::clamp(quantity, 0.01, line.maxStock);
        CartItem::Changes typed;
        typed.quantity = kept;
        line = line.copyWith(typed);
    }
    replace(std::move(lines));
}

// Quantity and price stay as they are, but baseQuantity() follows the factor: 3 of a unit with
// factor 12 take 36 base units.
void CartNotifier::updateUnit(const QString &cartKey, const QString &unitId, const QString &unitName,
                              double conversionFactor)
{
    std::vector<CartItem> lines = m_state.items;
    for (CartItem &line : lines) {
        if (line.cartKey() != cartKey)
            continue;
        CartItem::Changes unit;
        unit.unitId = unitId;
        unit.unitName = unitName;
        unit.conversionFactor = conversionFactor;
        line = line.copyWith(unit);
    }
    replace(std::move(lines));
}

// Takes an amount per unit, not a percentage, and stores it as given: 5 on a line of 3 takes 15
// off.
void CartNotifier::updateItemDiscount(const QString &cartKey, double discount)
{
    std::vector<CartItem> lines = m_state.items;
    for (CartItem &line : lines) {
        if (line.cartKey() != cartKey)
            continue;
        CartItem::Changes discounted;
        discounted.discount = discount;
        line = line.copyWith(discounted);
    }
    replace(std::move(lines));
}

void CartNotifier::removeItem(const QString &cartKey)
{
    std::vector<CartItem> lines;
    lines.reserve(m_state.items.size());
    for (const CartItem &line : m_state.items) {
        if (line.cartKey() != cartKey)
            lines.push_back(line);
    }
    replace(std::move(lines));
}

void CartNotifier::clear()
{
    replace({});
}
