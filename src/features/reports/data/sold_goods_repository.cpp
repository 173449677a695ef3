/*
 * Turns the JSON of a sold goods reply into item rows and report totals. Figures here are read
 * through soldNumber, which hands StrictMembers a refusal callback carrying this report's path, so
 * a bad member is refused under the right report.
 */
#include "features/reports/data/sold_goods_repository.h"

#include "core/utils/strict_members.h"

namespace {

using json = nlohmann::ordered_json;

[[noreturn]] void refuseSoldGoods(const std::string &what)
{
    GoodsReportReply::refuse(SoldGoodsRepository::reportPath, what);
}

double soldNumber(const json &object, const char *key)
{
    return StrictMembers::number(object, key, refuseSoldGoods);
}

} // namespace

SoldGoodsItem SoldGoodsRepository::itemOf(const json &row)
{
    SoldGoodsItem item;
    item.readFrom(row, &soldNumber);
    item.customerName = GoodsReportReply::optionalText(row, "customer_name");
    item.source = GoodsReportReply::optionalText(row, "source");
    item.price = soldNumber(row, "price");
    item.orderNumber = GoodsReportReply::text(row, "order_number");
    item.orderId = GoodsReportReply::text(row, "order_id");
    item.orderStatus = GoodsReportReply::text(row, "order_status", u"completed"_qs);
    return item;
}

void SoldGoodsRepository::readTotals(const json &summary, SoldGoodsData &data)
{
    // Without total_items the count falls back to the rows held, so data.items must be filled
    // before this call: three rows and no member give 3. The quantity and revenue have no such
    // fallback.
    data.totalItems = StrictMembers::present(summary, "total_items")
                          ? GoodsReportReply::cutToInteger(soldNumber(summary, "total_items"))
                          : qint64(data.items.size());
    data.totalQty = soldNumber(summary, "total_qty");
    data.totalRevenue = soldNumber(summary, "total_revenue");
}
