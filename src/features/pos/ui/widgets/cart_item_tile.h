#pragma once

#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/product_available_units.h"
#include "features/pos/ui/widgets/cart_unit_chip.h"

#include <QWidget>

#include <functional>
#include <vector>

class AppScope;
class VConfirmDialog;

// One line of the cart: its picture, name and price line (a tap edits the quantity), its
// discount when it has one (a tap changes it), the quantity stepper, the unit chip when the
// product is sold in more than one unit, and the line's total with tax. The tile is built again
// for every change of its line; it keeps nothing of its own.
class CartItemTile : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(double)> quantity;
        std::function<void()> remove;
        std::function<void()> discount;
        CartUnitChoice unit;
    };

    CartItemTile(AppScope &scope, CartItem line, bool showUnitChip, std::vector<UnitOption> unitOptions,
                 Actions actions, QWidget *parent = nullptr);

    const CartItem &line() const { return m_line; }
    // Opens the line editing dialog; Save hands its quantity to the quantity action.
    VConfirmDialog *showEditDialog();

    // The height a tile of this line takes at this width, its gap to the next included.
    static int heightFor(const CartItem &line, int width, const QWidget *context);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CartItem m_line;
    Actions m_actions;
    QWidget *m_name;
};
