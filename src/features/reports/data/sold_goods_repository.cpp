#include "features/reports/data/sold_goods_repository.h"

#include "core/api/endpoints.h"
#include "core/api/http_request.h"
#include "core/utils/strict_members.h"
#include "features/reports/data/goods_report_reply.h"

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

SoldGoodsItem soldItemOf(const json &row)
{
    SoldGoodsItem item;
    item.id = GoodsReportReply::text(row, "id");
    item.productId = GoodsReportReply::text(row, "product_id");
    item.productName = GoodsReportReply::text(row, "product_name");
    item.customerName = GoodsReportReply::optionalText(row, "customer_name");
    item.source = GoodsReportReply::optionalText(row, "source");
    item.quantity = soldNumber(row, "quantity");
    item.price = soldNumber(row, "price");
    item.date = GoodsReportReply::text(row, "date");
    item.orderNumber = GoodsReportReply::text(row, "order_number");
    item.orderId = GoodsReportReply::text(row, "order_id");
    item.orderStatus = GoodsReportReply::text(row, "order_status", u"completed"_qs);
    return item;
}

} // namespace

bool SoldGoodsItem::canEdit() const
{
    return GoodsReportReply::linePath(SoldGoodsRepository::reportPath, id).has_value();
}

QString SoldGoodsRepository::pathFor(const std::optional<DateTime> &from, const std::optional<DateTime> &to)
{
    return Endpoints::withDays(reportPath, from, to);
}

SoldGoodsData SoldGoodsRepository::parse(const json &body)
{
    const GoodsReportReply::Rows rows = GoodsReportReply::read(body, reportPath);
    SoldGoodsData data;
    data.items.reserve(rows.rows.size());
    for (const json *row : rows.rows)
        data.items.push_back(soldItemOf(*row));
    const json &summary = *rows.summary;
    data.totalItems = StrictMembers::present(summary, "total_items")
                          ? GoodsReportReply::cutToInteger(soldNumber(summary, "total_items"))
                          : qint64(data.items.size());
    data.totalQty = soldNumber(summary, "total_qty");
    data.totalRevenue = soldNumber(summary, "total_revenue");
    return data;
}

QCoro::Task<SoldGoodsData> SoldGoodsRepository::getSoldGoods(std::optional<DateTime> from, std::optional<DateTime> to)
{
    auto fetched = GoodsReportReply::fetchParsed<SoldGoodsData>(m_scope, HttpRequest::get(pathFor(from, to)), &SoldGoodsRepository::parse);
    co_return co_await fetched;
}

QCoro::Task<void> SoldGoodsRepository::editLine(QString id, double quantity)
{
    const std::optional<QString> path = GoodsReportReply::linePath(reportPath, id);
    if (!path)
        throw std::invalid_argument("This line cannot be edited: the server did not give it a plain id");
    auto sent = GoodsReportReply::change(m_scope, HttpRequest::patch(*path, json{{"quantity", quantity}}));
    co_await sent;
}
