/*
 * Runs a scoped query over four products and two categories in a test database and checks which
 * rows it keeps, what it binds and when its watches report again. One shared declaration ties
 * products to their categories; two small builders make filters for it, one through the scope and
 * one through a text condition. The fixture fills the tables before each test, and its select()
 * turns a filter into product names. Those come ordered by name, so results can be compared as
 * plain lists.
 */
#include "shared/filters/scoped_query.h"

#include "categories_table.h"
#include "core/db/database_error.h"
#include "products_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

// A scoped query of another shape than the orders': products, narrowed through their category's
// name, and a text condition over two columns of which one may be null.

namespace {

// Built on first use and kept until the program ends, so the lambdas handed to the database can
// reach it without capturing it.
const ScopedQuery &productsByCategory()
{
    static const ScopedQuery query = [] {
        const TableInfo &products = ProductsTable::info();
        const TableInfo &categories = CategoriesTable::info();
        ScopedQuery::Declaration declaration;
        declaration.table = ScopedQuery::table(products);
        declaration.scopes.push_back({
            .table = ScopedQuery::table(categories),
            .nameColumn = ScopedQuery::column(categories, "name"),
            .rowColumn = ScopedQuery::column(products, "category_id"),
        });
        return ScopedQuery(std::move(declaration));
    }();
    return query;
}

// Of the two columns, code is the one that may be null: Milk and Tea have none.
const ScopedQuery::TextColumns nameOrCode{{u"name"_qs, u"code"_qs}};

// The picked ids and the name condition sit in the same scope entry and both have to hold. An
// empty name leaves the text condition inactive, so the ids decide alone.
ScopedQuery::Filter byCategory(const QString &name, QStringList picked = {})
{
    return {.scopes = {{std::move(picked), TextFilter(TextMatchMode::contains, name)}}, .orderBy = u"name"_qs};
}

ScopedQuery::Filter byText(TextMatchMode mode, const QString &query)
{
    // One empty entry stands for the single declared scope. It narrows nothing, so the text
    // condition alone decides.
    ScopedQuery::Filter filter{.scopes = {{}}, .orderBy = u"name"_qs};
    filter.conditions.addText(nameOrCode, TextFilter(mode, query));
    return filter;
}

QStringList names(const std::vector<Product> &rows)
{
    QStringList out;
    for (const Product &p : rows)
        out << p.name;
    return out;
}

struct ScopedQueryTest : ::testing::Test
{
    TestScope scope;
    AppDatabase &db() { return scope.database(); }

    // The rows are chosen to tell the columns apart: "mlk" occurs only in Butter's code, not in
    // the name Milk. Tea has neither category nor code, so it shows what nulls do in a scope and
    // in a condition.
    ScopedQueryTest()
    {
        await(db().run([](SqlConnection &c) {
            c.transaction([&] {
                c.insert(CategoriesCompanion::insert(u"cat-dairy"_qs, u"Dairy"_qs));
                c.insert(CategoriesCompanion::insert(u"cat-home"_qs, u"Home"_qs));
                const auto add = [&c](const char16_t *id, const char16_t *name, std::optional<QString> category,
                                      std::optional<QString> code) {
                    ProductsCompanion row =
                        ProductsCompanion::insert(QString::fromUtf16(id), QString::fromUtf16(name), 1);
                    row.categoryId = std::move(category);
                    row.code = std::move(code);
                    c.insert(row);
                };
                add(u"p1", u"Butter", u"cat-dairy"_qs, u"MLK-2"_qs);
                add(u"p2", u"Milk", u"cat-dairy"_qs, std::nullopt);
                add(u"p3", u"Soap", u"cat-home"_qs, u"SP-1"_qs);
                add(u"p4", u"Tea", std::nullopt, std::nullopt);
            });
        }));
    }

    // The filter is captured by value, so the work passed to the database does not depend on the
    // caller's object.
    QStringList select(const ScopedQuery::Filter &filter)
    {
        return names(
            await(db().run([filter](SqlConnection &c) { return productsByCategory().run<ProductsTable>(c, filter); })));
    }
};

TEST_F(ScopedQueryTest, ATextConditionOverSeveralColumnsMatchesAnyAndExcludesAll)
{
    struct Case
    {
        TextMatchMode mode;
        const char16_t *query;
        QStringList expected;
    };
    // A negative condition must hold for both columns: "mlk" drops Butter because of its code,
    // although its name does not contain it. "t" drops Butter and Tea by name, whatever the case.
    // The blank query is inactive, so even equals keeps all four rows.
    const Case cases[] = {
        {TextMatchMode::contains, u"mlk", {u"Butter"_qs}},
        {TextMatchMode::contains, u"MIL", {u"Milk"_qs}},
        {TextMatchMode::startsWith, u"s", {u"Soap"_qs}},
        // A null code neither matches nor stops a row from being kept.
        {TextMatchMode::notContains, u"mlk", {u"Milk"_qs, u"Soap"_qs, u"Tea"_qs}},
        {TextMatchMode::notContains, u"t", {u"Milk"_qs, u"Soap"_qs}},
        {TextMatchMode::equals, u"  ", {u"Butter"_qs, u"Milk"_qs, u"Soap"_qs, u"Tea"_qs}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(select(byText(c.mode, QString::fromUtf16(c.query))), c.expected)
            << QString::fromUtf16(c.query).toStdString();
}

TEST_F(ScopedQueryTest, AScopeNarrowsByNameAndPickedIdsOrSelectsNothing)
{
    EXPECT_EQ(select(byCategory(u"DAIRY"_qs)), (QStringList{u"Butter"_qs, u"Milk"_qs}));
    // Two dairy products match the name and one home product the id, but no category satisfies
    // both, so the result is empty.
    EXPECT_EQ(select(byCategory(u"dairy"_qs, {u"cat-home"_qs})), QStringList());
    // Picked ids alone are taken as they are, without reading the table.
    EXPECT_EQ(select(byCategory(QString(), {u"cat-home"_qs, u"cat-gone"_qs})), QStringList{u"Soap"_qs});
    // When no category fits, build() sets its nothing flag, and count() answers 0. That differs
    // from an inactive filter, which counts all four rows below.
    const ScopedQuery::Select none =
        await(db().run([](SqlConnection &c) { return productsByCategory().build(c, byCategory(u"frozen"_qs)); }));
    EXPECT_TRUE(none.nothing);
    EXPECT_EQ(await(db().run([](SqlConnection &c) { return productsByCategory().count(c, byCategory(u"frozen"_qs)); })),
              0);
    EXPECT_EQ(await(db().run(
                  [](SqlConnection &c) { return productsByCategory().count(c, byText(TextMatchMode::contains, {})); })),
              4);
}

// With a placeholder for each id, a long selection would run into the limit databases put on bound
// values.
TEST_F(ScopedQueryTest, ThousandsOfPickedIdsAreOneBoundValue)
{
    QStringList picked;
    // These 2000 ids belong to no category; together with cat-home the list has 2001 entries, of
    // which just one leads to a product.
    for (int i = 0; i < 2000; ++i)
        picked << u"cat-missing-%1"_qs.arg(i);
    picked << u"cat-home"_qs;
    const ScopedQuery::Select built =
        await(db().run([picked](SqlConnection &c) { return productsByCategory().build(c, byCategory({}, picked)); }));
    EXPECT_EQ(built.args.size(), 1u);
    EXPECT_EQ(select(byCategory({}, picked)), QStringList{u"Soap"_qs});
}

TEST_F(ScopedQueryTest, TheWatchesResolveTheScopeOnEveryRun)
{
    // The callbacks write to these two by reference, so they are declared before the watches and
    // outlive them.
    std::optional<QStringList> rows;
    std::optional<int> count;
    auto watch = productsByCategory().watchMatching<ProductsTable>(
        db(), byCategory(u"home"_qs), [&](const std::vector<Product> &found) { rows = names(found); });
    auto counting = productsByCategory().watchMatchCount(db(), byCategory(u"home"_qs), [&](int n) { count = n; });
    ASSERT_TRUE(waitUntil([&] { return rows && count; }));
    EXPECT_EQ(*rows, QStringList{u"Soap"_qs});
    // A category renamed into the condition brings its products along.
    await(db().rawExecute(u"UPDATE categories SET name = ? WHERE id = ?"_qs, {u"Home dairy"_qs, u"cat-dairy"_qs},
                          {u"categories"_qs}));
    // Only the categories table is reported as changed, so the product watch has to listen to it
    // as well and look up the matching ids anew. "Home dairy" now contains "home", which adds
    // Butter and Milk to Soap and makes the count 3.
    ASSERT_TRUE(waitUntil([&] { return rows == QStringList{u"Butter"_qs, u"Milk"_qs, u"Soap"_qs}; }));
    ASSERT_TRUE(waitUntil([&] { return count == 3; }));
}

TEST_F(ScopedQueryTest, NamesComeFromTheDeclarationsAndTheTablesReadFollowTheScopes)
{
    // A column name must be one the table declares, so neither foreign SQL nor a misspelt name
    // gets into a statement; both fail while the query is being declared.
    EXPECT_THROW(ScopedQuery::column(ProductsTable::info(), "name; DROP TABLE products"), DatabaseException);
    EXPECT_THROW(ScopedQuery::column(ProductsTable::info(), "catgory_id"), DatabaseException);
    // The tables read are what a watch has to listen to. An unused scope leaves categories out,
    // while an active one brings it in, even with picked ids alone.
    EXPECT_EQ(productsByCategory().tablesRead(byText(TextMatchMode::contains, u"a"_qs)), QStringList{u"products"_qs});
    EXPECT_EQ(productsByCategory().tablesRead(byCategory({}, {u"cat-home"_qs})),
              (QStringList{u"products"_qs, u"categories"_qs}));
}

} // namespace
