#pragma once

#include "product_variants_table.h"

#include <QWidget>

#include <functional>

class ImageLoader;

// One variant of the product detail: its picture (or the layers icon), name, code (else barcode),
// price and a chip of its whole quantity: red when out, amber when at or below its own reorder
// level (it has no default limit), green otherwise. A tap anywhere runs the action.
class VariantTile : public QWidget
{
    Q_OBJECT

public:
    enum class Stock { out, low, in };

    static Stock stockOf(double quantity, qint64 reorderLevel);
    // The quantity with its fraction dropped towards zero.
    static QString quantityText(double quantity);

    VariantTile(const ProductVariant &variant, ImageLoader &images, std::function<void()> onTap,
                QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onTap;
};
