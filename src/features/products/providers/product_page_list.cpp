/*
 * Loads the product list page by page through a reader function and reports each step by a signal.
 * Every change of search, sort or filter goes through reload(), which empties the list and starts
 * a new generation, while loadMore() appends to the current one.
 */
#include "features/products/providers/product_page_list.h"

#include "core/utils/current_error.h"

#include <QPointer>

ProductPageList::ProductPageList(PageReader reader, QObject *parent) : QObject(parent), m_reader(std::move(reader)) {}

ProductPageList::PageReader ProductPageList::readerOf(ProductRepository &repository)
{
    // Holds the repository by reference, so it must outlive the list that uses this reader.
    return [&repository](ProductPageQuery query) { return repository.getPage(std::move(query)); };
}

ProductPageQuery ProductPageList::queryAt(int offset) const
{
    ProductPageQuery query;
    query.offset = offset;
    if (!m_search.isEmpty())
        query.search = m_search;
    query.categoryIds = m_categories;
    query.sort = QString::fromLatin1(ProductSortInfo::of(m_sort).name);
    return query;
}

void ProductPageList::setSearch(const QString &text)
{
    m_search = text;
    reload();
}

void ProductPageList::setSort(ProductSort sort)
{
    m_sort = sort;
    reload();
}

void ProductPageList::setCategoryFilter(std::optional<QStringList> ids)
{
    m_categories = std::move(ids);
    reload();
}

void ProductPageList::reload()
{
    read(true);
}

void ProductPageList::loadMore()
{
    if (!m_hasMore || m_loading || m_loadingMore)
        return;
    read(false);
}

void ProductPageList::removeProduct(const QString &id)
{
    const auto before = m_products.size();
    std::erase_if(m_products, [&id](const Product &p) { return p.id == id; });
    if (m_products.size() != before)
        emit removed();
}

void ProductPageList::replaceProduct(const Product &product)
{
    bool found = false;
    for (Product &row : m_products) {
        if (row.id == product.id) {
            row = product;
            found = true;
        }
    }
    if (found)
        emit replaced();
}

QCoro::Task<void> ProductPageList::read(bool resetFirst)
{
    // The list may be destroyed while the page is being fetched, so self must be checked before
    // any member is touched after the co_await.
    QPointer<ProductPageList> self(this);
    if (resetFirst) {
        ++m_generation;
        m_loading = true;
        m_loadingMore = false;
        m_hasMore = true;
        m_error.reset();
        m_products.clear();
        emit reset();
    } else {
        m_loadingMore = true;
    }
    const quint64 generation = m_generation;
    // The next offset is the number of rows held, so it also shrinks when removeProduct drops one.
    const ProductPageQuery query = queryAt(resetFirst ? 0 : int(m_products.size()));
    std::vector<Product> page;
    std::optional<QString> failure;
    try {
        auto fetched = m_reader(query);
        page = co_await fetched;
    } catch (...) {
        failure = currentError();
    }
    // A stale read leaves the loading flags alone, as they now belong to the newer read.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    m_loadingMore = false;
    if (failure) {
        // A failed next page keeps what is shown and may be asked for again; a failed first
        // page leaves nothing to page on from.
        if (resetFirst) {
            m_hasMore = false;
            m_error = failure;
        }
        emit failed(*failure, resetFirst);
        co_return;
    }
    const int first = int(m_products.size());
    m_products.insert(m_products.end(), page.begin(), page.end());
    // A full page means there may be more. With 40 products and pages of 20, the second page still
    // leaves this true, and a third, empty read ends it.
    m_hasMore = int(page.size()) == ProductRepository::pageSize;
    emit appended(first);
}
