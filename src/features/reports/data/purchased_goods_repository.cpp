#include "features/reports/data/purchased_goods_repository.h"

#include "core/api/endpoints.h"
#include "core/api/http_request.h"
#include "core/sync/pull/pull_readers.h"
#include "features/reports/data/goods_report_reply.h"

namespace {

using json = nlohmann::ordered_json;

double lenientReal(const json &object, const char *key)
{
    return PullReaders::real(object, key).value_or(0.0);
}

PurchasedGoodsItem purchasedItemOf(const json &row)
{
    PurchasedGoodsItem item;
    item.id = GoodsReportReply::text(row, "id");
    item.productId = GoodsReportReply::text(row, "product_id");
    item.productName = GoodsReportReply::text(row, "product_name");
    item.supplierName = GoodsReportReply::optionalText(row, "supplier_name");
    item.quantity = lenientReal(row, "quantity");
    item.unitPrice = lenientReal(row, "unit_price");
    item.date = GoodsReportReply::text(row, "date");
    item.invoiceNumber = GoodsReportReply::text(row, "invoice_number");
    item.invoiceId = GoodsReportReply::text(row, "invoice_id");
    item.invoiceStatus = GoodsReportReply::text(row, "invoice_status", u"approved"_qs);
    return item;
}

} // namespace

bool PurchasedGoodsItem::canEdit() const
{
    return GoodsReportReply::linePath(PurchasedGoodsRepository::reportPath, id).has_value();
}

QString PurchasedGoodsRepository::pathFor(const std::optional<DateTime> &from, const std::optional<DateTime> &to)
{
    return Endpoints::withDays(reportPath, from, to);
}

PurchasedGoodsData PurchasedGoodsRepository::parse(const json &body)
{
    const GoodsReportReply::Rows rows = GoodsReportReply::read(body, reportPath);
    PurchasedGoodsData data;
    data.items.reserve(rows.rows.size());
    for (const json *row : rows.rows)
        data.items.push_back(purchasedItemOf(*row));
    const json &summary = *rows.summary;
    data.totalItems = PullReaders::total(summary, "total_items").value_or(qint64(data.items.size()));
    data.totalQty = lenientReal(summary, "total_qty");
    data.totalValue = lenientReal(summary, "total_value");
    return data;
}

QCoro::Task<PurchasedGoodsData> PurchasedGoodsRepository::getPurchasedGoods(std::optional<DateTime> from,
                                                                            std::optional<DateTime> to)
{
    auto fetched = GoodsReportReply::fetchParsed<PurchasedGoodsData>(m_scope, HttpRequest::get(pathFor(from, to)), &PurchasedGoodsRepository::parse);
    co_return co_await fetched;
}

QCoro::Task<void> PurchasedGoodsRepository::editLine(QString id, double quantity, double unitPrice)
{
    const std::optional<QString> path = GoodsReportReply::linePath(reportPath, id);
    if (!path)
        throw std::invalid_argument("This line cannot be edited: the server did not give it a plain id");
    auto sent = GoodsReportReply::change(
        m_scope, HttpRequest::patch(*path, json{{"quantity", quantity}, {"unit_price", unitPrice}}));
    co_await sent;
}
