#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class AppScope;

// Where a quantity stands against its threshold: at or below 0 out, up to the threshold (itself
// included) low, above it in stock.
enum class InventoryStatus { inStock, lowStock, outOfStock };
InventoryStatus inventoryStatusOf(qint64 quantity, qint64 threshold);

struct InventoryVariantItem
{
    QString name;
    qint64 quantity = 0;
    qint64 effectiveThreshold = 0;
};

struct InventoryItem
{
    QString name;
    QString code;
    qint64 quantity = 0;
    qint64 effectiveThreshold = 0;
    std::optional<QString> unit;
    bool hasVariants = false;
    std::vector<InventoryVariantItem> variants;
};

// The server's stock report: its items in the server's order and its own counts per status.
struct InventoryReportData
{
    std::vector<InventoryItem> items;
    qint64 totalProducts = 0;
    qint64 inStock = 0;
    qint64 lowStock = 0;
    qint64 outOfStock = 0;
};

// The stock levels as the tenant's server reports them (GET "/report/inventory"). Holds only the
// scope: the tenant client is read at each request, so the next sign-in never reaches the old one.
class InventoryReportRepository
{
public:
    explicit InventoryReportRepository(AppScope &scope) : m_scope(scope) {}

    // status: "ok", "low" or "out" narrows the report; empty asks for every product.
    QCoro::Task<InventoryReportData> getInventoryReport(QString status);

    // The request's path and query for a status.
    static QString pathFor(const QString &status);
    // A reply as the report reads it: quantities and thresholds cut toward zero, a missing
    // threshold 10 (a variant's its product's). Throws GoodsReportError on a wrong shape.
    static InventoryReportData parse(const nlohmann::ordered_json &body);

    static constexpr qint64 defaultThreshold = 10;

private:
    AppScope &m_scope;
};
