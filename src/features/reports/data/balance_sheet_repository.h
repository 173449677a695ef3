#pragma once

#include "features/reports/data/ledger_report_types.h"

#include <QCoroTask>
#include <QDate>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class AppScope;

// The balance sheet of the local books: each leaf asset (debit less credit), liability and
// equity account (credit less debit) its counted lines moved, the net profit of the revenue and
// expense accounts carried into equity, and whether assets equal liabilities and equity.
class BalanceSheetRepository
{
public:
    explicit BalanceSheetRepository(AppScope &scope) : m_scope(scope) {}

    // As of the end of the day `asOf` (the whole day counts), or of every voucher without one.
    QCoro::Task<BalanceSheetData> getBalanceSheet(std::optional<QDate> asOf);

    // The server's figures as they come; balanced only when it says exactly true. A reply of
    // another shape throws LedgerReportReplyException.
    static BalanceSheetData parseServerResponse(const nlohmann::ordered_json &data);

private:
    AppScope &m_scope;
};
