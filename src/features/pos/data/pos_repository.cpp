/*
 * Feeds the point-of-sale screens from the local database: live lists of active categories and
 * products, plus one-off lookups by code and by parent product. The live lists hand back a
 * QueryWatch, and the product ones all go through a shared helper that differs only in its WHERE
 * clause and bound values. The lookups are coroutines that run a job on the database and await its
 * result.
 */
#include "features/pos/data/pos_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/json_text.h"

#include <nlohmann/json.hpp>

namespace {
const QString byName = QStringLiteral("name");

// The reader captures the condition and its values by copy, because it has to outlive this call.
// The watch is tied to the products table alone, so a condition that reads another table would
// need that table named here too.
std::unique_ptr<QueryWatch> watchProductsWhere(AppScope &scope, QString where, SqlArgs args,
                                               PosRepository::Products onRows, PosRepository::Failure onError)
{
    return scope.appDatabase().watch<std::vector<Product>>(
        {ProductsTable::sqlName()},
        [where, args](SqlConnection &c) { return c.select<ProductsTable>(where, args, byName); }, std::move(onRows),
        std::move(onError));
}
} // namespace

std::unique_ptr<QueryWatch> PosRepository::watchAllCategories(Categories onRows, Failure onError)
{
    return m_scope.appDatabase().watch<std::vector<Category>>(
        {CategoriesTable::sqlName()},
        [](SqlConnection &c) { return c.select<CategoriesTable>(QStringLiteral("active = 1"), {}, byName); },
        std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> PosRepository::watchProducts(Products onRows, Failure onError)
{
    return watchProductsWhere(m_scope, QStringLiteral("active = 1"), {}, std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> PosRepository::watchProductsByCategory(QString categoryId, Products onRows, Failure onError)
{
    return watchProductsWhere(m_scope, QStringLiteral("active = 1 AND category_id = ?"), {categoryId},
                              std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> PosRepository::watchProductsByCategories(QStringList categoryIds, Products onRows,
                                                                     Failure onError)
{
    // An empty list means no category filter. Passed on as an empty array, IN would match no row
    // and the list would come up blank.
    if (categoryIds.isEmpty())
        return watchProducts(std::move(onRows), std::move(onError));
    // One bound JSON array instead of one placeholder per id: a category tree as large as the
    // server cares to send never runs into the statement's limit on bound values.
    return watchProductsWhere(m_scope, QStringLiteral("active = 1 AND category_id IN (SELECT value FROM json_each(?))"),
                              {jsonTextArray(categoryIds)}, std::move(onRows), std::move(onError));
}

QString PosRepository::searchCondition()
{
    // The numbered ?1 lets one bound pattern serve all three columns, so callers bind a single
    // value. The parentheses keep active = 1 applying to every alternative, since AND binds
    // tighter than OR.
    return QStringLiteral("active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE ?1)");
}

// Wraps the text so LIKE finds it anywhere in a column: "tea" becomes "%tea%" and matches "Green
// tea bags".
QString PosRepository::searchPattern(const QString &text)
{
    return QStringLiteral("%") + text + QStringLiteral("%");
}

std::unique_ptr<QueryWatch> PosRepository::searchProducts(QString text, Products onRows, Failure onError)
{
    return watchProductsWhere(m_scope, searchCondition(), {searchPattern(text)}, std::move(onRows), std::move(onError));
}

QCoro::Task<std::optional<Product>> PosRepository::findByCode(QString code)
{
    // The three steps run as one job: each still waits for the one before it, and a scan costs
    // one trip to the worker instead of three.
    auto found = m_scope.appDatabase().run([code](SqlConnection &c) -> std::optional<Product> {
        // A product's own code wins over a variant's, so the variants are searched only when this
        // finds nothing.
        std::vector<Product> own = c.select<ProductsTable>(QStringLiteral("code = ?"), {code}, {}, 1);
        if (!own.empty())
            return std::move(own.front());
        const std::vector<ProductVariant> variant =
            c.select<ProductVariantsTable>(QStringLiteral("active = 1 AND (code = ?1 OR barcode = ?1)"), {code}, {}, 1);
        if (variant.empty())
            return std::nullopt;
        // A variant match yields its parent product, not the variant; the caller isn't told which
        // variant was scanned.
        std::vector<Product> parent =
            c.select<ProductsTable>(QStringLiteral("id = ?"), {variant.front().productId}, {}, 1);
        // A variant whose product row is absent locally counts as not found.
        if (parent.empty())
            return std::nullopt;
        return std::move(parent.front());
    });
    co_return co_await found;
}

QCoro::Task<std::vector<ProductVariant>> PosRepository::getVariantsByProduct(QString productId)
{
    auto rows = m_scope.appDatabase().run([productId](SqlConnection &c) {
        return c.select<ProductVariantsTable>(QStringLiteral("product_id = ? AND active = 1"), {productId},
                                              QStringLiteral("sort_order"));
    });
    co_return co_await rows;
}
