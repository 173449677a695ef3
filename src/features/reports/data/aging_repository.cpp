#include "features/reports/data/aging_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/local_days.h"
#include "features/accounts/data/account_repository.h"
#include "features/vouchers/data/counted_vouchers.h"

namespace {

// The amounts per contact first, from the account's lines alone, then the contacts joined to
// the few sums; the bounds bind as B30, B60, B30, B90, B60, B90, then the account.
QString agingSelect(AgingType type)
{
    const QString kind = type == AgingType::receivables ? u"c.is_customer = 1"_qs : u"c.is_supplier = 1"_qs;
    return u"SELECT c.name AS contact_name, s.bucket_current, s.bucket_31_60, s.bucket_61_90, s.bucket_90_plus, "
           "s.total_outstanding FROM (SELECT v.contact_id, "
           "TOTAL(CASE WHEN v.voucher_date >= ? THEN vi.debit - vi.credit END) AS bucket_current, "
           "TOTAL(CASE WHEN v.voucher_date >= ? AND v.voucher_date < ? THEN vi.debit - vi.credit END) AS bucket_31_60, "
           "TOTAL(CASE WHEN v.voucher_date >= ? AND v.voucher_date < ? THEN vi.debit - vi.credit END) AS bucket_61_90, "
           "TOTAL(CASE WHEN v.voucher_date < ? THEN vi.debit - vi.credit END) AS bucket_90_plus, "
           "TOTAL(vi.debit - vi.credit) AS total_outstanding "
           "FROM voucher_items vi JOIN vouchers v ON v.id = vi.voucher_id "
           "WHERE vi.account_id = ? AND v.contact_id IS NOT NULL AND "_qs +
           CountedVouchers::reports().where(u"v") +
           u" GROUP BY v.contact_id) s JOIN contacts c ON c.id = s.contact_id WHERE "_qs + kind +
           u" AND ABS(s.total_outstanding) > 0.01 ORDER BY ABS(s.total_outstanding) DESC, c.name"_qs;
}

} // namespace

QString AgingRepository::accountRole(AgingType type)
{
    return type == AgingType::receivables ? u"accounts_receivable"_qs : u"accounts_payable"_qs;
}

QCoro::Task<AgingReportData> AgingRepository::getAgingReport(AgingType type, DateTime now)
{
    AgingReportData report;
    report.type = type;
    auto finding = m_scope.service<AccountRepository>().getDefaultAccount(accountRole(type));
    const std::optional<Account> account = co_await finding;
    if (!account)
        co_return report;
    // Calendar days, not fixed spans of seconds: across a change of clocks 30 days of 86,400
    // seconds end an hour off midnight and move a voucher into the wrong bucket.
    const qint64 b30 = LocalDays::stepDays(now, -30).toUnixSeconds();
    const qint64 b60 = LocalDays::stepDays(now, -60).toUnixSeconds();
    const qint64 b90 = LocalDays::stepDays(now, -90).toUnixSeconds();
    auto reading = m_scope.appDatabase().rawSelect(agingSelect(type), {b30, b60, b30, b90, b60, b90, account->id});
    const SqlRows rows = co_await reading;
    const double sign = type == AgingType::receivables ? 1.0 : -1.0;
    for (const SqlRow &row : rows) {
        AgingEntry entry;
        entry.total = row.real(u"total_outstanding") * sign;
        // A customer in credit, or a supplier who owes the shop, is no debt of this kind.
        if (entry.total <= 0.01)
            continue;
        entry.contactName = row.text(u"contact_name");
        entry.current = row.real(u"bucket_current") * sign;
        entry.days31To60 = row.real(u"bucket_31_60") * sign;
        entry.days61To90 = row.real(u"bucket_61_90") * sign;
        entry.over90 = row.real(u"bucket_90_plus") * sign;
        report.currentTotal += entry.current;
        report.days31To60Total += entry.days31To60;
        report.days61To90Total += entry.days61To90;
        report.over90Total += entry.over90;
        report.grandTotal += entry.total;
        report.entries.push_back(std::move(entry));
    }
    co_return report;
}
