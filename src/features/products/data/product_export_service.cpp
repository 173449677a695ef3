/*
 * Turns the active products into CSV bytes within one database call and saves them to a file once
 * that call is done. Products carry only ids for category, brand and unit, so the names are read
 * into maps first and joined in per row. The template needs no database and saves the header line
 * alone. Both make the data folder before they save.
 */
#include "features/products/data/product_export_service.h"

#include "brands_table.h"
#include "categories_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/number_text.h"
#include "features/products/data/product_csv.h"
#include "products_table.h"
#include "units_table.h"

#include <QDateTime>
#include <QDir>
#include <QHash>

#include <memory>

namespace {

QString dataFolder(AppScope &scope)
{
    const QString dir = scope.dataDir();
    // mkpath also makes missing parents and succeeds when the folder already exists, so this can
    // run before each save.
    if (!QDir().mkpath(dir))
        throw std::runtime_error(QStringLiteral("The folder %1 could not be made.").arg(dir).toStdString());
    return dir;
}

QHash<QString, QString> activeNames(SqlConnection &c, const QString &table)
{
    QHash<QString, QString> names;
    // A table name cannot be bound as a value, so it is joined into the text; the callers pass
    // only the tables' own sqlName().
    c.forEachRow(QStringLiteral("SELECT id, name FROM ") + table + QStringLiteral(" WHERE active = 1"), {},
                 [&](const SqlRow &r) { names.insert(r.text(u"id"), r.text(u"name")); });
    return names;
}

QString nameOf(const QHash<QString, QString> &names, const std::optional<QString> &id)
{
    // An id missing from the map, such as that of an inactive category, gives an empty cell just
    // as no id does.
    return id ? names.value(*id) : QString();
}

struct Written
{
    QByteArray bytes;
    int count = 0;
};

} // namespace

ProductExportService::ProductExportService(AppScope &scope)
    : m_scope(scope), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

QCoro::Task<ExportResult> ProductExportService::exportToCsv()
{
    auto built = m_scope.appDatabase().run([](SqlConnection &c) {
        const std::vector<Product> products =
            c.select<ProductsTable>(QStringLiteral("active = 1"), {}, QStringLiteral("name ASC, id ASC"));
        if (products.empty())
            throw NoProducts();
        const auto categories = activeNames(c, CategoriesTable::sqlName());
        const auto brands = activeNames(c, BrandsTable::sqlName());
        const auto units = activeNames(c, UnitsTable::sqlName());
        std::vector<QStringList> lines;
        lines.reserve(products.size() + 1);
        lines.push_back(ProductCsv::header());
        for (const Product &p : products) {
            // Cells are matched to ProductCsv::header() by position alone, so a column moved in
            // one list must move in the other.
            lines.push_back({p.code.value_or(QString()), p.name, p.nameAr.value_or(QString()),
                             NumberText::write(p.sellingPrice), NumberText::write(p.purchasePrice),
                             NumberText::write(p.quantity), NumberText::write(p.tax), NumberText::write(p.discount),
                             p.discountType, nameOf(categories, p.categoryId), nameOf(brands, p.brandId),
                             nameOf(units, p.unitId)});
        }
        // The count leaves out the header: 3 products give 4 lines and a count of 3.
        return Written{ProductCsv::write(lines), int(products.size())};
    });
    const Written written = co_await built;
    const QString path =
        dataFolder(m_scope) + QStringLiteral("/products_export_") + QString::number(m_clock()) + QStringLiteral(".csv");
    CsvText::saveFile(path, written.bytes);
    co_return ExportResult{path, written.count};
}

QCoro::Task<QString> ProductExportService::generateTemplate()
{
    const QString path = dataFolder(m_scope) + QLatin1Char('/') + QString::fromLatin1(templateFileName);
    CsvText::saveFile(path, ProductCsv::write({ProductCsv::header()}));
    co_return path;
}
