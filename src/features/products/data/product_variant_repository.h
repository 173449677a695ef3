#pragma once

#include "product_variants_table.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// The values of a variant, new or edited. Of the Arabic name, code and barcode, the empty text is
// one the user emptied: a new variant has none, an update clears it. None is one not given: an
// update keeps what the variant holds.
struct VariantFields
{
    QString name;
    std::optional<QString> nameAr;
    std::optional<QString> code;
    std::optional<QString> barcode;
    double sellingPrice = 0;
    double purchasePrice = 0;
    double quantity = 0;
    double tax = 0;
    double discount = 0;
    qint64 reorderLevel = 0;
};

// The variants of products, written locally with their queued changes.
class ProductVariantRepository
{
public:
    explicit ProductVariantRepository(AppScope &scope) : m_scope(scope) {}

    // Marks the product as having variants in the same transaction; returns the variant as
    // stored. Throws RecordNotFound, writing and queueing nothing, when the product has no row.
    QCoro::Task<ProductVariant> create(QString productId, VariantFields fields);
    // Throws RecordNotFound, writing and queueing nothing, when the id has no row.
    QCoro::Task<void> update(QString id, VariantFields fields);
    // Active or not.
    QCoro::Task<std::optional<ProductVariant>> getById(QString id);

    // The product's active variants in their sort order.
    std::unique_ptr<QueryWatch> watchByProduct(QString productId,
                                               std::function<void(const std::vector<ProductVariant> &)> onRows,
                                               std::function<void(const QString &)> onError = {});
    QCoro::Task<std::vector<ProductVariant>> getByProduct(QString productId);

private:
    AppScope &m_scope;
};
