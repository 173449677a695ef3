/*
 * Checks which products the repository's reads return and in what order, against a shelf of rows
 * written with raw SQL. The page tests call getPage once for each combination of search, category
 * and sort, while the watch tests keep a live query open and change the tables under it. Raw
 * writes name the table they touch, which is what makes an open watch run again. Results arrive in
 * a callback, so each watch test waits for rows before it compares names.
 */
#include "features/products/data/product_repository.h"

#include "db_probe.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/db/app_database.h"

#include <gtest/gtest.h>

namespace {

// A raw write that tells the watched queries of its table, as the typed writers do.
void write(TestScope &scope, const QString &table, const QString &sql, SqlArgs args = {})
{
    await(scope.database().rawExecute(sql, std::move(args), {table}));
}

// 21 products "P01" … "P21" of category "c-a" (prices falling as the names rise, created one
// second apart), and a few others whose names, codes and Arabic names the searches look for.
struct Shelf
{
    // Declared before the repository reference, which is taken from this scope.
    TestScope scope;
    ProductRepository &products = scope.appScope().service<ProductRepository>();

    Shelf()
    {
        // Price and age run against each other: P01 costs 99 and is created at 1001, P21 costs 79
        // and is created at 1021. An order by name, by price or by age therefore cuts the pages at
        // different products.
        for (int i = 1; i <= 21; ++i)
            insert(u"p%1"_qs.arg(i, 2, 10, QLatin1Char('0')), u"P%1"_qs.arg(i, 2, 10, QLatin1Char('0')), {}, u"c-a"_qs,
                   100 - i, 1000 + i);
        // The codes AB_1 and ABX1 differ only where the underscore stands, so a search for AB_
        // tells a wildcard from a literal underscore. Both products are cheaper and older than the
        // numbered ones.
        insert(u"x1"_qs, u"Zaatar"_qs, u"AB_1"_qs, u"c-b"_qs, 5, 10, u"زعتر"_qs);
        insert(u"x2"_qs, u"Zest 50% off"_qs, u"ABX1"_qs, u"c-c"_qs, 6, 20);
        // Inactive but created last, at 3000, so it would head the newest-first page if the active
        // filter were lost.
        insert(u"x3"_qs, u"Zinc"_qs, {}, {}, 7, 3000, {}, false);
    }

    void insert(const QString &id, const QString &name, const std::optional<QString> &code,
                const std::optional<QString> &category, double price, qint64 created,
                const std::optional<QString> &nameAr = {}, bool active = true)
    {
        // An absent value becomes SQL NULL, not an empty text, so a product without a code or
        // category is stored as having none.
        const auto opt = [](const std::optional<QString> &v) { return v ? SqlValue(*v) : SqlValue(); };
        write(scope, u"products"_qs,
              u"INSERT INTO products (id, name, code, name_ar, category_id, selling_price, created_at, active) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_qs,
              {id, name, opt(code), opt(nameAr), opt(category), price, created, qint64(active)});
    }

    // Returns the names in the order getPage gives them, so that a comparison checks the sort as
    // well as the selection.
    QStringList page(ProductPageQuery query)
    {
        QStringList names;
        for (const Product &p : await(products.getPage(std::move(query))))
            names << p.name;
        return names;
    }
};

// Both ends are included, and a single number is a list of one: numbered(21, 21) is just P21.
QStringList numbered(int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << u"P%1"_qs.arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

TEST(ProductPages, aPageHoldsTwentyActiveProductsFilteredSearchedAndSortedAsAsked)
{
    Shelf shelf;
    struct Case
    {
        const char *name;
        ProductPageQuery query;
        QStringList expected;
    };
    // Fills the query by position, so the arguments must keep the order of the fields of
    // ProductPageQuery.
    const auto q = [](int offset, std::optional<QString> search, std::optional<QString> category,
                      std::optional<QStringList> categories, QString sort) {
        return ProductPageQuery{offset, std::move(search), std::move(category), std::move(categories), std::move(sort)};
    };
    // There are 23 active products, so a page at offset 20 holds the last three. By rising price
    // the first page is Zaatar at 5, Zest at 6 and then P21 at 79 up to P04 at 96, which makes
    // twenty. By age it runs from P21 back to P02, leaving P01, Zest and Zaatar for the second. A
    // search for P1 finds P10 to P19 but not P01, where a 0 follows the P.
    const std::vector<Case> cases{
        {"first page by name", q(0, {}, {}, {}, u"nameAsc"_qs), numbered(1, 20)},
        {"the 21st starts page two", q(20, {}, {}, {}, u"nameAsc"_qs),
         numbered(21, 21) + QStringList{u"Zaatar"_qs, u"Zest 50% off"_qs}},
        {"an offset past the end", q(40, {}, {}, {}, u"nameAsc"_qs), {}},
        {"an unknown sort orders by name", q(20, {}, {}, {}, u"cheapest"_qs),
         numbered(21, 21) + QStringList{u"Zaatar"_qs, u"Zest 50% off"_qs}},
        {"price ascending", q(0, {}, {}, {}, u"priceAsc"_qs),
         QStringList{u"Zaatar"_qs, u"Zest 50% off"_qs} + reversed(numbered(4, 21))},
        {"price descending, second page", q(20, {}, {}, {}, u"priceDesc"_qs),
         QStringList{u"P21"_qs, u"Zest 50% off"_qs, u"Zaatar"_qs}},
        {"newest first", q(0, {}, {}, {}, u"newest"_qs), reversed(numbered(2, 21))},
        {"newest first, second page", q(20, {}, {}, {}, u"newest"_qs),
         QStringList{u"P01"_qs, u"Zest 50% off"_qs, u"Zaatar"_qs}},
        {"an empty search is no search", q(20, u""_qs, {}, {}, u"nameAsc"_qs),
         numbered(21, 21) + QStringList{u"Zaatar"_qs, u"Zest 50% off"_qs}},
        {"search in the name", q(0, u"P1"_qs, {}, {}, u"nameAsc"_qs), numbered(10, 19)},
        {"search in the code, its underscore any one character",
         q(0, u"AB_"_qs, {}, {}, u"nameAsc"_qs),
         {u"Zaatar"_qs, u"Zest 50% off"_qs}},
        {"a percent sign is any run of characters",
         q(0, u"Z%t"_qs, {}, {}, u"nameAsc"_qs),
         {u"Zaatar"_qs, u"Zest 50% off"_qs}},
        {"search in the Arabic name", q(0, u"عتر"_qs, {}, {}, u"nameAsc"_qs), {u"Zaatar"_qs}},
        {"an inactive product is never listed", q(0, u"Zinc"_qs, {}, {}, u"nameAsc"_qs), {}},
        {"one category", q(0, {}, u"c-b"_qs, {}, u"nameAsc"_qs), {u"Zaatar"_qs}},
        {"the list of categories wins over the one",
         q(0, {}, u"c-a"_qs, QStringList{u"c-b"_qs, u"c-c"_qs}, u"nameAsc"_qs),
         {u"Zaatar"_qs, u"Zest 50% off"_qs}},
        {"an empty list leaves the one", q(0, {}, u"c-c"_qs, QStringList{}, u"nameAsc"_qs), {u"Zest 50% off"_qs}},
        {"search and category together",
         q(0, u"2"_qs, u"c-a"_qs, {}, u"priceAsc"_qs),
         {u"P21"_qs, u"P20"_qs, u"P12"_qs, u"P02"_qs}},
        {"a quote in the search is only text", q(0, u"' OR 1=1 --"_qs, {}, {}, u"nameAsc"_qs), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Joined into one text, the lists are compared for content, order and length at once, and
        // a failure shows both in full.
        EXPECT_EQ(s(shelf.page(c.query).join(u", "_qs)), s(c.expected.join(u", "_qs)));
    }
}

namespace {

// Holds the latest rows a watch reported, together with the watch itself. The rows are optional so
// that a test can tell a watch that has not answered yet from one that found nothing. They are
// declared first, so they are destroyed after the watch whose callback writes to them.
struct Watched
{
    std::optional<std::vector<Product>> rows;
    std::unique_ptr<QueryWatch> watch;

    QStringList names() const
    {
        QStringList out;
        // Before the first report this gives an empty list, so tests that expect rows can wait on
        // its size directly.
        for (const Product &p : rows.value_or(std::vector<Product>{}))
            out << p.name;
        return out;
    }
};

void addVariant(TestScope &scope, const QString &product, const QString &name, const QString &barcode,
                bool active = true)
{
    // The id is the product's id followed by the variant's name, as in p05Red, so two variants of
    // one product need different names. Only product_variants is announced as changed, which lets
    // a test see whether a product watch follows that table too.
    write(scope, u"product_variants"_qs,
          u"INSERT INTO product_variants (id, product_id, name, barcode, active) VALUES (?, ?, ?, ?, ?)"_qs,
          {product + name, product, name, barcode, qint64(active)});
}

} // namespace

TEST(ProductWatch, aSearchFindsProductsByTheirVariantsEachOnceAndFollowsBothTables)
{
    Shelf shelf;
    // Two matching variants, one product.
    addVariant(shelf.scope, u"p05"_qs, u"Red"_qs, u"xxABCyy"_qs);
    // The barcode is in small letters while the other variant has ABC inside its text, so a search
    // for ABC must ignore case and match in the middle.
    addVariant(shelf.scope, u"p05"_qs, u"Blue"_qs, u"abc-2"_qs);
    // Only an inactive variant matches; an inactive product's variant matches.
    addVariant(shelf.scope, u"p06"_qs, u"Old"_qs, u"ABC-9"_qs, false);
    // The variant itself is active, so it is the state of its product, Zinc, that has to keep it
    // out of the results.
    addVariant(shelf.scope, u"x3"_qs, u"Zinc tab"_qs, u"abc-3"_qs);

    struct Case
    {
        const char *search;
        QStringList expected;
    };
    // The searches reach the barcode, the variant's name, the product's name, the code and the
    // Arabic name in turn. P05 is expected once for ABC although both its variants match, and P06
    // and Zinc are absent. For z%f only Zest remains, as Zaatar has no f.
    const std::vector<Case> cases{
        {"ABC", {u"P05"_qs}},          {"blue", {u"P05"_qs}},
        {"zA", {u"Zaatar"_qs}},        {"ab_1", {u"Zaatar"_qs, u"Zest 50% off"_qs}},
        {"z%f", {u"Zest 50% off"_qs}}, {"زعتر", {u"Zaatar"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        Watched w;
        // The search comes from a plain char literal that may hold Arabic, so it is decoded as
        // UTF-8.
        w.watch = shelf.products.watchAll(QString::fromUtf8(c.search),
                                          [&w](const std::vector<Product> &rows) { w.rows = rows; });
        ASSERT_TRUE(waitUntil([&] { return w.rows.has_value(); }));
        EXPECT_EQ(s(w.names().join(u", "_qs)), s(c.expected.join(u", "_qs)));
    }

    // A change of either table runs the search again.
    Watched w;
    w.watch = shelf.products.watchAll(u"abc"_qs, [&w](const std::vector<Product> &rows) { w.rows = rows; });
    // The first answer must be in before the write below, or the test could pass on a first run
    // that already saw the new variant.
    ASSERT_TRUE(waitUntil([&] { return w.rows.has_value(); }));
    addVariant(shelf.scope, u"p07"_qs, u"Green"_qs, u"ABC-7"_qs);
    ASSERT_TRUE(waitUntil([&] { return w.names().size() == 2; })) << s(w.names().join(u", "_qs));
    EXPECT_EQ(w.names(), (QStringList{u"P05"_qs, u"P07"_qs}));
    // Its variants stay active and still match, so P05 can leave the result only through its own
    // flag. The change is announced for products alone, the other table the search has to follow.
    write(shelf.scope, u"products"_qs, u"UPDATE products SET active = 0 WHERE id = 'p05'"_qs);
    ASSERT_TRUE(waitUntil([&] { return w.names().size() == 1; }));
    EXPECT_EQ(w.names(), QStringList{u"P07"_qs});
}

TEST(ProductWatch, withoutASearchEveryActiveProductByNameAndByCategoryOnlyThatCategory)
{
    Shelf shelf;
    // No search and an empty one have to mean the same: all 23 active products, without the limit
    // of twenty that a page has.
    for (const std::optional<QString> &search : {std::optional<QString>(), std::optional<QString>(u""_qs)}) {
        Watched all;
        all.watch = shelf.products.watchAll(search, [&all](const std::vector<Product> &rows) { all.rows = rows; });
        ASSERT_TRUE(waitUntil([&] { return all.rows.has_value(); }));
        EXPECT_EQ(all.names(), (numbered(1, 21) + QStringList{u"Zaatar"_qs, u"Zest 50% off"_qs}));
    }

    // Dried is a child of Herbs, so the product added to it next shows whether the watch takes in
    // sub-categories.
    write(shelf.scope, u"categories"_qs,
          u"INSERT INTO categories (id, name, parent_id) VALUES ('c-b', 'Herbs', NULL), ('c-b2', 'Dried', 'c-b')"_qs);
    shelf.insert(u"x4"_qs, u"Dried mint"_qs, {}, u"c-b2"_qs, 3, 50);
    Watched one;
    one.watch =
        shelf.products.watchByCategory(u"c-b"_qs, [&one](const std::vector<Product> &rows) { one.rows = rows; });
    ASSERT_TRUE(waitUntil([&] { return one.rows.has_value(); }));
    EXPECT_EQ(one.names(), QStringList{u"Zaatar"_qs}) << "a sub-category's products are not its parent's";
    // Added after the first answer, and sorted before Zaatar by name, so the second answer shows
    // both the refresh and the order.
    shelf.insert(u"x5"_qs, u"Basil"_qs, {}, u"c-b"_qs, 3, 60);
    ASSERT_TRUE(waitUntil([&] { return one.names().size() == 2; }));
    EXPECT_EQ(one.names(), (QStringList{u"Basil"_qs, u"Zaatar"_qs}));
}
