#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QString>

#include <vector>

class AppScope;

// One supplier's dues on the default payable account.
struct SupplierDueSummary
{
    QString supplierId;
    // The contact's name; its id when the contact is not on the device.
    QString supplierName;
    double totalCredit = 0;
    double totalDebit = 0;
    // Credit minus debit: positive, the shop owes the supplier; negative, overpaid or prepaid.
    double balance = 0;
};

// One line of a supplier's account on the payable account.
struct SupplierTransaction
{
    QString voucherId;
    QString voucherNumber;
    QString voucherType;
    DateTime date;
    double debit = 0;
    double credit = 0;
};

// What the shop owes each supplier and the lines that make up one supplier's account, read from
// the counted vouchers on the default payable account, as the supplier's balance is (a scope
// service: scope.service<SupplierDuesRepository>()). Reads only; without a payable account both
// lists are empty.
class SupplierDuesRepository
{
public:
    explicit SupplierDuesRepository(AppScope &scope) : m_scope(scope) {}

    // Every contact with such a line, whatever its balance, highest balance first.
    QCoro::Task<std::vector<SupplierDueSummary>> getSupplierDues();
    // Newest voucher date first.
    QCoro::Task<std::vector<SupplierTransaction>> getSupplierTransactions(QString supplierId);

    // "FROM ... WHERE ...": one supplier's counted lines on an account, the vouchers as "v" and
    // their lines as "vi"; binds the supplier, then the account.
    static QString supplierPayableLines();

private:
    AppScope &m_scope;
};
