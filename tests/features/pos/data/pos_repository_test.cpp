/*
 * Checks the repository's lists, search and code lookup against a test database filled through
 * typed inserts. Results are turned into one string of ids in the order delivered, so a single
 * comparison covers both which rows came and how they were sorted. Lists arrive through watches
 * that call back, and the fixture waits for a delivery; one-off lookups are awaited directly. The
 * last two tests keep watches open to see later changes and a failing query.
 */
#include "features/pos/data/pos_repository.h"

#include "core/db/app_database.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {
// The members are filled by position in the tests' tables, so a new one belongs at the end. A null
// pointer leaves the column without a value, which is not the same as an empty string.
struct StoredProduct
{
    const char *id;
    const char *name;
    const char *code = nullptr;
    const char *nameAr = nullptr;
    const char *category = nullptr;
    bool active = true;
};

// The product member is the parent's id and is not checked here, which lets a test store a variant
// whose product does not exist. There is no name: storeVariants() uses the id for it.
struct StoredVariant
{
    const char *id;
    const char *product;
    const char *code = nullptr;
    const char *barcode = nullptr;
    int sortOrder = 0;
    bool active = true;
};

// Keeps a null pointer apart from "": the first gives no value, the second an empty text. The code
// lookup test needs both, since an empty code can be found and an absent one cannot.
std::optional<QString> textOrNone(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Inserts and awaits one row at a time, so an open watch may deliver a list between two rows of
// the same call.
void storeProducts(AppDatabase &db, std::initializer_list<StoredProduct> rows)
{
    for (const StoredProduct &s : rows) {
        ProductsCompanion row = ProductsCompanion::insert(QString::fromUtf8(s.id), QString::fromUtf8(s.name), 10);
        row.code = textOrNone(s.code);
        row.nameAr = textOrNone(s.nameAr);
        row.categoryId = textOrNone(s.category);
        row.active = s.active;
        await(db.insert(row));
    }
}

void storeVariants(AppDatabase &db, std::initializer_list<StoredVariant> rows)
{
    for (const StoredVariant &s : rows) {
        ProductVariantsCompanion row = ProductVariantsCompanion::insert(
            QString::fromUtf8(s.id), QString::fromUtf8(s.product), QString::fromUtf8(s.id));
        row.code = textOrNone(s.code);
        row.barcode = textOrNone(s.barcode);
        row.sortOrder = qint64(s.sortOrder);
        row.active = s.active;
        await(db.insert(row));
    }
}

void storeCategory(AppDatabase &db, const char *id, const char *name, bool active = true, const char *parent = nullptr)
{
    CategoriesCompanion row = CategoriesCompanion::insert(QString::fromUtf8(id), QString::fromUtf8(name));
    row.active = active;
    row.parentId = textOrNone(parent);
    await(db.insert(row));
}

QString joined(const QStringList &names)
{
    return names.join(u", "_qs);
}

// Keeps the order of the rows, and gives an empty string for an empty list. Works for any row type
// with a QString id, here products, variants and categories.
template <class Row> QString idsOf(const std::vector<Row> &rows)
{
    QStringList ids;
    for (const Row &r : rows)
        ids << r.id;
    return joined(ids);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own scope and none
// sees the rows of another.
class PosRepositoryTest : public ::testing::Test
{
protected:
    PosRepository &repo() { return scope.appScope().service<PosRepository>(); }
    AppDatabase &db() { return scope.database(); }

    // The ids of the first list a watch delivers.
    template <class Row, class Start> QString firstIds(Start start)
    {
        std::optional<QString> ids;
        // The watch is held in a local variable so that it stays open during the wait. It is
        // declared after ids, which its callback writes to, and so is destroyed before it.
        auto watch = start([&](const std::vector<Row> &rows) { ids = idsOf(rows); });
        EXPECT_TRUE(waitUntil([&] { return ids.has_value(); }));
        // The placeholder differs from the empty string of an empty list, so a case that expects
        // no rows cannot pass when nothing was delivered.
        return ids.value_or(u"<no result>"_qs);
    }
    QString searched(const QString &text)
    {
        return firstIds<Product>([&](auto onRows) { return repo().searchProducts(text, onRows); });
    }

    TestScope scope;
};
} // namespace

TEST_F(PosRepositoryTest, searchMatchesNameCodeOrArabicNameWithTheTextAsALikePattern)
{
    // Searching "ab" shows the parts at work: CAB and abc match by name, Tea by its code AB-9, and
    // Cabbage drops out as inactive. The order follows the first bytes of the names, C, T, a. In
    // the same way "50 kg" comes before "50% off", because a space sorts before a percent sign.
    storeProducts(db(), {{"cab", "CAB"},
                         {"tea", "Tea", "AB-9"},
                         {"abc", "abc"},
                         {"kg", "50 kg"},
                         {"half", "50% off"},
                         {"milk", "Milk", nullptr, "حليب طازج"},
                         {"laban", "لبن", "حليب-1"},
                         {"old-cab", "Cabbage", nullptr, nullptr, nullptr, false},
                         {"e-acute", "Élan"},
                         {"arabic-only", "زيت"}});
    struct Case
    {
        const char16_t *text;
        const char *ids; // in name order: bytes, so upper case before lower and Latin before Arabic
    } const cases[] = {
        {u"ab", "cab, tea, abc"}, // ASCII letters in either case, in the name or the code
        {u"50%", "kg, half"},     // the percent sign is a wildcard too
        {u"a_c", "abc"},          // and so is the underscore
        {u"حليب", "milk, laban"}, // Arabic in the Arabic name or the code
        {u"حلي ب", ""},           // Arabic letters match exactly
        {u"élan", ""},            // only ASCII letters fold their case
        {u"Élan", "e-acute"},
        {u" ", "kg, half, milk"}, // one space is a search of its own
        {u"cabbage", ""},         // an inactive product is never listed
        {u"%", "kg, half, cab, milk, tea, abc, e-acute, arabic-only, laban"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(searched(text), QString::fromUtf8(c.ids)) << text.toStdString();
    }
}

TEST_F(PosRepositoryTest, listsShowActiveRowsByNameInByteOrder)
{
    // The names differ from the ids in case or script, so sorting by id would not give the
    // expected order: "Bakery" comes before "drinks" by its capital letter, and the Arabic name
    // comes last.
    storeCategory(db(), "drinks", "drinks");
    storeCategory(db(), "bakery", "Bakery");
    storeCategory(db(), "sweets", "حلويات");
    storeCategory(db(), "gone", "Archive", false);
    // Apple is filed under a category that is not stored, and the last row under none. Both still
    // belong in the unfiltered lists, which look at the active flag alone.
    storeProducts(db(), {{"b", "bread", nullptr, nullptr, "bakery"},
                         {"a", "Apple", nullptr, nullptr, "fruit"},
                         {"c", "Cola", nullptr, nullptr, "drinks"},
                         {"k", "كعك", nullptr, nullptr, "bakery"},
                         {"x", "Expired", nullptr, nullptr, "bakery", false},
                         {"n", "Nothing filed"}});

    EXPECT_EQ(firstIds<Category>([&](auto onRows) { return repo().watchAllCategories(onRows); }),
              u"bakery, drinks, sweets"_qs);
    EXPECT_EQ(firstIds<Product>([&](auto onRows) { return repo().watchProducts(onRows); }), u"a, c, n, b, k"_qs);
    struct Case
    {
        QStringList categories;
        const char *ids;
    } const cases[] = {
        {{}, "a, c, n, b, k"}, // no category at all: every active product
        {{u"bakery"_qs}, "b, k"}, {{u"bakery"_qs, u"drinks"_qs}, "c, b, k"},
        {{u"nowhere"_qs}, ""},    {{u"Bakery"_qs}, ""}, // ids compare exactly
    };
    // With two categories the result is one list sorted by name, not one group after another: Cola
    // comes first, although bakery is named before drinks.
    for (const Case &c : cases)
        EXPECT_EQ(
            firstIds<Product>([&](auto onRows) { return repo().watchProductsByCategories(c.categories, onRows); }),
            QString::fromUtf8(c.ids))
            << c.categories.join(u',').toStdString();
    // The method for a single category must agree with the list method given that one id.
    EXPECT_EQ(firstIds<Product>([&](auto onRows) { return repo().watchProductsByCategory(u"bakery"_qs, onRows); }),
              u"b, k"_qs);
}

TEST_F(PosRepositoryTest, findByCodeTriesTheProductsOwnCodeThenAnActiveVariantsCodeOrBarcode)
{
    // Twin's own code is also the barcode of the variant twin-v, whose parent is no-code. Were
    // variants tried first, that code would give no-code instead of twin.
    storeProducts(db(), {{"shirt", "Shirt", "SH-1"},
                         {"retired", "Retired mug", "MUG", nullptr, nullptr, false},
                         {"twin", "Twin", "6291000000017"},
                         {"blank", "Blank code", ""},
                         {"no-code", "No code"}});
    // The parent of orphan is never stored, so the test depends on the database accepting such a
    // variant.
    storeVariants(db(), {{"shirt-m", "shirt", "SH-1-M", "6291000000024"},
                         {"shirt-old", "shirt", "SH-1-OLD", "6291000000031", 0, false},
                         {"twin-v", "no-code", "TV", "6291000000017"},
                         {"orphan", "deleted-product", "ORPH", "6291000000048"},
                         {"retired-v", "retired", "MUG-V"}});
    struct Case
    {
        const char16_t *code;
        const char *product; // nullptr: nothing found
    } const cases[] = {
        {u"SH-1", "shirt"},
        {u"sh-1", nullptr},          // equality is case-sensitive
        {u"MUG", "retired"},         // an inactive product is still found by its own code
        {u"SH-1-M", "shirt"},        // a variant's code gives its parent
        {u"6291000000024", "shirt"}, // and so does its barcode
        {u"6291000000031", nullptr}, // an inactive variant is not looked at
        {u"6291000000017", "twin"},  // a product's own code wins over a variant's barcode
        {u"ORPH", nullptr},          // the variant's product is missing
        {u"MUG-V", "retired"},       // the parent is given active or not
        {u"", "blank"},              // the empty code is a code; a product without one never matches
        {u"SH-%", nullptr},          // no pattern: equality only
    };
    for (const Case &c : cases) {
        const QString code = QString::fromUtf16(c.code);
        // A code that leads nowhere is an empty optional, not an error. It is written as
        // "<nothing>" below so that it cannot be mistaken for the id of a product.
        const std::optional<Product> found = await(repo().findByCode(code));
        const QString got = found ? found->id : u"<nothing>"_qs;
        EXPECT_EQ(got, c.product ? QString::fromUtf8(c.product) : u"<nothing>"_qs) << code.toStdString();
    }
}

TEST_F(PosRepositoryTest, variantsOfAProductAreTheActiveOnesBySortOrder)
{
    storeProducts(db(), {{"shirt", "Shirt"}, {"cap", "Cap"}});
    // Stored as l, s, xl, m with sort orders 3, 1, 2, 2. Leaving out the inactive xl gives s, m,
    // l, which is neither the order of storing nor the alphabetical one.
    storeVariants(db(), {{"l", "shirt", nullptr, nullptr, 3},
                         {"s", "shirt", nullptr, nullptr, 1},
                         {"xl", "shirt", nullptr, nullptr, 2, false},
                         {"m", "shirt", nullptr, nullptr, 2},
                         {"cap-one", "cap"}});
    EXPECT_EQ(idsOf(await(repo().getVariantsByProduct(u"shirt"_qs))), u"s, m, l"_qs);
    // An unknown product gives an empty list and no error.
    EXPECT_EQ(idsOf(await(repo().getVariantsByProduct(u"nothing"_qs))), QString());
}

TEST_F(PosRepositoryTest, liveListsFollowEveryChangeOfTheProducts)
{
    storeProducts(db(), {{"tea", "Tea", "T1"}});
    // Each delivery is appended, so back() is the newest list. The vectors are declared before the
    // watches whose callbacks write to them, and so outlive them.
    std::vector<QString> all;
    std::vector<QString> found;
    auto allWatch = repo().watchProducts([&](const std::vector<Product> &rows) { all.push_back(idsOf(rows)); });
    auto searchWatch =
        repo().searchProducts(u"t"_qs, [&](const std::vector<Product> &rows) { found.push_back(idsOf(rows)); });
    // Both watches must have delivered once before the changes start: back() needs an element, and
    // what follows then has to come from an update and not from the first query.
    ASSERT_TRUE(waitUntil([&] { return !all.empty() && !found.empty(); }));

    storeProducts(db(), {{"coffee", "Coffee"}, {"toast", "Toast"}});
    // Waits for the final lists instead of counting deliveries, since the two inserts may bring a
    // list in between. Coffee has no "t", so the search gains Toast alone.
    ASSERT_TRUE(waitUntil([&] { return all.back() == u"coffee, tea, toast"_qs && found.back() == u"tea, toast"_qs; }))
        << all.back().toStdString() << " / " << found.back().toStdString();

    // A raw write that announces its table counts as much as a typed one.
    await(db().rawExecute(u"UPDATE products SET active = 0 WHERE id = ?"_qs, {u"tea"_qs}, {u"products"_qs}));
    // Tea's row is still in the table. It leaves both lists because they show active rows only.
    ASSERT_TRUE(waitUntil([&] { return all.back() == u"coffee, toast"_qs && found.back() == u"toast"_qs; }))
        << all.back().toStdString() << " / " << found.back().toStdString();
}

TEST_F(PosRepositoryTest, aFailingQueryReachesTheWatcherAsAnError)
{
    // The table is dropped before the watch starts, so the very first query of the watch is the
    // one that fails.
    await(db().rawExecute(u"DROP TABLE products"_qs));
    std::optional<QString> error;
    auto watch = repo().searchProducts(
        u"a"_qs, [](const std::vector<Product> &) {}, [&](const QString &e) { error = e; });
    ASSERT_TRUE(waitUntil([&] { return error.has_value(); }));
    EXPECT_FALSE(error->isEmpty());
    // The one-off lookup has no error callback, so the same failure comes out of the awaited task
    // as an exception.
    EXPECT_THROW(await(repo().findByCode(u"X"_qs)), std::exception);
}
