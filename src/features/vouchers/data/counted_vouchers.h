#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The vouchers a figure adds up: those in one of the given statuses that neither reverse another
// voucher nor were reversed. A reversal cancels its original and books an approved mirror of it;
// counting the mirror without the original would book the voucher's lines backwards, so the pair
// counts not at all. The original is known by its link or its time, not by its status: one
// reversed on the server may come back from a pull still reading "approved".
class CountedVouchers
{
public:
    // Statements of contacts and accounts, their opening balances, a supplier's purchases.
    static CountedVouchers statements();
    // Reports, which count approved vouchers alone.
    static CountedVouchers reports();

    // Each status a word of lower-case letters and "_"; throws std::invalid_argument otherwise,
    // since the statuses are written into the query's text.
    explicit CountedVouchers(QStringList statuses);

    // The condition, for a WHERE clause, on the vouchers row of the query named `alias` (empty:
    // the vouchers table itself, unqualified).
    QString where(QStringView alias = {}) const;

    const QStringList &statuses() const { return m_statuses; }

private:
    QStringList m_statuses;
};
