#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class AppScope;

// One sold line: a product on a sales order, as the server reports it.
struct SoldGoodsItem
{
    QString id;
    QString productId;
    QString productName;
    std::optional<QString> customerName;
    std::optional<QString> source;
    double quantity = 0;
    double price = 0;
    // As the server writes it; never read as a date.
    QString date;
    QString orderNumber;
    QString orderId;
    QString orderStatus = u"completed"_qs;

    // Only a pending order's line may be edited.
    bool isPending() const { return orderStatus == u"pending"; }
    // Whether an edit can name the line: its id is a plain server id.
    bool canEdit() const;
};

// The sold lines of a period and the server's own totals (never added up here).
struct SoldGoodsData
{
    std::vector<SoldGoodsItem> items;
    qint64 totalItems = 0;
    double totalQty = 0;
    double totalRevenue = 0;
};

// The sold goods report of the tenant's server and the edit of a line's quantity, on the
// server alone: nothing is written or queued here. The tenant client is read at each request.
class SoldGoodsRepository
{
public:
    explicit SoldGoodsRepository(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<SoldGoodsData> getSoldGoods(std::optional<DateTime> from, std::optional<DateTime> to);
    // PATCH "/report/sold-goods/<id>/line" {"quantity": q}. An id that is not a plain server id
    // is refused before anything is sent.
    QCoro::Task<void> editLine(QString id, double quantity);

    static QString pathFor(const std::optional<DateTime> &from, const std::optional<DateTime> &to);
    // Numbers must be JSON numbers: a text of digits fails the whole reply, as a wrong shape does
    // (GoodsReportError).
    static SoldGoodsData parse(const nlohmann::ordered_json &body);

    static inline const QString reportPath = u"/report/sold-goods"_qs;

private:
    AppScope &m_scope;
};
