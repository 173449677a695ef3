#include "features/products/data/product_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"

#include <QUuid>

#include <stdexcept>

// A first form for the screens to build on: rows only, nothing queued yet.

QCoro::Task<QString> ProductRepository::create(NewProduct product)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ProductsCompanion row = ProductsCompanion::insert(id, product.name, product.sellingPrice);
    row.nameAr = product.nameAr;
    row.code = product.code;
    row.purchasePrice = product.purchasePrice;
    row.quantity = product.quantity;
    row.tax = product.tax;
    row.discount = product.discount;
    row.discountType = product.discountType;
    row.categoryId = product.categoryId;
    row.brandId = product.brandId;
    row.unitId = product.unitId;
    row.reorderLevel = product.reorderLevel;
    row.expiryDate = product.expiryDate;
    row.expiryAlertDays = product.expiryAlertDays;
    row.multiUnitEnabled = product.multiUnitEnabled;
    auto inserted = m_scope.appDatabase().insert(row);
    co_await inserted;
    co_return id;
}

QCoro::Task<void> ProductRepository::update(QString id, ProductChanges changes)
{
    ProductsCompanion row;
    row.purchasePrice = changes.purchasePrice;
    row.quantity = changes.quantity;
    row.sellingPrice = changes.sellingPrice;
    row.tax = changes.tax;
    if (changes.name)
        row.name = *changes.name;
    auto updated = m_scope.appDatabase().update(row, QStringLiteral("id = ?"), {id});
    co_await updated;
}

QCoro::Task<void> ProductRepository::remove(QString)
{
    throw std::logic_error("ProductRepository::remove is not built yet");
    co_return;
}

QCoro::Task<std::vector<Product>> ProductRepository::getPage(ProductPageQuery query)
{
    auto rows = m_scope.appDatabase().run([query](SqlConnection &c) {
        return c.select<ProductsTable>(QStringLiteral("active = 1 ORDER BY name LIMIT 20 OFFSET ?"),
                                       {qint64(query.offset)});
    });
    co_return co_await rows;
}

QCoro::Task<std::optional<Product>> ProductRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<ProductsTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

std::unique_ptr<QueryWatch> ProductRepository::watchAll(std::optional<QString>, Rows onRows, Failure onError)
{
    return m_scope.appDatabase().watch<std::vector<Product>>(
        {ProductsTable::sqlName()},
        [](SqlConnection &c) {
            return c.select<ProductsTable>(QStringLiteral("active = 1"), {}, QStringLiteral("name"));
        },
        std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> ProductRepository::watchByCategory(QString categoryId, Rows onRows, Failure onError)
{
    return m_scope.appDatabase().watch<std::vector<Product>>(
        {ProductsTable::sqlName()},
        [categoryId](SqlConnection &c) {
            return c.select<ProductsTable>(QStringLiteral("active = 1 AND category_id = ?"), {categoryId},
                                           QStringLiteral("name"));
        },
        std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch>
ProductRepository::watchCategories(std::function<void(const std::vector<Category> &)> onRows, Failure onError)
{
    return m_scope.appDatabase().watch<std::vector<Category>>(
        {CategoriesTable::sqlName()},
        [](SqlConnection &c) {
            return c.select<CategoriesTable>(QStringLiteral("active = 1"), {}, QStringLiteral("name"));
        },
        std::move(onRows), std::move(onError));
}
