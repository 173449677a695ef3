#include "features/reports/data/goods_report_repository.h"

bool GoodsReportItem::canEdit() const
{
    // The report's own path plays no part in whether the id may stand in one.
    return GoodsReportReply::linePath(QString(), id).has_value();
}

void GoodsReportItem::readFrom(const nlohmann::ordered_json &row, Number number)
{
    id = GoodsReportReply::text(row, "id");
    productId = GoodsReportReply::text(row, "product_id");
    productName = GoodsReportReply::text(row, "product_name");
    quantity = number(row, "quantity");
    date = GoodsReportReply::text(row, "date");
}
