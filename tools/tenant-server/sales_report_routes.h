#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

class PushStore;

// The aging and daily sales reports as the tenant computes them from what it stores, below
// "/api/v1":
//   "/report/aging-receivables"  GET  {"data": {"aging": [{"contact_id", "name", "current",
//   "/report/aging-payables"          "31_60", "61_90", "90_plus", "total"}], "grand_totals": {...
//                                     the same five}}, "computed_at"}
//       Per customer (or supplier), the lines of approved vouchers that name the contact, on the
//       account holding "accounts_receivable" (or "accounts_payable"), debit - credit (credit -
//       debit for suppliers), by the voucher day's age: up to 30 days, 31 to 60, 61 to 90, over
//       90. Contacts owing more than 0.01, largest first.
//   "/report/daily-sales"        GET  {"data": {"daily": [{"sale_date", "net_revenue",
//                                     "voucher_count"}], "totals": {"net_revenue",
//                                     "voucher_count"}}, "computed_at"}
//       Per local day within "from" and "to" (yyyy-MM-dd, both optional), newest first: the
//       sales that are not cancelled less the approved sales returns, and the number of sales; a
//       day of returns alone has its row.
class SalesReportRoutes
{
public:
    // The answer, or nothing when the path is none of these reports. today: the day the ages
    // count from.
    static std::optional<ServerReply> answer(const QByteArray &method, const QString &path, const QString &query,
                                             const PushStore &store, const QDate &today = QDate::currentDate());
};
