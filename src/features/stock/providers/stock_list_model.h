#pragma once

#include "core/db/list_status.h"
#include "product_variants_table.h"
#include "products_table.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class AppScope;

// The rows of the stock list a page at a time: the active products searched and sorted as
// StockListState says, or, on the low-stock tab, those at or below the threshold, lowest first
// (search and sort do not apply there). A change of what to show reads from the first page
// (loading); a committed write to the products reads the loaded rows again and puts them in
// place, so a row that stays keeps its index and the view its scroll position. The variants
// of a product with variants are read when its card is opened, and again after a change of them.
class StockListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using Status = ListStatus;
    enum Role { IdRole = Qt::UserRole + 1, HasVariantsRole, ExpandedRole };
    static constexpr int pageSize = 50;

    explicit StockListModel(AppScope &scope, QObject *parent = nullptr);
    ~StockListModel() override;

    Status status() const { return m_status; }
    const QString &error() const { return m_error; }
    bool lowOnly() const { return m_lowOnly; }
    // The threshold the rows were read against (the cards' bands use it).
    int threshold() const { return m_threshold; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    const Product *productAt(int row) const;
    int rowOf(const QString &productId) const;

    // A product with variants: open or close its card; opening reads its variants.
    void toggleExpanded(int row);
    bool isExpanded(const QString &productId) const { return m_expanded.contains(productId); }
    // The variants of an open card, none while they load.
    std::optional<std::vector<ProductVariant>> variantsOf(const QString &productId) const;

    // Retry: loading, then the first page read anew.
    void refresh();

signals:
    void statusChanged();
    // A row's height may have changed (a card opened, closed or got its variants).
    void rowHeightsChanged();

private:
    void restart();
    void onTablesChanged(const QSet<QString> &tables);
    QCoro::Task<void> read(quint64 generation, int offset, int limit, bool replace);
    void apply(std::vector<Product> rows, int offset, bool replace);
    QCoro::Task<void> loadVariants(QString productId);

    AppScope &m_scope;
    Status m_status = Status::loading;
    QString m_error;
    std::vector<Product> m_rows;
    bool m_lowOnly = false;
    int m_threshold = 10;
    bool m_hasMore = false;
    bool m_fetching = false;
    // Bumped by every change of what to show; a read that lands after it is dropped.
    quint64 m_generation = 0;
    bool m_rereading = false;
    bool m_rereadAgain = false;
    QSet<QString> m_expanded;
    QHash<QString, std::vector<ProductVariant>> m_variants;
};
