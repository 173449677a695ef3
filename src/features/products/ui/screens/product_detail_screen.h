#pragma once

#include "product_variants_table.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
struct Product;

// "Product Details": one product's picture, name, code and stock, four figures, its variants,
// its details and its activity. The product is read when the screen opens and again after every
// write to the products table; the activity is read once.
class ProductDetailScreen : public QWidget
{
    Q_OBJECT

public:
    ProductDetailScreen(AppScope &scope, QString productId, QWidget *parent = nullptr);

    // (selling − purchase) ÷ selling × 100, or 0 when the selling price is not above 0.
    static double marginOf(double sellingPrice, double purchasePrice);
    static QString marginText(double margin);
    // No decimals when whole, else two.
    static QString quantityFigure(double quantity);
    // The shortest decimal text with at least one fractional digit, then "%": 15 gives "15.0%".
    static QString rateText(double rate);
    // A "percent" discount as a rate, any other type as an amount.
    static QString discountText(const QString &discountType, double discount);

    const QString &productId() const { return m_productId; }
    // Reads the product again and shows it.
    void reload();

private:
    QCoro::Task<void> load();
    void showProduct(const Product &product);
    void showMessage(const QString &name, const QString &text);
    QWidget *buildHeader(const Product &product);
    QWidget *buildFigures(const Product &product);
    QWidget *buildDetails(const Product &product);
    QCoro::Task<void> openVariantSheet(std::optional<ProductVariant> variant);

    AppScope &m_scope;
    QString m_productId;
    QStackedWidget *m_states;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_productPart = nullptr;
    QWidget *m_activity = nullptr;
    quint64 m_generation = 0;
};
