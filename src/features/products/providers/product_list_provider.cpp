/*
 * Keeps one live database watch that matches the current category or search text, and replaces it
 * whenever either changes. Each answer of the watch updates the stored rows or error and then
 * emits changed().
 */
#include "features/products/providers/product_list_provider.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/product_category_filter.h"
#include "features/products/providers/product_search_text.h"

ProductListProvider::ProductListProvider(AppScope &scope) : m_scope(scope)
{
    connect(&scope.service<ProductSearchText>(), &SearchText::changed, this, &ProductListProvider::rewatch);
    connect(&scope.service<ProductCategoryFilter>(), &ProductCategoryFilter::changed, this,
            &ProductListProvider::rewatch);
    rewatch();
}

// Defined here because destroying the unique_ptr needs the full QueryWatch type, which the header
// only declares.
ProductListProvider::~ProductListProvider() = default;

// Until the new watch answers, the previous rows, error and loaded flag stay in place.
void ProductListProvider::rewatch()
{
    auto onRows = [this](const std::vector<Product> &rows) {
        m_products = rows;
        m_error.clear();
        m_loaded = true;
        emit changed();
    };
    auto onError = [this](const QString &error) {
        // A failed read counts as loaded too and keeps the rows of the last good one, so readers
        // must check error() as well.
        m_error = error;
        m_loaded = true;
        emit changed();
    };
    ProductRepository &repository = m_scope.service<ProductRepository>();
    const std::optional<QString> &category = m_scope.service<ProductCategoryFilter>().categoryId();
    const QString &search = m_scope.service<ProductSearchText>().text();
    // The old watch stops first, so a late answer of it can no longer land.
    m_watch.reset();
    if (category)
        m_watch = repository.watchByCategory(*category, onRows, onError);
    else
        m_watch =
            repository.watchAll(search.isEmpty() ? std::nullopt : std::optional<QString>(search), onRows, onError);
}
