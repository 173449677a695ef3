/*
 * Turns the rows and the summary of a purchased goods reply into typed lines and totals, as the
 * static hooks that the base repository reaches through friendship.
 */
#include "features/reports/data/purchased_goods_repository.h"

#include "core/sync/pull/pull_readers.h"

namespace {

using json = nlohmann::ordered_json;

double lenientReal(const json &object, const char *key)
{
    return PullReaders::real(object, key).value_or(0.0);
}

} // namespace

PurchasedGoodsItem PurchasedGoodsRepository::itemOf(const json &row)
{
    PurchasedGoodsItem item;
    // The inherited fields are read with the same lenient reader as the unit price.
    item.readFrom(row, &lenientReal);
    item.supplierName = GoodsReportReply::optionalText(row, "supplier_name");
    item.unitPrice = lenientReal(row, "unit_price");
    item.invoiceNumber = GoodsReportReply::text(row, "invoice_number");
    item.invoiceId = GoodsReportReply::text(row, "invoice_id");
    // The fallback makes a line without a status count as not a draft.
    item.invoiceStatus = GoodsReportReply::text(row, "invoice_status", u"approved"_qs);
    return item;
}

void PurchasedGoodsRepository::readTotals(const json &summary, PurchasedGoodsData &data)
{
    // The fallback counts data.items, so the items must be filled before this runs.
    data.totalItems = PullReaders::total(summary, "total_items").value_or(qint64(data.items.size()));
    data.totalQty = lenientReal(summary, "total_qty");
    data.totalValue = lenientReal(summary, "total_value");
}
