#pragma once

#include "features/reports/data/goods_report_repository.h"

#include <QString>

#include <optional>
#include <vector>

// One sold line: a product on a sales order, as the server reports it.
struct SoldGoodsItem : GoodsReportItem
{
    std::optional<QString> customerName;
    std::optional<QString> source;
    double price = 0;
    QString orderNumber;
    QString orderId;
    QString orderStatus = u"completed"_qs;

    // Only a pending order's line may be edited.
    bool isPending() const { return orderStatus == u"pending"; }
};

// The sold lines of a period and the server's own totals (never added up here).
struct SoldGoodsData
{
    std::vector<SoldGoodsItem> items;
    qint64 totalItems = 0;
    double totalQty = 0;
    double totalRevenue = 0;
};

// The sold goods report of the tenant's server and the edit of a line's quantity. Numbers must be
// JSON numbers: a text of digits fails the whole reply (parse), as a wrong shape does
// (GoodsReportError).
class SoldGoodsRepository : public GoodsReportRepository<SoldGoodsRepository, SoldGoodsData>
{
public:
    using GoodsReportRepository::GoodsReportRepository;

    QCoro::Task<SoldGoodsData> getSoldGoods(std::optional<DateTime> from, std::optional<DateTime> to)
    {
        return fetch(from, to);
    }
    // PATCH "/report/sold-goods/<id>/line" {"quantity": q}.
    QCoro::Task<void> editLine(QString id, double quantity)
    {
        return sendLineEdit(std::move(id), nlohmann::ordered_json{{"quantity", quantity}});
    }

    static inline const QString reportPath = u"/report/sold-goods"_qs;

private:
    friend GoodsReportRepository;
    static SoldGoodsItem itemOf(const nlohmann::ordered_json &row);
    static void readTotals(const nlohmann::ordered_json &summary, SoldGoodsData &data);
};
