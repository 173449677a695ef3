#pragma once

#include "products_table.h"

#include <QDate>
#include <QWidget>

#include <functional>

class ImageLoader;
class QTimer;

// One product of the list: its picture, name, code, variants and expiry marks, and at the end
// its price, its quantity in the colour of its stock status and the status's label. A tap opens
// it, a long press (or the context menu) asks for the quick edit, and a swipe from the end edge
// towards the start (or the Delete key) asks to delete it; the swipe springs back either way,
// the row goes only when the deletion succeeds.
class ProductListTile : public QWidget
{
    Q_OBJECT

public:
    enum class Status { out, low, in };
    struct Actions
    {
        std::function<void()> tap;
        std::function<void()> longPress;
        std::function<void()> remove;
    };
    struct Context
    {
        int lowStockThreshold = 10;
        QString currencySymbol;
        QDate today;
        // A grid cell stacks the picture over the texts.
        bool stacked = false;
    };

    static constexpr int thumbEdge = 52;
    // How far the row must be swiped, as a share of its width, to ask for the deletion.
    static constexpr qreal swipeShare = 0.3;

    // Out at 0 or less; else low at or below the product's reorder level, or the shop's
    // threshold when the product has none.
    static Status statusOf(double quantity, qint64 reorderLevel, int lowStockThreshold);
    // The quantity as the list writes it: 12 as "12.0".
    static QString quantityText(double quantity);

    ProductListTile(const Product &product, ImageLoader &images, const Context &context, Actions actions,
                    QWidget *parent = nullptr);

    const QString &productId() const { return m_productId; }
    Status status() const { return m_status; }
    // How far the row is drawn swiped, towards the start.
    int swipeOffset() const { return m_swipe; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setSwipe(int offset);

    QString m_productId;
    Status m_status;
    Actions m_actions;
    QWidget *m_body;
    QTimer *m_hold;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_held = false;
    int m_swipe = 0;
};
