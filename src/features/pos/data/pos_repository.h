#pragma once

#include "categories_table.h"
#include "core/scanner/scanner_service.h"
#include "product_variants_table.h"
#include "products_table.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// The till's read-only view of the local catalogue: the live lists the cashier browses, the
// variants of one product and the lookup of a scanned or typed code. It keeps no cache and
// writes nothing. Every list holds active rows only, by name in the database's own byte order.
class PosRepository : public ProductCodeLookup
{
public:
    explicit PosRepository(AppScope &scope) : m_scope(scope) {}

    using Categories = std::function<void(const std::vector<Category> &)>;
    using Products = std::function<void(const std::vector<Product> &)>;
    using Failure = std::function<void(const QString &)>;

    std::unique_ptr<QueryWatch> watchAllCategories(Categories onRows, Failure onError = {});
    std::unique_ptr<QueryWatch> watchProducts(Products onRows, Failure onError = {});
    std::unique_ptr<QueryWatch> watchProductsByCategory(QString categoryId, Products onRows, Failure onError = {});
    // An empty list means every active product.
    std::unique_ptr<QueryWatch> watchProductsByCategories(QStringList categoryIds, Products onRows,
                                                          Failure onError = {});
    // Products whose name, code or Arabic name holds the text. The text goes into the LIKE
    // pattern as typed, so "%" and "_" in it are wildcards, and ASCII letters match in either case.
    std::unique_ptr<QueryWatch> searchProducts(QString text, Products onRows, Failure onError = {});

    // A product by its own code (active or not), else the parent of the active variant whose code
    // or barcode it is; none when neither is found or the variant's product is gone.
    QCoro::Task<std::optional<Product>> findByCode(QString code) override;
    // Active variants by sort order.
    QCoro::Task<std::vector<ProductVariant>> getVariantsByProduct(QString productId);

    // The search's condition and its one bound pattern, as searchProducts runs them.
    static QString searchCondition();
    static QString searchPattern(const QString &text);

private:
    AppScope &m_scope;
};
