#pragma once

#include "features/reports/data/goods_report_repository.h"

#include <QString>

#include <optional>
#include <vector>

// One purchased line: a product on a purchase invoice, as the server reports it.
struct PurchasedGoodsItem : GoodsReportItem
{
    std::optional<QString> supplierName;
    double unitPrice = 0;
    QString invoiceNumber;
    QString invoiceId;
    QString invoiceStatus = u"approved"_qs;

    // Only a draft invoice's line may be edited.
    bool isDraft() const { return invoiceStatus == u"draft"; }
};

// The purchased lines of a period and the server's own totals (never added up here).
struct PurchasedGoodsData
{
    std::vector<PurchasedGoodsItem> items;
    qint64 totalItems = 0;
    double totalQty = 0;
    double totalValue = 0;
};

// The purchased goods report of the tenant's server and the edit of a draft line. Its numbers
// are read leniently: a value that does not read as one is 0 (the row count for "total_items"),
// never a failure.
class PurchasedGoodsRepository : public GoodsReportRepository<PurchasedGoodsRepository, PurchasedGoodsData>
{
public:
    using GoodsReportRepository::GoodsReportRepository;

    QCoro::Task<PurchasedGoodsData> getPurchasedGoods(std::optional<DateTime> from, std::optional<DateTime> to)
    {
        return fetch(from, to);
    }
    // PATCH "/report/purchased-goods/<id>/line" {"quantity": q, "unit_price": p}.
    QCoro::Task<void> editLine(QString id, double quantity, double unitPrice)
    {
        return sendLineEdit(std::move(id), nlohmann::ordered_json{{"quantity", quantity}, {"unit_price", unitPrice}});
    }

    static inline const QString reportPath = u"/report/purchased-goods"_qs;

private:
    friend GoodsReportRepository;
    static PurchasedGoodsItem itemOf(const nlohmann::ordered_json &row);
    static void readTotals(const nlohmann::ordered_json &summary, PurchasedGoodsData &data);
};
