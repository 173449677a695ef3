/*
 * Fills the database with a small made-up shop: categories, brands, units with conversions,
 * products, perfume sizes and services. seedCatalogue() is the way in; it runs seed() in one
 * transaction, waits for it, and then announces the tables that were written. Rows refer to each
 * other by fixed text ids, so each group is inserted after the ones it points to. Other scenes use
 * the same ids, such as p-milk or cat-dairy, so renaming one here means renaming it there. Some
 * rows are deliberately uneven, unsynced, short of stock or past their date, which gives the lists
 * different states to show.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/date_time.h"

#include <QCoroTask>

#include <array>

namespace {

// An id with its English and Arabic names, as UTF-8 literals. The Arabic name may be null only
// where the loop checks for it, as the one for units does.
struct Named
{
    const char *id;
    const char *name;
    const char *nameAr;
};

// Decodes as UTF-8 because the names hold Arabic; a Latin-1 conversion would garble them.
QString text(const char *value)
{
    return QString::fromUtf8(value);
}

// Does all its writing on the connection it is given, so everything belongs to the caller's
// transaction.
void seed(SqlConnection &c)
{
    // Taken once, so that all expiry, creation and update times are counted from the same moment.
    const DateTime now = DateTime::now();
    // parent id, or nullptr for a root
    struct CategorySeed
    {
        Named named;
        const char *parent;
    };
    // Parents stand before their children: cat-food, then cat-dairy, then cat-cheese. Keep that
    // order when adding one, so that a parent id names a row already inserted.
    const std::array categories{
        CategorySeed{{"cat-food", "Food", "أغذية"}, nullptr},
        CategorySeed{{"cat-drinks", "Drinks", "مشروبات"}, nullptr},
        CategorySeed{{"cat-care", "Personal care", "عناية شخصية"}, nullptr},
        CategorySeed{{"cat-home", "Household", "منزلية"}, nullptr},
        CategorySeed{{"cat-dairy", "Dairy", "ألبان"}, "cat-food"},
        CategorySeed{{"cat-bakery", "Bakery", "مخبوزات"}, "cat-food"},
        CategorySeed{{"cat-cheese", "Cheese", "أجبان"}, "cat-dairy"},
        CategorySeed{{"cat-juice", "Juice", "عصائر"}, "cat-drinks"},
        CategorySeed{{"cat-water", "Water", "مياه"}, "cat-drinks"},
        CategorySeed{{"cat-perfume", "Perfume", "عطور"}, "cat-care"},
    };
    int order = 0;
    for (const auto &[named, parent] : categories) {
        CategoriesCompanion row = CategoriesCompanion::insert(text(named.id), text(named.name));
        row.nameAr = text(named.nameAr);
        if (parent)
            row.parentId = text(parent);
        // The sort order follows the array, from 0 for cat-food to 9 for cat-perfume.
        row.sortOrder = qint64(order++);
        // order has already been raised by the line above, so the third, sixth and ninth rows are
        // the unsynced ones: cat-care, cat-bakery and cat-water.
        row.synced = order % 3 != 0;
        c.insert(row);
    }
    const std::array brands{Named{"brand-almarai", "Green Valley", "الوادي الأخضر"},
                            Named{"brand-nada", "Nada Farms", "مزارع ندى"},
                            Named{"brand-oud", "Oud House", "بيت العود"}, Named{"brand-clean", "Sparkle", "بريق"}};
    for (const auto &b : brands) {
        BrandsCompanion row = BrandsCompanion::insert(text(b.id), text(b.name));
        row.nameAr = text(b.nameAr);
        row.synced = true;
        c.insert(row);
    }
    const std::array units{Named{"unit-piece", "piece", "قطعة"}, Named{"unit-box", "box", "علبة"},
                           Named{"unit-carton", "carton", "كرتون"}, Named{"unit-kg", "kg", nullptr},
                           Named{"unit-litre", "litre", "لتر"}};
    // Matched to units by position, and the loop runs to the length of units. A unit added there
    // needs its short name at the same place here.
    const std::array shortNames{"pc", "box", "ctn", "kg", "L"};
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Named &u = units[i];
        UnitsCompanion row = UnitsCompanion::insert(text(u.id), text(u.name));
        // The kilogram has no Arabic name; its column is left unset rather than given an empty
        // text.
        if (u.nameAr)
            row.nameAr = text(u.nameAr);
        row.shortName = text(shortNames[i]);
        row.synced = true;
        c.insert(row);
    }
    for (const auto &[from, to, factor] :
         {std::tuple{"unit-piece", "unit-box", 12.0}, std::tuple{"unit-box", "unit-carton", 6.0}}) {
        UnitConversionsCompanion row;
        row.fromUnitId = text(from);
        row.toUnitId = text(to);
        row.conversionFactor = factor;
        // Gives the two conversions different server ids, 31 for the factor 12 and 32 for the
        // other. Comparing doubles is exact here, as the value is the same literal; a third
        // conversion would need an id of its own.
        row.serverId = QString::number(factor == 12.0 ? 31 : 32);
        row.synced = true;
        c.insert(row);
    }
    // One product row. The brand may be null, while category and unit are converted without a
    // check and must name rows seeded above.
    struct ProductSeed
    {
        Named named;
        const char *code;
        const char *category;
        const char *brand;
        const char *unit;
        double sell;
        double cost;
        double quantity;
        int expiresInDays; // 0: no expiry date
    };
    // The position in this array also decides the product's age and whether it counts as synced,
    // so inserting one in the middle shifts both for those after it.
    const std::array products{
        ProductSeed{{"p-milk", "Fresh milk 1 L", "حليب طازج ١ لتر"},
                    "6281007000011",
                    "cat-dairy",
                    "brand-almarai",
                    "unit-litre",
                    6.5,
                    4.75,
                    48,
                    5},
        ProductSeed{{"p-labneh", "Labneh 400 g", "لبنة ٤٠٠ غ"},
                    "6281007000028",
                    "cat-dairy",
                    "brand-almarai",
                    "unit-piece",
                    9.25,
                    6.8,
                    3,
                    12},
        ProductSeed{{"p-feta", "Feta cheese 500 g", "جبنة فيتا ٥٠٠ غ"},
                    "6281007000035",
                    "cat-cheese",
                    "brand-nada",
                    "unit-piece",
                    18.0,
                    13.5,
                    0,
                    -2},
        ProductSeed{
            {"p-bread", "Brown bread", "خبز أسمر"}, "BR-001", "cat-bakery", nullptr, "unit-piece", 4.0, 2.5, 26, 2},
        ProductSeed{{"p-croissant", "Butter croissant", "كرواسون بالزبدة"},
                    "BR-002",
                    "cat-bakery",
                    nullptr,
                    "unit-piece",
                    3.5,
                    1.9,
                    14,
                    0},
        ProductSeed{{"p-orange", "Orange juice 1 L", "عصير برتقال ١ لتر"},
                    "6281007000042",
                    "cat-juice",
                    "brand-nada",
                    "unit-litre",
                    8.75,
                    5.6,
                    60,
                    40},
        ProductSeed{{"p-water", "Water 330 ml x 12", "مياه ٣٣٠ مل × ١٢"},
                    "6281007000059",
                    "cat-water",
                    nullptr,
                    "unit-carton",
                    12.0,
                    8.0,
                    120,
                    0},
        ProductSeed{{"p-oud", "Oud perfume 50 ml", "عطر عود ٥٠ مل"},
                    "OUD-50",
                    "cat-perfume",
                    "brand-oud",
                    "unit-piece",
                    245.0,
                    150.0,
                    7,
                    0},
        ProductSeed{{"p-musk", "White musk 30 ml", "مسك أبيض ٣٠ مل"},
                    "MSK-30",
                    "cat-perfume",
                    "brand-oud",
                    "unit-piece",
                    95.0,
                    52.5,
                    18,
                    0},
        ProductSeed{{"p-soap", "Dish soap 750 ml", "سائل جلي ٧٥٠ مل"},
                    "HH-750",
                    "cat-home",
                    "brand-clean",
                    "unit-piece",
                    11.5,
                    7.25,
                    33,
                    0},
        ProductSeed{{"p-tissue", "Tissues, box of 200", "مناديل، علبة ٢٠٠"},
                    "HH-200",
                    "cat-home",
                    "brand-clean",
                    "unit-box",
                    7.0,
                    4.1,
                    9,
                    0},
        ProductSeed{
            {"p-dates", "Dates 1 kg", "تمر ١ كغ"}, "FD-DATE", "cat-food", nullptr, "unit-kg", 32.0, 21.0, 15.5, 90},
    };
    qint64 age = 0;
    for (const auto &p : products) {
        ProductsCompanion row = ProductsCompanion::insert(text(p.named.id), text(p.named.name), p.sell);
        row.nameAr = text(p.named.nameAr);
        row.code = text(p.code);
        row.purchasePrice = p.cost;
        row.quantity = p.quantity;
        row.tax = 15.0;
        row.categoryId = text(p.category);
        if (p.brand)
            row.brandId = text(p.brand);
        row.unitId = text(p.unit);
        // With a level of 10 for all, four products lie below it: labneh with 3, feta with 0, oud
        // with 7 and tissues with 9.
        row.reorderLevel = qint64(10);
        // A negative number of days gives a date already past: feta's -2 becomes 172800 seconds
        // before now. The widening to qint64 comes before the multiplication, so the seconds are
        // not computed in int.
        if (p.expiresInDays != 0)
            row.expiryDate = now.addSecs(qint64(p.expiresInDays) * 86400);
        // Uses age before it is raised, so positions 1, 5 and 9 counted from zero are unsynced:
        // labneh, orange juice and dish soap.
        row.synced = age % 4 != 1;
        // Each product is an hour older than the one before: milk was created 1 hour ago, dates 12
        // hours ago. The increment happens here, so this line has to stay between the one above
        // and the one below.
        row.createdAt = now.addSecs(-3600 * ++age);
        // Half the age, so an update always falls after the creation: 30 minutes ago for milk, 6
        // hours ago for dates.
        row.updatedAt = now.addSecs(-1800 * age);
        c.insert(row);
    }
    // Sizes of the oud perfume; the 10 ml sample has none in stock.
    const std::array oudSizes{std::tuple{"v-oud-50", "50 ml", "٥٠ مل", 245.0, 7.0},
                              std::tuple{"v-oud-100", "100 ml", "١٠٠ مل", 420.0, 2.0},
                              std::tuple{"v-oud-10", "10 ml sample", "عينة ١٠ مل", 35.0, 0.0}};
    qint64 sort = 0;
    for (const auto &[id, name, nameAr, price, quantity] : oudSizes) {
        ProductVariantsCompanion row;
        row.id = text(id);
        row.productId = QStringLiteral("p-oud");
        row.name = text(name);
        row.nameAr = text(nameAr);
        // Skips the six characters of "v-oud-", so v-oud-100 gets the code OUD-100. An id with
        // another prefix would be cut in the wrong place.
        row.code = QStringLiteral("OUD-") + text(id).mid(6);
        row.sellingPrice = price;
        // Cost is set at 60 percent of the price: 147 for the 50 ml size at 245, 252 for the 100
        // ml at 420.
        row.purchasePrice = price * 0.6;
        row.quantity = quantity;
        row.reorderLevel = qint64(3);
        row.sortOrder = sort++;
        c.insert(row);
    }
    // The product was inserted without this flag, so it is set once its sizes exist.
    c.execute(QStringLiteral("UPDATE products SET has_variants = 1 WHERE id = 'p-oud'"));
    const std::array services{std::tuple{"s-wrap", "Gift wrapping", "تغليف هدايا", "SRV-WRAP", 10.0},
                              std::tuple{"s-deliver", "Home delivery", "توصيل للمنزل", "SRV-DLV", 15.0},
                              std::tuple{"s-engrave", "Bottle engraving", "نقش على الزجاجة", "", 25.0}};
    for (const auto &[id, name, nameAr, code, price] : services) {
        // Services share the products table and are told apart by their type. Brand, category,
        // unit and stock are left unset.
        ProductsCompanion row = ProductsCompanion::insert(text(id), text(name), price);
        row.nameAr = text(nameAr);
        row.code = text(code);
        row.productType = QStringLiteral("service");
        row.discountType = QStringLiteral("percent");
        // Engraving is the one service left unsynced.
        row.synced = text(id) != u"s-engrave";
        c.insert(row);
    }
}

} // namespace

// Blocks until the shop is written. Call it before building a screen that should find these rows
// on its first reading.
void seedCatalogue(AppScope &scope)
{
    auto seeded = scope.appDatabase().transaction([](SqlConnection &c) { seed(c); });
    QCoro::waitFor(seeded);
    // Comes after the wait, so whoever reads again because of it finds the finished rows. The list
    // has to name each table seed() writes; services need no entry of their own, being products.
    scope.appDatabase().markTablesChanged({QStringLiteral("categories"), QStringLiteral("brands"),
                                           QStringLiteral("units"), QStringLiteral("unit_conversions"),
                                           QStringLiteral("products"), QStringLiteral("product_variants")});
}
