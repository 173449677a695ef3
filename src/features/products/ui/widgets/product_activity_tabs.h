#pragma once

#include "features/products/data/product_history.h"

#include <QWidget>

class AppScope;
class QStackedWidget;
class QTabBar;

// The product's activity in three tabs (sales, purchases, stock takes), each read once when the
// card is made, in a fixed height.
class ProductActivityTabs : public QWidget
{
    Q_OBJECT

public:
    static constexpr int viewHeight = 300;

    // A number cut to a whole one, towards zero: 2.7 gives "2", -2.7 gives "-2".
    static QString wholeNumber(double value);
    // The variance as a whole number, "+" before it when it is 0 or more.
    static QString varianceText(double variance);

    ProductActivityTabs(AppScope &scope, const QString &productId, QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabs; }
    // The tab's content as shown now.
    QWidget *tabPage(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> loadSales(AppScope &scope, QString productId);
    QCoro::Task<void> loadPurchases(AppScope &scope, QString productId);
    QCoro::Task<void> loadStockTakes(AppScope &scope, QString productId);
    void showIn(int index, QWidget *content);
    void showFailure(int index, const QString &message);

    QTabBar *m_tabs;
    QStackedWidget *m_pages;
};
