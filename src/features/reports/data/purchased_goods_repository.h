#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class AppScope;

// One purchased line: a product on a purchase invoice, as the server reports it.
struct PurchasedGoodsItem
{
    QString id;
    QString productId;
    QString productName;
    std::optional<QString> supplierName;
    double quantity = 0;
    double unitPrice = 0;
    // As the server writes it; never read as a date.
    QString date;
    QString invoiceNumber;
    QString invoiceId;
    QString invoiceStatus = u"approved"_qs;

    // Only a draft invoice's line may be edited.
    bool isDraft() const { return invoiceStatus == u"draft"; }
    // Whether an edit can name the line: its id is a plain server id.
    bool canEdit() const;
};

// The purchased lines of a period and the server's own totals (never added up here).
struct PurchasedGoodsData
{
    std::vector<PurchasedGoodsItem> items;
    qint64 totalItems = 0;
    double totalQty = 0;
    double totalValue = 0;
};

// The purchased goods report of the tenant's server and the edit of a draft line, on the server
// alone. Its numbers are read leniently: a value that does not read as one is 0 (the row count
// for "total_items"), never a failure. The tenant client is read at each request.
class PurchasedGoodsRepository
{
public:
    explicit PurchasedGoodsRepository(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<PurchasedGoodsData> getPurchasedGoods(std::optional<DateTime> from, std::optional<DateTime> to);
    // PATCH "/report/purchased-goods/<id>/line" {"quantity": q, "unit_price": p}. An id that is
    // not a plain server id is refused before anything is sent.
    QCoro::Task<void> editLine(QString id, double quantity, double unitPrice);

    static QString pathFor(const std::optional<DateTime> &from, const std::optional<DateTime> &to);
    static PurchasedGoodsData parse(const nlohmann::ordered_json &body);

    static inline const QString reportPath = u"/report/purchased-goods"_qs;

private:
    AppScope &m_scope;
};
