#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include <vector>

struct Product;

// The products a stock take by product may count, every active one by name (never narrowed by
// what a product screen is searching for), narrowed here by a search over the names, each with a
// tick. Ticks are kept in the order they were made and stay while the search hides them.
class StockTakeProductChoice : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, CodeRole };

    explicit StockTakeProductChoice(QObject *parent = nullptr);

    void setProducts(const std::vector<Product> &products);
    // Stored lower-cased, not trimmed.
    void setSearch(const QString &text);
    const QString &search() const { return m_search; }

    const QStringList &ticked() const { return m_ticked; }
    void clearTicks();
    void toggle(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display: the name, and the code below it when the product has one.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void tickedChanged();

private:
    struct Entry
    {
        QString id;
        QString name;
        QString lowerName;
        QString code;
    };
    void refilter();

    std::vector<Entry> m_all;
    std::vector<int> m_shown;
    QString m_search;
    QStringList m_ticked;
};
