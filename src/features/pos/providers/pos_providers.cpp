/*
 * Feeds the till's product grid from live database queries. PosCatalogueFilter holds the search
 * text and chosen categories, and PosCategories holds the category list. A change in either makes
 * PosProducts::rewatch() work out which products are wanted and, only if that differs from the
 * running query, start another. Rows and errors then arrive through callbacks that update the
 * members and emit changed().
 */
#include "features/pos/providers/pos_providers.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/pos/data/pos_repository.h"

#include <QHash>
#include <QSet>

void PosCatalogueFilter::setSearchQuery(QString text)
{
    if (text == m_searchQuery)
        return;
    m_searchQuery = std::move(text);
    emit changed();
}

// Leaves the subcategory alone. rewatch() prefers a set subcategory, so a new category shows only
// once that is cleared.
void PosCatalogueFilter::setSelectedCategory(std::optional<QString> id)
{
    if (id == m_category)
        return;
    m_category = std::move(id);
    emit changed();
}

void PosCatalogueFilter::setSelectedSubcategory(std::optional<QString> id)
{
    if (id == m_subcategory)
        return;
    m_subcategory = std::move(id);
    emit changed();
}

// With B and C below A, and D below B, the result for A is B, D, C; A itself is not included. The
// map holds pointers into `categories`, which must not change during the walk.
QStringList collectDescendants(const QString &parentId, const std::vector<Category> &categories)
{
    // Children by parent, each in the order of the list.
    QHash<QString, std::vector<const Category *>> children;
    for (const Category &category : categories)
        if (category.parentId)
            children[*category.parentId].push_back(&category);
    QStringList out;
    // The parent counts as reached, so a loop back to it stops there. The walk keeps its own
    // stack: a chain as deep as the list cannot exhaust the thread's.
    QSet<QString> visited{parentId};
    std::vector<const Category *> pending;
    const auto pushChildren = [&](const QString &id) {
        const auto found = children.constFind(id);
        if (found == children.constEnd())
            return;
        // Pushed in reverse, so the first child ends on top of the stack and is visited first.
        for (auto it = found->rbegin(); it != found->rend(); ++it)
            pending.push_back(*it);
    };
    pushChildren(parentId);
    while (!pending.empty()) {
        const Category *category = pending.back();
        pending.pop_back();
        if (visited.contains(category->id))
            continue;
        visited.insert(category->id);
        out << category->id;
        pushChildren(category->id);
    }
    return out;
}

PosCategories::PosCategories(AppScope &scope, QObject *parent) : QObject(parent)
{
    m_watch = scope.service<PosRepository>().watchAllCategories(
        [this](const std::vector<Category> &rows) {
            m_categories = rows;
            m_error.clear();
            m_loaded = true;
            emit changed();
        },
        [this](const QString &error) {
            // Without categories, collectDescendants() finds nothing, so a chosen category then
            // covers only its own products.
            m_categories.clear();
            m_error = error;
            m_loaded = true;
            emit changed();
        });
}

// Defined here because the header only declares QueryWatch, and destroying the unique_ptr needs
// the full type.
PosCategories::~PosCategories() = default;

PosProducts::PosProducts(AppScope &scope, const PosCategories &categories, QObject *parent)
    : QObject(parent), m_scope(scope), m_categories(categories)
{
    connect(&scope.service<PosCatalogueFilter>(), &PosCatalogueFilter::changed, this, &PosProducts::rewatch);
    connect(&categories, &PosCategories::changed, this, &PosProducts::rewatch);
    // The first query starts without waiting for the categories; when they load, changed() runs
    // this again and widens a chosen category to its descendants.
    rewatch();
}

PosProducts::~PosProducts() = default;

void PosProducts::rewatch()
{
    const PosCatalogueFilter &filter = m_scope.service<PosCatalogueFilter>();
    // The first entry names the kind of query, so a search for "x" and a category with id "x"
    // compare as different. Category A with descendants B and D gives "category", A, B, D.
    QStringList ids;
    if (!filter.searchQuery().isEmpty())
        ids = {QStringLiteral("search"), filter.searchQuery()};
    else if (filter.selectedSubcategory())
        ids = {QStringLiteral("category"), *filter.selectedSubcategory()};
    else if (!filter.selectedCategory())
        ids = {QStringLiteral("all")};
    else {
        ids = QStringList{QStringLiteral("category"), *filter.selectedCategory()} +
              collectDescendants(*filter.selectedCategory(), m_categories.categories());
    }
    if (m_watchedIds == ids)
        return;
    // Saved before takeFirst() strips the kind from `ids`; otherwise the next comparison would
    // never match. Until the new query answers, the previous rows stay in m_products and m_loaded
    // is unchanged.
    m_watchedIds = ids;

    auto onRows = [this](const std::vector<Product> &rows) {
        m_products = rows;
        m_error.clear();
        m_loaded = true;
        emit changed();
    };
    // Unlike the category list, the last good rows are kept here, so error() can be set while
    // products() is not empty.
    auto onError = [this](const QString &error) {
        m_error = error;
        m_loaded = true;
        emit changed();
    };
    PosRepository &repository = m_scope.service<PosRepository>();
    // The old watch stops first, so a late answer of it can no longer land.
    m_watch.reset();
    const QString kind = ids.takeFirst();
    if (kind == u"search")
        m_watch = repository.searchProducts(ids.front(), onRows, onError);
    else if (kind == u"all")
        m_watch = repository.watchProducts(onRows, onError);
    else if (ids.size() == 1)
        m_watch = repository.watchProductsByCategory(ids.front(), onRows, onError);
    else
        m_watch = repository.watchProductsByCategories(ids, onRows, onError);
}

PosScanner::PosScanner(AppScope &scope) : m_service(scope.service<PosRepository>()) {}
