#pragma once

#include "product_variants_table.h"
#include "products_table.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class AppScope;

// One line of the sale being rung up. Amounts are never rounded here; only what is shown is.
struct CartItem
{
    QString productId;
    std::optional<QString> variantId;
    std::optional<QString> variantServerId;
    QString productName;
    std::optional<QString> variantName;
    // One unit's selling price, cost and the amount taken off it.
    double price = 0;
    double purchasePrice = 0;
    // Counted in the line's unit.
    double quantity = 0;
    // Percent: 15 is 15 %.
    double taxRate = 0;
    double discount = 0;
    std::optional<QString> image;
    // The stock (in base units) when the line was made or last grown by an add.
    double maxStock = 0;
    std::optional<QString> unitId;
    std::optional<QString> unitName;
    // Base units in one unit of the line.
    double conversionFactor = 1;

    // productId, or productId + "_" + variantId: no two lines share one.
    QString cartKey() const;
    QString displayName() const;
    // (price − discount) × quantity.
    double netAmount() const;
    double lineTax() const;
    double lineGross() const;
    // What the line takes off the shelf: its quantity in base units.
    double baseQuantity() const { return conversionFactor * quantity; }

    // The values a change replaces; what is not given is kept (so a unit is never cleared).
    struct Changes
    {
        std::optional<double> price;
        std::optional<double> quantity;
        std::optional<double> discount;
        std::optional<double> maxStock;
        std::optional<QString> unitId;
        std::optional<QString> unitName;
        std::optional<double> conversionFactor;
    };
    CartItem copyWith(const Changes &changes) const;
};

struct CartState
{
    std::vector<CartItem> items;
    double cartDiscount = 0;

    double subtotal() const;
    double totalTax() const;
    double totalDiscount() const;
    double grandTotal() const;
    double itemCount() const;
    bool isEmpty() const { return items.empty(); }

    // The given lines with no cart discount.
    CartState copyWith(std::vector<CartItem> lines) const;
};

enum class CartAddResult { added, outOfStock, maxStockReached };

// The one cart of the process: made empty on first use, kept until the process ends. Every
// operation replaces the state and announces it, also when no line changed.
class CartNotifier : public QObject
{
    Q_OBJECT

public:
    explicit CartNotifier(AppScope &scope);
    CartNotifier() = default;

    const CartState &state() const { return m_state; }

    CartAddResult addProduct(const Product &product);
    CartAddResult addVariant(const ProductVariant &variant, const Product &product,
                             std::optional<QString> variantServerId = {});
    void updateQuantity(const QString &cartKey, double quantity);
    void updateUnit(const QString &cartKey, const QString &unitId, const QString &unitName, double conversionFactor);
    void updateItemDiscount(const QString &cartKey, double discount);
    void removeItem(const QString &cartKey);
    void clear();

    // The per-unit discount a catalogue row stands for: a "percent" row's rate taken of its
    // price, any other its amount.
    static double unitDiscount(double price, double discount, const QString &discountType);

signals:
    void changed(const CartState &state);

private:
    void replace(std::vector<CartItem> lines);
    // The line grown by one, or the refusal; nothing when no line has the key.
    std::optional<CartAddResult> growExisting(const QString &key, double stock);

    CartState m_state;
};
