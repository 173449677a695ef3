#include "features/supplier_payments/data/supplier_dues_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/accounts/data/account_repository.h"
#include "features/vouchers/data/counted_vouchers.h"

namespace {

// The lines of counted vouchers on the payable account, joined to their vouchers as "v".
QString payableLines()
{
    return u"FROM voucher_items vi JOIN vouchers v ON v.id = vi.voucher_id WHERE vi.account_id = ? AND "_qs +
           CountedVouchers::statements().where(u"v");
}

} // namespace

QString SupplierDuesRepository::supplierPayableLines()
{
    // The supplier's vouchers first, each one's lines by the voucher: left to itself the planner
    // walks every line of the payable account, the whole shop's buying, to keep one supplier's.
    // The "+" keeps the account's index out of the lines' lookup, which would walk them again for
    // every voucher.
    return u"FROM vouchers v CROSS JOIN voucher_items vi ON vi.voucher_id = v.id WHERE v.contact_id = ? AND "
           "+vi.account_id = ? AND "_qs +
           CountedVouchers::statements().where(u"v");
}

QCoro::Task<std::vector<SupplierDueSummary>> SupplierDuesRepository::getSupplierDues()
{
    auto finding = m_scope.service<AccountRepository>().getDefaultAccount(u"accounts_payable"_qs);
    const std::optional<Account> payable = co_await finding;
    if (!payable)
        co_return {};
    // One grouped pass; the names join in, a contact that is gone named by its id.
    auto summing = m_scope.appDatabase().rawSelect(
        u"SELECT d.contact_id, COALESCE(c.name, d.contact_id) AS name, d.credit, d.debit FROM ("
        "SELECT v.contact_id, COALESCE(SUM(vi.credit), 0) AS credit, COALESCE(SUM(vi.debit), 0) AS debit "_qs +
            payableLines() +
            u" AND v.contact_id IS NOT NULL GROUP BY v.contact_id) d LEFT JOIN contacts c ON c.id = d.contact_id "
            "ORDER BY d.credit - d.debit DESC"_qs,
        {payable->id});
    const SqlRows rows = co_await summing;
    std::vector<SupplierDueSummary> dues;
    dues.reserve(rows.size());
    for (const SqlRow &row : rows) {
        SupplierDueSummary due;
        due.supplierId = row.text(u"contact_id");
        due.supplierName = row.text(u"name");
        due.totalCredit = row.real(u"credit");
        due.totalDebit = row.real(u"debit");
        due.balance = due.totalCredit - due.totalDebit;
        dues.push_back(std::move(due));
    }
    co_return dues;
}

QCoro::Task<std::vector<SupplierTransaction>> SupplierDuesRepository::getSupplierTransactions(QString supplierId)
{
    auto finding = m_scope.service<AccountRepository>().getDefaultAccount(u"accounts_payable"_qs);
    const std::optional<Account> payable = co_await finding;
    if (!payable)
        co_return {};
    auto reading = m_scope.appDatabase().rawSelect(
        u"SELECT v.id, v.voucher_number, v.type, v.voucher_date, vi.debit, vi.credit "_qs + supplierPayableLines() +
            u" ORDER BY v.voucher_date DESC"_qs,
        {supplierId, payable->id});
    const SqlRows rows = co_await reading;
    std::vector<SupplierTransaction> lines;
    lines.reserve(rows.size());
    for (const SqlRow &row : rows) {
        SupplierTransaction line;
        line.voucherId = row.text(u"id");
        line.voucherNumber = row.text(u"voucher_number");
        line.voucherType = row.text(u"type");
        line.date = DateTime::fromUnixSeconds(row.integer(u"voucher_date"));
        line.debit = row.real(u"debit");
        line.credit = row.real(u"credit");
        lines.push_back(std::move(line));
    }
    co_return lines;
}
