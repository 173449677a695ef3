/*
 * Fills a tenant's PushStore with products, orders and purchase invoices, so that the reports a
 * loopback server computes have goods to count. The products go in first, because the order and
 * invoice lines carry the ids that insert returns. Orders and invoices are dated at the moment of
 * the call, which keeps them inside a month-to-date period.
 */
#pragma once

#include "change_log.h"
#include "purchase_invoice_routes.h"
#include "push_store.h"

#include <QDate>
#include <QDateTime>

// What the goods reports of a loopback tenant read, made today: two products, a pending sale of
// both, a completed sale of one, a draft invoice and an approved one.
namespace GoodsReportFixture {

// The store's ids of the two orders and the draft invoice; the approved invoice's id is not handed
// back.
struct Seeded
{
    qint64 pending = 0;
    qint64 completed = 0;
    qint64 draft = 0;
};

inline Seeded seed(PushStore &store)
{
    using json = nlohmann::ordered_json;
    const qint64 milk = store.insert(u"product"_qs, {{"name", "Milk"}, {"quantity", 4}});
    const qint64 soap = store.insert(u"product"_qs, {{"name", "Soap"}, {"quantity", 40}});
    const std::string now = ChangeLog::timeText(QDateTime::currentDateTime()).toStdString();
    // Quantity and price stay apart, with no line total: the pending order's lines are 2 x 4.5 and
    // 1 x 6.
    const auto line = [](qint64 product, const char *name, double quantity, double price) {
        return json{{"product_id", product}, {"product_name", name}, {"quantity", quantity}, {"price", price},
                    {"total_tax", 0.0},      {"total_discount", 0.0}};
    };
    Seeded seeded;
    seeded.pending = store.insert(u"order"_qs, {{"order_status", "pending"},
                                                {"source", "pos"},
                                                {"order_date", now},
                                                {"order_details", {line(milk, "Milk", 2, 4.5), line(soap, "Soap", 1, 6)}}});
    seeded.completed = store.insert(u"order"_qs, {{"order_status", "completed"},
                                                  {"source", "pos"},
                                                  {"order_date", now},
                                                  {"order_details", {line(milk, "Milk", 1, 4.5)}}});
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    // The status also makes the number, giving PI-draft and PI-approved, so a second invoice of
    // one status would repeat its number.
    const auto invoice = [&](const char *status, qint64 product, double quantity) {
        return store.insert(PurchaseInvoiceRoutes::invoices,
                            {{"invoice_number", std::string("PI-") + status},
                             {"status", status},
                             {"invoice_date", today},
                             {"items", {{{"product_id", product}, {"quantity", quantity}, {"unit_price", 3.0}, {"tax_rate", 0}}}}});
    };
    seeded.draft = invoice("draft", milk, 10);
    invoice("approved", soap, 4);
    return seeded;
}

} // namespace GoodsReportFixture
