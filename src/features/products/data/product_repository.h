#pragma once

#include "categories_table.h"
#include "core/db/date_time.h"
#include "core/db/sql_value.h"
#include "products_table.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppScope;
class QueryWatch;

// The values of a new product; what is not given takes these defaults.
struct NewProduct
{
    QString name;
    std::optional<QString> nameAr;
    std::optional<QString> code;
    double sellingPrice = 0;
    double purchasePrice = 0;
    double quantity = 0;
    double tax = 0;
    double discount = 0;
    QString discountType = QStringLiteral("flat");
    std::optional<QString> categoryId;
    std::optional<QString> brandId;
    std::optional<QString> unitId;
    qint64 reorderLevel = 0;
    std::optional<DateTime> expiryDate;
    std::optional<qint64> expiryAlertDays;
    bool multiUnitEnabled = false;
};

// An edit of a product: the four figures always, every other value only when given. A text
// given empty (the name in Arabic, the code) is one the user cleared.
struct ProductChanges
{
    double purchasePrice = 0;
    double quantity = 0;
    double sellingPrice = 0;
    double tax = 0;
    std::optional<QString> name;
    std::optional<QString> nameAr;
    std::optional<QString> code;
    std::optional<double> discount;
    std::optional<QString> discountType;
    std::optional<QString> categoryId;
    std::optional<QString> brandId;
    std::optional<QString> unitId;
    std::optional<qint64> reorderLevel;
    std::optional<DateTime> expiryDate;
    std::optional<qint64> expiryAlertDays;
    std::optional<bool> multiUnitEnabled;
    // With no expiryDate, clears the stored one.
    bool clearExpiryDate = false;
    // With no expiryAlertDays, clears the stored one.
    bool clearExpiryAlertDays = false;

    // Puts the changes on a row (a Product, or the companion an update writes) as the update
    // stores them: the four figures always, every other value only when given. Leaves `synced`
    // and `updated_at` to the caller.
    template <class Row> void applyTo(Row &row) const
    {
        row.sellingPrice = sellingPrice;
        row.purchasePrice = purchasePrice;
        row.quantity = quantity;
        row.tax = tax;
        if (name)
            row.name = *name;
        if (nameAr)
            row.nameAr = clearedAsNone(*nameAr);
        if (code)
            row.code = clearedAsNone(*code);
        if (discount)
            row.discount = *discount;
        if (discountType)
            row.discountType = *discountType;
        if (categoryId)
            row.categoryId = categoryId;
        if (brandId)
            row.brandId = brandId;
        if (unitId)
            row.unitId = unitId;
        if (reorderLevel)
            row.reorderLevel = *reorderLevel;
        if (expiryDate)
            row.expiryDate = expiryDate;
        else if (clearExpiryDate)
            row.expiryDate = std::optional<DateTime>();
        if (expiryAlertDays)
            row.expiryAlertDays = expiryAlertDays;
        else if (clearExpiryAlertDays)
            row.expiryAlertDays = std::optional<qint64>();
        if (multiUnitEnabled)
            row.multiUnitEnabled = *multiUnitEnabled;
    }

private:
    static std::optional<QString> clearedAsNone(const QString &text)
    {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
};

// One page of the product list.
struct ProductPageQuery
{
    int offset = 0;
    std::optional<QString> search;
    std::optional<QString> categoryId;
    // Wins over categoryId when not empty.
    std::optional<QStringList> categoryIds;
    // A name of ProductSort: "nameAsc", "priceAsc", "priceDesc" or "newest".
    QString sort = QStringLiteral("nameAsc");
};

// The local writes of products, each with its queued change, and the product queries.
class ProductRepository
{
public:
    static constexpr int pageSize = 20;

    explicit ProductRepository(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<QString> create(NewProduct product);
    // Throws RecordNotFound, writing and queueing nothing, when the id has no row.
    QCoro::Task<void> update(QString id, ProductChanges changes);
    // A soft delete: the row stays, inactive. Throws RecordNotFound like update.
    QCoro::Task<void> remove(QString id);

    QCoro::Task<std::vector<Product>> getPage(ProductPageQuery query);
    // Active or not.
    QCoro::Task<std::optional<Product>> getById(QString id);

    using Rows = std::function<void(const std::vector<Product> &)>;
    using Failure = std::function<void(const QString &)>;
    // The active products by name; with a search, those whose name, code or Arabic name, or one
    // of whose active variants' name, code, barcode or Arabic name, holds it.
    std::unique_ptr<QueryWatch> watchAll(std::optional<QString> search, Rows onRows, Failure onError = {});
    std::unique_ptr<QueryWatch> watchByCategory(QString categoryId, Rows onRows, Failure onError = {});
    // The active categories by name.
    std::unique_ptr<QueryWatch> watchCategories(std::function<void(const std::vector<Category> &)> onRows,
                                                Failure onError = {});

    // The SQL of a page and its bound values, and of watchAll's search (seven bound patterns of
    // the lower-cased text): what the queries run, for anyone measuring them against bare SQL.
    static std::pair<QString, SqlArgs> pageStatement(const ProductPageQuery &query);
    static QString watchAllSearchSql();
    // The ORDER BY of a ProductSort name; an unknown name orders by name.
    static QString orderFor(const QString &sort);

private:
    AppScope &m_scope;
};
