#pragma once

#include "product_variants_table.h"
#include "products_table.h"

#include <QCoroTask>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class AppScope;
class ImageLoader;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class VText;

// Opens the sheet of a product's active variants over the window of `context` and gives the one
// the cashier tapped, or nothing when the sheet was closed without a choice (its close button,
// a tap outside it, Escape) or the window went away.
QCoro::Task<std::optional<ProductVariant>> showVariantSelectionDialog(QWidget *context, AppScope &scope,
                                                                      Product product);

// The sheet's content: a header naming the product, then its active variants by sort order, read
// when the sheet opens. A variant out of stock is listed, dimmed, and cannot be chosen.
class VariantSelectionSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowGap = 8;
    // The sheet takes at most this share of the window's height.
    static constexpr qreal heightFraction = 0.7;

    VariantSelectionSheet(AppScope &scope, const Product &product, QWidget *parent = nullptr);

    const std::optional<ProductVariant> &chosen() const { return m_chosen; }
    bool isLoaded() const { return m_loaded; }

signals:
    void loaded();

private:
    QCoro::Task<void> load(QString productId);
    void showVariants(const std::vector<ProductVariant> &variants);
    void choose(const ProductVariant &variant);

    AppScope &m_scope;
    QStackedLayout *m_pages;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rows;
    std::optional<ProductVariant> m_chosen;
    bool m_loaded = false;
};

// One variant of the sheet: its picture (or a layers icon), its names and code, and at the end
// its price with its stock, or "نفذ / Out" when none is left. A row out of stock is drawn at half
// opacity and takes no tap.
class VariantSelectionTile : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pictureEdge = 48;
    static constexpr int padding = 12;
    static constexpr qreal radius = 12;
    static constexpr qreal fadedOpacity = 0.5;

    VariantSelectionTile(const ProductVariant &variant, ImageLoader &images, std::function<void()> onTap,
                         QWidget *parent = nullptr);

    static bool isInStock(const ProductVariant &variant) { return variant.quantity > 0; }
    // The price with exactly two decimals, no grouping and no symbol.
    static QString priceText(double price);
    // The stock pill: the whole quantity, or "نفذ / Out".
    static QString stockText(const ProductVariant &variant);

    bool isTappable() const { return bool(m_onTap); }
    const ProductVariant &variant() const { return m_variant; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> fetch(QString address);
    std::optional<QString> codeLine() const;
    qreal textHeight() const;

    ProductVariant m_variant;
    ImageLoader &m_images;
    std::function<void()> m_onTap;
    QImage m_picture;
    bool m_pictureFailed = false;
};
