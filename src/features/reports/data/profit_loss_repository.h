#pragma once

#include "core/db/date_time.h"
#include "features/reports/data/ledger_report_types.h"

#include <QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class AppScope;

// Profit and loss of the local books: each leaf revenue account (credit less debit) and expense
// account (debit less credit) its counted lines moved, unclamped, and the net of the two totals.
class ProfitLossRepository
{
public:
    explicit ProfitLossRepository(AppScope &scope) : m_scope(scope) {}

    // Lines dated from `from` through the whole day `to` falls on; either end optional.
    QCoro::Task<ProfitLossData> getProfitLoss(std::optional<DateTime> from, std::optional<DateTime> to);

    // The server's figures as they come, the net not recomputed; a reply of another shape throws
    // LedgerReportReplyException.
    static ProfitLossData parseServerResponse(const nlohmann::ordered_json &data);

private:
    AppScope &m_scope;
};
