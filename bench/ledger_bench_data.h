#pragma once

// Vouchers and their lines for the ledger benchmarks: so many vouchers, their statuses taken in
// turn, their dates spread over a stretch of time, the rest of each made by the benchmark from
// the voucher's number. Everything is derived from that number, so two runs seed the same books.

#include "core/db/sql_connection.h"

#include <QString>

#include <functional>
#include <vector>

namespace LedgerBenchSeed {

struct Line
{
    QString id;
    QString accountId;
    QString accountName;
    double debit = 0;
    double credit = 0;
    SqlValue description;
};

struct Voucher
{
    QString id;
    QString number;
    QString type;
    QString status;
    SqlValue contactId;
    SqlValue description;
    double total = 0;
    // When the voucher was reversed; none for one that stands.
    SqlValue reversedAt;
    std::vector<Line> lines;
};

// Voucher n of `count` is dated `step` seconds after the one before it in the order n * stride
// modulo count: a stride of 1 dates them in the order they are written, a stride prime to the
// count writes them out of date order, so a sort by date has work to do.
struct Spread
{
    qint64 first = 0;
    qint64 step = 1;
    qint64 stride = 1;

    qint64 at(int n, int count) const { return first + qint64(n) * stride % count * step; }
};

struct Plan
{
    int vouchers = 0;
    // Voucher n's status is statuses[n % size].
    std::vector<const char *> statuses;
    Spread spread;
    // Fills in voucher n, which comes with its id ("v-" and n) and its status set; it may change
    // either.
    std::function<void(int n, Voucher &voucher)> shape;
};

// Writes the plan's vouchers, each created when it is dated, inside the caller's transaction.
inline void seed(SqlConnection &c, const Plan &plan)
{
    for (int n = 0; n < plan.vouchers; ++n) {
        Voucher v;
        v.id = QStringLiteral("v-%1").arg(n);
        v.status = QString::fromLatin1(plan.statuses[size_t(n) % plan.statuses.size()]);
        plan.shape(n, v);
        const qint64 date = plan.spread.at(n, plan.vouchers);
        c.execute(QStringLiteral("INSERT INTO vouchers (id, voucher_number, type, status, contact_id, description, "
                                 "total_amount, voucher_date, created_at, reversed_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {v.id, v.number, v.type, v.status, v.contactId, v.description, v.total, date, date, v.reversedAt});
        for (const Line &line : v.lines)
            c.execute(QStringLiteral("INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, "
                                     "credit, description) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {line.id, v.id, line.accountId, line.accountName, line.debit, line.credit, line.description});
    }
}

} // namespace LedgerBenchSeed
