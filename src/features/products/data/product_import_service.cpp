/*
 * Turns a product CSV file into products, one line at a time. The names and codes of the active
 * records are read once into lookups; each line is then checked, its category, brand and unit are
 * found or made, and its product is created, each step awaited before the next. Names made on the
 * way join the lookups, while the set of codes stays as first read. A line that fails its checks,
 * or whose product cannot be created, is noted and the loop goes on.
 */
#include "features/products/data/product_import_service.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/current_error.h"
#include "core/utils/number_text.h"
#include "features/brands/data/brand_repository.h"
#include "features/categories/data/category_repository.h"
#include "features/products/data/product_csv.h"
#include "features/products/data/product_repository.h"
#include "features/units/data/unit_repository.h"

#include <QHash>
#include <QSet>

namespace {

const QString invalidNumber = QStringLiteral("invalid_number");

// Column positions of the product CSV layout.
namespace col {
// The values index a line's cells and the header's cells directly, so they must keep the order of
// ProductCsv::header() and number ProductCsv::columnCount.
enum Column {
    code,
    name,
    nameAr,
    sellingPrice,
    purchasePrice,
    quantity,
    tax,
    discount,
    discountType,
    category,
    brand,
    unit
};
}
using col::Column;

QString headerOf(Column column)
{
    return ProductCsv::header().at(column);
}

// A figure of at least 0; an empty cell is 0 unless the column needs a value. A cell that holds
// text but no number is refused, never read as 0.
std::optional<double> figure(const QStringList &cells, Column column, bool required, int row,
                             std::vector<ImportError> &errors)
{
    const NumberText::Cell cell = NumberText::readCell(cells.at(column));
    if (cell.empty && !required)
        return 0.0;
    // An empty cell of a required column comes this far too. Zero passes and -1 is refused.
    if (!cell.value || *cell.value < 0) {
        errors.push_back({row, headerOf(column), invalidNumber});
        return std::nullopt;
    }
    return *cell.value;
}

using Lookup = QHash<QString, QString>;

// Names are keyed in lower case and codes are kept as stored, so "Drinks" and "drinks" are one
// category while "A1" and "a1" are two codes.
struct Lookups
{
    Lookup categories, brands, units;
    QSet<QString> codes;
};

Lookup activeByName(SqlConnection &c, const QString &table)
{
    Lookup lookup;
    // Read in table order, so of two rows whose names match the later one wins.
    c.forEachRow(QStringLiteral("SELECT id, name FROM ") + table + QStringLiteral(" WHERE active = 1 ORDER BY rowid"),
                 {}, [&](const SqlRow &r) { lookup.insert(r.text(u"name").toLower(), r.text(u"id")); });
    return lookup;
}

// The local id of the record of that name, made when the catalogue has none, so a name met
// again further down the file finds the one made for it.
QCoro::Task<std::optional<QString>> findOrMake(Lookup &lookup, QString name,
                                               std::function<QCoro::Task<QString>(QString)> make)
{
    // An empty cell means no reference, so no record with an empty name is made.
    if (name.isEmpty())
        co_return std::nullopt;
    const QString key = name.toLower();
    if (const auto it = lookup.constFind(key); it != lookup.constEnd())
        co_return *it;
    auto made = make(name);
    // The lookup is held by reference across this wait, so the caller's map must outlive the task.
    // If making the record throws, nothing is added to the map.
    const QString id = co_await made;
    lookup.insert(key, id);
    co_return id;
}

// The codes of the active products, as the import found the catalogue.
QSet<QString> activeCodes(SqlConnection &c)
{
    QSet<QString> codes;
    c.forEachRow(QStringLiteral("SELECT code FROM products WHERE active = 1 AND code IS NOT NULL AND code <> ''"), {},
                 [&](const SqlRow &r) { codes.insert(r.text(u"code")); });
    return codes;
}

} // namespace

// Gathers all the problems of a line instead of stopping at the first, so one pass shows the user
// everything to correct. The cells are read with at(), so the caller must first make sure there
// are at least ProductCsv::columnCount of them.
std::optional<ProductImportService::Checked> ProductImportService::checkLine(const QStringList &cells, int row,
                                                                             std::vector<ImportError> &errors)
{
    // The list may already hold problems from elsewhere, so it is growth, not emptiness, that
    // marks this line as bad.
    const size_t before = errors.size();
    Checked line;
    line.name = cells.at(col::name).trimmed();
    if (line.name.isEmpty())
        errors.push_back({row, headerOf(col::name), QStringLiteral("required")});
    const auto selling = figure(cells, col::sellingPrice, true, row, errors);
    const auto purchase = figure(cells, col::purchasePrice, false, row, errors);
    const auto taxRate = figure(cells, col::tax, false, row, errors);
    const auto discountAmount = figure(cells, col::discount, false, row, errors);
    const auto stock = figure(cells, col::quantity, false, row, errors);
    line.discountType = cells.at(col::discountType).trimmed().toLower();
    // An empty type counts as "flat"; since the text was trimmed and lower-cased, " Percent"
    // passes the next test as "percent".
    if (line.discountType.isEmpty())
        line.discountType = QStringLiteral("flat");
    if (line.discountType != u"flat" && line.discountType != u"percent")
        errors.push_back({row, headerOf(col::discountType), QStringLiteral("invalid_discount_type")});
    // figure() adds an error whenever it returns no value, so past this test the five figures can
    // be dereferenced.
    if (errors.size() != before)
        return std::nullopt;

    line.code = cells.at(col::code).trimmed();
    line.nameAr = cells.at(col::nameAr).trimmed();
    line.sellingPrice = *selling;
    line.purchasePrice = *purchase;
    line.tax = *taxRate;
    line.discount = *discountAmount;
    line.quantity = *stock;
    line.category = cells.at(col::category).trimmed();
    line.brand = cells.at(col::brand).trimmed();
    line.unit = cells.at(col::unit).trimmed();
    return line;
}

QCoro::Task<ImportResult> ProductImportService::importFromCsv(QString path, std::function<void(double)> progress)
{
    CsvText::FileLines lines(path);
    ImportResult result;
    // The count includes the header, so fewer than two lines means no data; the result is then all
    // zeros and progress is never called.
    if (lines.count() < 2)
        co_return result;
    // Steps over the header without comparing its text: columns are taken by position, not by
    // name.
    lines.next();
    // Counts each problem but keeps only the first keptErrors: 60 problems give an errorCount of
    // 60 and 50 entries. The cap keeps memory small for a large bad file.
    const auto note = [&result](ImportError error) {
        if (result.errors.size() < size_t(keptErrors))
            result.errors.push_back(std::move(error));
        ++result.errorCount;
    };

    auto read = m_scope.appDatabase().run([](SqlConnection &c) {
        // The braces fill Lookups in the order its fields are declared. The first three have the
        // same type, so swapping two of them would still compile and mix up the ids.
        return Lookups{activeByName(c, CategoriesTable::sqlName()), activeByName(c, BrandsTable::sqlName()),
                       activeByName(c, UnitsTable::sqlName()), activeCodes(c)};
    });
    Lookups lookups = co_await read;

    ProductRepository &products = m_scope.service<ProductRepository>();
    CategoryRepository &categories = m_scope.service<CategoryRepository>();
    BrandRepository &brands = m_scope.service<BrandRepository>();
    UnitRepository &units = m_scope.service<UnitRepository>();

    const size_t total = size_t(lines.count()) - 1;
    // k counts data lines from 1 and row counts file lines, so k = 1 is row 2. With 4 data lines,
    // progress gets 0.25, 0.5, 0.75 and 1.
    for (size_t k = 1; k <= total; ++k) {
        // If no line comes back, the empty list fails the column test below and is noted like any
        // short row.
        const QStringList cells = lines.next().value_or(QStringList());
        const int row = int(k) + 1;
        // Each path that ends this pass of the loop has to call this, or progress would miss a
        // line and might not end at 1.
        const auto report = [&] {
            if (progress)
                progress(double(k) / double(total));
        };
        // Only too few cells are refused; a thirteenth cell is ignored.
        if (cells.size() < ProductCsv::columnCount) {
            note({row, QStringLiteral("-"),
                  QStringLiteral("Row has %1 columns, expected %2").arg(cells.size()).arg(ProductCsv::columnCount)});
            report();
            continue;
        }
        std::vector<ImportError> problems;
        const std::optional<Checked> line = checkLine(cells, row, problems);
        // One line can add several problems, so errorCount may be higher than the number of
        // refused lines.
        for (ImportError &problem : problems)
            note(std::move(problem));
        if (!line) {
            report();
            continue;
        }
        // A product the catalogue held before this import is not made again: a file imported
        // once more after an import that stopped part-way makes only what that one did not.
        if (!line->code.isEmpty() && lookups.codes.contains(line->code)) {
            note({row, headerOf(col::code), QStringLiteral("already_exists")});
            report();
            continue;
        }

        // This comes after all the checks, so a refused line leaves no new category, brand or unit
        // behind. It also stays outside the try below, so a failure here leaves the function.
        auto category = findOrMake(lookups.categories, line->category, [&categories](QString name) {
            return categories.create(name, std::nullopt, std::nullopt, 0);
        });
        const std::optional<QString> categoryId = co_await category;
        auto brand = findOrMake(lookups.brands, line->brand, [&brands](QString name) { return brands.create(name); });
        const std::optional<QString> brandId = co_await brand;
        auto unit = findOrMake(lookups.units, line->unit, [&units](QString name) { return units.create(name); });
        const std::optional<QString> unitId = co_await unit;

        NewProduct product;
        // Empty text becomes no value, so a product without a code is stored with null rather than
        // an empty code.
        product.code = line->code.isEmpty() ? std::nullopt : std::optional(line->code);
        product.name = line->name;
        product.nameAr = line->nameAr.isEmpty() ? std::nullopt : std::optional(line->nameAr);
        product.sellingPrice = line->sellingPrice;
        product.purchasePrice = line->purchasePrice;
        product.quantity = line->quantity;
        product.tax = line->tax;
        product.discount = line->discount;
        product.discountType = line->discountType;
        product.categoryId = categoryId;
        product.brandId = brandId;
        product.unitId = unitId;
        // Only the product's own creation is guarded. If it fails, the line is noted as a whole
        // and the next one is taken, while a category, brand or unit just made for it stays.
        try {
            auto created = products.create(product);
            co_await created;
            ++result.imported;
        } catch (...) {
            note({row, QStringLiteral("-"), currentError()});
        }
        report();
    }
    co_return result;
}
