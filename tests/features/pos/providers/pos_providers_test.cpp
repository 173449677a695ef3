/*
 * Checks how the till turns a category tree and a filter into a product list. Two tests call
 * collectDescendants on hand-built lists, where order, loops and depth are easy to arrange. The
 * last stores rows in the scope's database and changes the filter step by step; PosProducts
 * reloads in the background, so each step polls until the expected ids are shown, and it starts
 * from the filter the step before left behind.
 */
#include "features/pos/providers/pos_providers.h"

#include "core/db/app_database.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {
Category category(const char *id, const char *parent = nullptr)
{
    Category c;
    c.id = QString::fromUtf8(id);
    c.name = c.id;
    if (parent)
        c.parentId = QString::fromUtf8(parent);
    return c;
}

void storeTillCategory(AppDatabase &db, const char *id, const char *name, const char *parent = nullptr)
{
    CategoriesCompanion row = CategoriesCompanion::insert(QString::fromUtf8(id), QString::fromUtf8(name));
    if (parent)
        row.parentId = QString::fromUtf8(parent);
    await(db.insert(row));
}

void storeProduct(AppDatabase &db, const char *id, const char *name, const char *category)
{
    ProductsCompanion row = ProductsCompanion::insert(QString::fromUtf8(id), QString::fromUtf8(name), 5);
    row.categoryId = QString::fromUtf8(category);
    await(db.insert(row));
}

// Keeps the order of the rows, so one string comparison checks both which products are listed and
// how they are sorted.
QString idsOf(const std::vector<Product> &rows)
{
    QStringList ids;
    for (const Product &p : rows)
        ids << p.id;
    return ids.join(u", "_qs);
}
} // namespace

TEST(CollectDescendants, walksDepthFirstInListOrderAndStopsAtALoop)
{
    // The starting category is left out of its own result. In the first case dairy's branch is
    // finished before its sibling drinks. In the loops an id already met is not entered again:
    // from a the walk reaches b, whose child a ends it.
    struct Case
    {
        const char *what;
        std::vector<Category> list;
        const char *parent;
        const char *ids;
    } const cases[] = {
        {"a tree, pre-order",
         {category("food"), category("dairy", "food"), category("drinks", "food"), category("cheese", "dairy"),
          category("feta", "cheese")},
         "food",
         "dairy, cheese, feta, drinks"},
        {"a leaf", {category("food"), category("dairy", "food")}, "dairy", ""},
        {"a child whose parent is missing from the list is not reached",
         {category("food"), category("milk", "dairy")},
         "food",
         ""},
        {"a loop through the parent", {category("a", "b"), category("b", "a")}, "a", "b"},
        {"a loop below the parent",
         {category("root"), category("x", "root"), category("y", "x"), category("x", "y")},
         "root",
         "x, y"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(collectDescendants(QString::fromUtf8(c.parent), c.list).join(u", "_qs), QString::fromUtf8(c.ids))
            << c.what;
}

TEST(CollectDescendants, aChainDeeperThanAnyStackIsWalked)
{
    std::vector<Category> chain;
    const int depth = 100000;
    chain.push_back(category("c0"));
    for (int i = 1; i < depth; ++i) {
        Category c;
        c.id = u"c%1"_qs.arg(i);
        c.parentId = u"c%1"_qs.arg(i - 1);
        chain.push_back(c);
    }
    // Each category is the only child of the one before, so a walk that recursed per level would
    // be 99999 calls deep here.
    const QStringList ids = collectDescendants(u"c0"_qs, chain);
    // c0 itself is not counted: 100000 links give 99999 ids, ending at c99999.
    ASSERT_EQ(ids.size(), depth - 1);
    EXPECT_EQ(ids.back(), u"c%1"_qs.arg(depth - 1));
}

TEST(PosProducts, followsTheSearchTheCategoryAndTheSubcategory)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    storeTillCategory(db, "food", "Food");
    storeTillCategory(db, "dairy", "Dairy", "food");
    storeTillCategory(db, "cheese", "Cheese", "dairy");
    storeTillCategory(db, "drinks", "Drinks");
    storeProduct(db, "bread", "Bread", "food");
    storeProduct(db, "milk", "Milk", "dairy");
    storeProduct(db, "feta", "Feta", "cheese");
    storeProduct(db, "cola", "Cola", "drinks");

    AppScope &app = scope.appScope();
    PosCategories categories(app, nullptr);
    PosProducts shown(app, categories, nullptr);
    PosCatalogueFilter &filter = app.service<PosCatalogueFilter>();
    // Returns an AssertionResult so that a timeout prints the ids last shown.
    const auto showsEventually = [&](const QString &ids) {
        const bool shows = waitUntil([&] { return shown.isLoaded() && idsOf(shown.products()) == ids; });
        return shows ? ::testing::AssertionSuccess()
                     : ::testing::AssertionFailure() << "shows " << idsOf(shown.products()).toStdString();
    };
    // Stored as bread, milk, feta, cola: the grid sorts them.
    EXPECT_TRUE(showsEventually(u"bread, cola, feta, milk"_qs));

    // Feta counts although it sits two levels down, under dairy and cheese.
    filter.setSelectedCategory(u"food"_qs);
    EXPECT_TRUE(showsEventually(u"bread, feta, milk"_qs));
    filter.setSelectedSubcategory(u"dairy"_qs);
    EXPECT_TRUE(showsEventually(u"milk"_qs)); // its own products only
    filter.setSearchQuery(u"o"_qs);           // a search wins over the categories
    EXPECT_TRUE(showsEventually(u"cola"_qs));

    // A category moved under the chosen one joins the grid with its products.
    filter.setSearchQuery(QString());
    // Food is still chosen: the filter itself keeps the category through a search, so dropping the
    // subcategory brings back food's whole tree.
    filter.setSelectedSubcategory(std::nullopt);
    EXPECT_TRUE(showsEventually(u"bread, feta, milk"_qs));
    // The last argument names the changed table. Drinks becomes a child of food, so cola must
    // appear without the filter being touched.
    await(db.rawExecute(u"UPDATE categories SET parent_id = 'food' WHERE id = 'drinks'"_qs, {}, {u"categories"_qs}));
    EXPECT_TRUE(showsEventually(u"bread, cola, feta, milk"_qs));
}
