#pragma once

#include "features/products/data/product_history.h"

#include "features/products/ui/widgets/outlined_card.h"

class AppScope;
class QStackedWidget;
class QTabBar;

// The product's activity in three tabs (sales, purchases, stock takes), each read once when the
// card is made, in a fixed height.
class ProductActivityTabs : public OutlinedCard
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

private:
    // Shows the read's records in the tab, built by the given member, or its failure, or that
    // there are none.
    template <class Record>
    QCoro::Task<void> load(int index, QCoro::Task<std::vector<Record>> read,
                           QWidget *(ProductActivityTabs::*build)(const std::vector<Record> &));
    QWidget *salesTable(const std::vector<SaleRecord> &records);
    QWidget *purchasesTable(const std::vector<PurchaseRecord> &records);
    QWidget *stockTakesTable(const std::vector<StockTakeRecord> &records);
    QStringList amountTitles() const;
    QString localized(const QString &english, const QString &arabic) const;
    void showIn(int index, QWidget *content);
    void showFailure(int index, const QString &message);

    QTabBar *m_tabs;
    QStackedWidget *m_pages;
};
