#include "features/products/data/product_variant_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"

#include <QUuid>

#include <stdexcept>

// A first form for the screens to build on: rows only, nothing queued yet.

QCoro::Task<ProductVariant> ProductVariantRepository::create(QString productId, VariantFields fields)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ProductVariantsCompanion row;
    row.id = id;
    row.productId = productId;
    row.name = fields.name;
    row.nameAr = fields.nameAr;
    row.code = fields.code;
    row.barcode = fields.barcode;
    row.sellingPrice = fields.sellingPrice;
    row.purchasePrice = fields.purchasePrice;
    row.quantity = fields.quantity;
    row.tax = fields.tax;
    row.discount = fields.discount;
    row.reorderLevel = fields.reorderLevel;
    auto inserted = m_scope.appDatabase().run([row, id](SqlConnection &c) {
        c.insert(row);
        return *c.selectSingle<ProductVariantsTable>(QStringLiteral("id = ?"), {id});
    });
    co_return co_await inserted;
}

QCoro::Task<void> ProductVariantRepository::update(QString, VariantFields)
{
    throw std::logic_error("ProductVariantRepository::update is not built yet");
    co_return;
}

QCoro::Task<std::optional<ProductVariant>> ProductVariantRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<ProductVariantsTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

std::unique_ptr<QueryWatch>
ProductVariantRepository::watchByProduct(QString productId,
                                         std::function<void(const std::vector<ProductVariant> &)> onRows,
                                         std::function<void(const QString &)> onError)
{
    return m_scope.appDatabase().watch<std::vector<ProductVariant>>(
        {ProductVariantsTable::sqlName()},
        [productId](SqlConnection &c) {
            return c.select<ProductVariantsTable>(QStringLiteral("product_id = ? AND active = 1"), {productId},
                                                  QStringLiteral("sort_order"));
        },
        std::move(onRows), std::move(onError));
}

QCoro::Task<std::vector<ProductVariant>> ProductVariantRepository::getByProduct(QString productId)
{
    auto rows = m_scope.appDatabase().run([productId](SqlConnection &c) {
        return c.select<ProductVariantsTable>(QStringLiteral("product_id = ? AND active = 1"), {productId},
                                              QStringLiteral("sort_order"));
    });
    co_return co_await rows;
}
