#pragma once

#include "features/products/data/product_repository.h"
#include "features/products/providers/product_sort.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The product list's own copy of the catalogue, read page by page: it watches no table and
// reads again from the first page only when asked (a new search, sort or filter, a refresh, a
// return from a screen that may have changed products). A read that a newer first-page read
// overtook is dropped when it lands, so its rows never mix into the new list.
class ProductPageList : public QObject
{
    Q_OBJECT

public:
    using PageReader = std::function<QCoro::Task<std::vector<Product>>(ProductPageQuery)>;

    explicit ProductPageList(PageReader reader, QObject *parent = nullptr);
    // Reads through the repository's getPage.
    static PageReader readerOf(ProductRepository &repository);

    const std::vector<Product> &products() const { return m_products; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    // The failure of the last first-page read; the list then stays empty until a retry.
    const std::optional<QString> &error() const { return m_error; }

    ProductSort sort() const { return m_sort; }
    const QString &search() const { return m_search; }
    const std::optional<QStringList> &categoryFilter() const { return m_categories; }
    // What the next read asks for, at this offset.
    ProductPageQuery queryAt(int offset) const;

    // Each reads from the first page again.
    void setSearch(const QString &text);
    void setSort(ProductSort sort);
    void setCategoryFilter(std::optional<QStringList> ids);
    void reload();
    // The next page, unless a read is running or the last page was not full.
    void loadMore();
    // Drops the rows of a product that is gone.
    void removeProduct(const QString &id);
    // Puts a product as it is stored now in the place of its loaded row; a product not loaded
    // is left out, so the pages read stay as they were.
    void replaceProduct(const Product &product);

signals:
    // The rows were emptied (a first-page read began) or replaced.
    void reset();
    // Rows from `first` on arrived at the end.
    void appended(int first);
    // A read failed; `firstPage` tells whether the list is now empty for it.
    void failed(const QString &message, bool firstPage);
    void removed();
    // A row holds a new copy of its product.
    void replaced();

private:
    QCoro::Task<void> read(bool resetFirst);

    PageReader m_reader;
    std::vector<Product> m_products;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    std::optional<QString> m_error;
    ProductSort m_sort = ProductSort::nameAsc;
    QString m_search;
    std::optional<QStringList> m_categories;
    // Bumped by every first-page read; a read that finds it changed when it lands is stale.
    quint64 m_generation = 0;
};
