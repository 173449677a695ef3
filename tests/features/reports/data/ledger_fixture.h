#pragma once

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "test_scope.h"

#include <QDateTime>

// A small shop's books for the ledger reports, in March 2026 of the zone the test sets:
//   v1 03-01 10:00  cash 1000 / capital 1000        (opening)
//   v2 03-10 12:00  cash 500 / sales 500
//   v9 03-20 09:00  rent 100 / payables 100
//   v3 03-31 15:00  rent 200 / cash 200             (late on the last day of March)
//   v8 04-02 09:00  cash 40 / sales 40              (after March)
// and what never counts: a draft (cash 999 / sales 999), a reversed voucher with its reversal
// (cash 300 / payables 300 and back), and a line whose voucher is not there (cash 77). Codes
// "1101", "201", "31" sort as text, before "4101" and "5101"; "11" is a parent account.
namespace LedgerFixture {

inline qint64 localSeconds(int month, int day, int hour)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0)).toSecsSinceEpoch();
}

inline void seed(TestScope &scope)
{
    AppDatabase &db = scope.appScope().appDatabase();
    auto account = [&](const char *id, const char *code, const char *name, const char *nameAr, const char *type,
                       const char *nature, int parent) {
        await(db.rawExecute(u"INSERT INTO accounts (id, code, name, name_ar, type, nature, is_parent) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)"_qs,
                            {QString::fromUtf8(id), QString::fromUtf8(code), QString::fromUtf8(name),
                             nameAr ? SqlValue(QString::fromUtf8(nameAr)) : SqlValue(), QString::fromUtf8(type),
                             QString::fromUtf8(nature), qint64(parent)}));
    };
    account("a-group", "11", "Current Assets", "الأصول المتداولة", "asset", "debit", 1);
    account("a-cash", "1101", "Cash", "الصندوق", "asset", "debit", 0);
    account("a-ap", "201", "Payables", "الموردون", "liability", "credit", 0);
    account("a-cap", "31", "Capital", "رأس المال", "equity", "credit", 0);
    account("a-sales", "4101", "Sales", "المبيعات", "revenue", "credit", 0);
    account("a-rent", "5101", "Rent", nullptr, "expense", "debit", 0);
    auto voucher = [&](const char *id, const char *status, qint64 date, SqlValue reverseOf = {},
                       SqlValue reversedBy = {}) {
        await(db.rawExecute(u"INSERT INTO vouchers (id, voucher_number, type, status, voucher_date, reverse_of_id, "
                            "reversed_by_voucher_id, reversed_at) VALUES (?, ?, 'JV', ?, ?, ?, ?, ?)"_qs,
                            {QString::fromUtf8(id), QString::fromUtf8(id), QString::fromUtf8(status), date, reverseOf,
                             reversedBy, isNull(reversedBy) ? SqlValue() : SqlValue(date + 60)}));
    };
    int lines = 0;
    auto line = [&](const char *voucherId, const char *accountId, double debit, double credit) {
        await(db.rawExecute(u"INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, credit) "
                            "VALUES (?, ?, ?, '', ?, ?)"_qs,
                            {QStringLiteral("l%1").arg(++lines), QString::fromUtf8(voucherId),
                             QString::fromUtf8(accountId), debit, credit}));
    };
    voucher("v1", "approved", localSeconds(3, 1, 10));
    line("v1", "a-cash", 1000, 0);
    line("v1", "a-cap", 0, 1000);
    voucher("v2", "approved", localSeconds(3, 10, 12));
    line("v2", "a-cash", 500, 0);
    line("v2", "a-sales", 0, 500);
    voucher("v9", "approved", localSeconds(3, 20, 9));
    line("v9", "a-rent", 100, 0);
    line("v9", "a-ap", 0, 100);
    voucher("v3", "approved", localSeconds(3, 31, 15));
    line("v3", "a-rent", 200, 0);
    line("v3", "a-cash", 0, 200);
    voucher("v8", "approved", localSeconds(4, 2, 9));
    line("v8", "a-cash", 40, 0);
    line("v8", "a-sales", 0, 40);
    voucher("v4", "draft", localSeconds(3, 12, 9));
    line("v4", "a-cash", 999, 0);
    line("v4", "a-sales", 0, 999);
    voucher("v5", "approved", localSeconds(3, 15, 9), {}, u"v6"_qs);
    line("v5", "a-cash", 300, 0);
    line("v5", "a-ap", 0, 300);
    voucher("v6", "approved", localSeconds(3, 16, 9), u"v5"_qs);
    line("v6", "a-ap", 300, 0);
    line("v6", "a-cash", 0, 300);
    line("gone", "a-cash", 77, 0);
}

// The first of March and the last day of March, as the picker gives them.
inline DateTime marchFirst()
{
    return DateTime::fromUnixSeconds(localSeconds(3, 1, 0));
}
inline DateTime marchLast()
{
    return DateTime::fromUnixSeconds(localSeconds(3, 31, 0));
}

} // namespace LedgerFixture
