/*
 * Fetches the inventory report and turns its rows and summary into typed data, with stock levels
 * as whole numbers. The path is built from an optional status, the shared fetch runs parse on a
 * pool thread, and parse reads each product with its variants before the summary counts. Lists or
 * elements of the wrong kind refuse the whole reply under the plain report path, without the
 * query.
 */
#include "features/reports/data/inventory_report_repository.h"

#include "core/api/http_request.h"
#include "core/sync/pull/pull_readers.h"
#include "core/utils/strict_members.h"
#include "features/reports/data/goods_report_reply.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

using json = nlohmann::ordered_json;

const QString inventoryPath = u"/report/inventory"_qs;

[[noreturn]] void refuseInventory(const std::string &what)
{
    GoodsReportReply::refuse(inventoryPath, what);
}

// Only a missing or null member gets the fallback; a present one goes to the strict reader, with
// refuseInventory as its way to fail. A quantity of 12.7 becomes 12.
qint64 whole(const json &row, const char *key, qint64 otherwise)
{
    if (!StrictMembers::present(row, key))
        return otherwise;
    return GoodsReportReply::cutToInteger(StrictMembers::number(row, key, refuseInventory));
}

// The pointers lead into the row, so the list must not outlive the reply body. A missing list is
// the same as an empty one.
std::vector<const json *> objectList(const json &row, const char *key)
{
    std::vector<const json *> list;
    const json *value = StrictMembers::present(row, key);
    if (!value)
        return list;
    if (!value->is_array())
        refuseInventory(std::string(key) + " is not a list");
    for (const json &element : *value) {
        if (!element.is_object())
            refuseInventory(std::string("an element of ") + key + " is not an object");
        list.push_back(&element);
    }
    return list;
}

InventoryItem itemOf(const json &row)
{
    InventoryItem item;
    item.name = GoodsReportReply::text(row, "name");
    item.code = GoodsReportReply::text(row, "code");
    item.quantity = whole(row, "quantity", 0);
    item.effectiveThreshold = whole(row, "effective_threshold", InventoryReportRepository::defaultThreshold);
    item.unit = GoodsReportReply::optionalText(row, "unit");
    item.hasVariants = PullReaders::flag(row, "has_variants");
    for (const json *variant : objectList(row, "variants")) {
        InventoryVariantItem v;
        v.name = GoodsReportReply::text(*variant, "name");
        v.quantity = whole(*variant, "quantity", 0);
        // A variant without its own threshold takes its product's, which must therefore be read
        // before this loop. If the product has 5, a variant that sends 2 keeps 2 and one that
        // sends none gets 5.
        v.effectiveThreshold = whole(*variant, "effective_threshold", item.effectiveThreshold);
        item.variants.push_back(std::move(v));
    }
    return item;
}

} // namespace

// The threshold itself still counts as low: with 5, a quantity of 5 is low and 6 is in stock. Zero
// and negative quantities are tested first, so they are out of stock whatever the threshold.
InventoryStatus inventoryStatusOf(qint64 quantity, qint64 threshold)
{
    if (quantity <= 0)
        return InventoryStatus::outOfStock;
    return quantity <= threshold ? InventoryStatus::lowStock : InventoryStatus::inStock;
}

QString InventoryReportRepository::pathFor(const QString &status)
{
    if (status.isEmpty())
        return inventoryPath;
    QUrlQuery query;
    // The query class encodes the status, so a space or an ampersand in it cannot break up the
    // query.
    query.addQueryItem(u"status"_qs, status);
    return inventoryPath + u'?' + query.toString(QUrl::FullyEncoded);
}

InventoryReportData InventoryReportRepository::parse(const json &body)
{
    const GoodsReportReply::Rows rows = GoodsReportReply::read(body, inventoryPath);
    InventoryReportData data;
    data.items.reserve(rows.rows.size());
    for (const json *row : rows.rows)
        data.items.push_back(itemOf(*row));
    const json &summary = *rows.summary;
    // Only the product total can be taken from the rows; the three status counts fall back to 0
    // and are not worked out from the items.
    data.totalProducts = whole(summary, "total_products", qint64(data.items.size()));
    data.inStock = whole(summary, "in_stock", 0);
    data.lowStock = whole(summary, "low_stock", 0);
    data.outOfStock = whole(summary, "out_of_stock", 0);
    return data;
}

// The status is taken by value because a coroutine can outlive the caller's argument.
QCoro::Task<InventoryReportData> InventoryReportRepository::getInventoryReport(QString status)
{
    auto fetched = GoodsReportReply::fetchParsed<InventoryReportData>(m_scope, HttpRequest::get(pathFor(status)), &InventoryReportRepository::parse);
    co_return co_await fetched;
}
