#pragma once

#include <QCoroTask>
#include <QWidget>

class AppScope;
class CartItemTile;
class CartSummary;
class QListView;
class QStackedWidget;
class VConfirmDialog;
class VEmptyState;
class VIconButton;
class VSheet;
class VStatusBadge;
struct CartItem;
struct CartState;

// The cart half of the till: the lines of the sale with their editors, the totals and the way
// into checkout. It keeps nothing of its own: every change goes to the cart, and what the cart
// holds is shown again. The lines are a list whose tiles are built as they come into view.
class CartPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CartPanel(AppScope &scope, QWidget *parent = nullptr);
    ~CartPanel() override;

    // The tile of a line, once the list has built it; a line never in view has none.
    CartItemTile *tileAt(int row) const;
    QListView *lineList() const { return m_list; }
    CartSummary *summary() const { return m_summary; }
    VStatusBadge *countBadge() const { return m_count; }
    VIconButton *clearButton() const { return m_clear; }

    // The whole part of the cart's quantity: 2.5 and 1 make 3.
    static int itemCount(const CartState &cart);

    // Asks before emptying the cart; only a confirmed answer empties it.
    QCoro::Task<void> clearCart();
    VConfirmDialog *showItemDiscountDialog(const CartItem &line);
    VSheet *openCheckoutSheet();

protected:
    void changeEvent(QEvent *event) override;

private:
    class Lines;
    class LineDelegate;

    void showCart(const CartState &cart);
    void showHeader(int count);
    // Builds the tiles of the lines in view (and a little beyond) that have none yet.
    void buildTilesInView();
    void scheduleTilesInView();
    // Builds anew the tiles already built whose line passes the test.
    void rebuildTiles(const std::function<bool(const CartItem &)> &which);
    CartItemTile *buildTile(int row);

    AppScope &m_scope;
    VStatusBadge *m_count;
    VIconButton *m_clear;
    QStackedWidget *m_pages;
    VEmptyState *m_empty;
    QListView *m_list;
    Lines *m_lines;
    CartSummary *m_summary;
    bool m_tilesScheduled = false;
};

// The count pill on the narrow till's cart button: the whole item count, "99+" from 100 on,
// white on red and always left to right.
class CartBadge : public QWidget
{
    Q_OBJECT

public:
    explicit CartBadge(QWidget *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    // "99+" from 100 on, else the digits.
    static QString text(int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
};
