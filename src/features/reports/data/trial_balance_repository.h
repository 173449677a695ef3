#pragma once

#include "core/db/date_time.h"
#include "features/reports/data/ledger_report_types.h"

#include <QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class AppScope;

// The trial balance of the local books: every leaf account its counted lines moved, by code,
// its balance on the side of its nature (or the other side when it runs the other way).
class TrialBalanceRepository
{
public:
    explicit TrialBalanceRepository(AppScope &scope) : m_scope(scope) {}

    // Lines dated from `from` through the whole day `to` falls on; either end optional. A database
    // failure reaches the caller.
    QCoro::Task<TrialBalanceData> getTrialBalance(std::optional<DateTime> from, std::optional<DateTime> to);

    // The server's trial balance, its totals and verdict as they come; a reply of another shape
    // throws LedgerReportReplyException.
    static TrialBalanceData parseServerResponse(const nlohmann::ordered_json &data);

private:
    AppScope &m_scope;
};
