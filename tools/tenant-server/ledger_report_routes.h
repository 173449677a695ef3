#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QString>

#include <optional>

class PushStore;

// The tenant's own ledger reports, below "/api/v1", computed from its stored accounts and
// vouchers (approved, neither a reversal nor reversed), days compared as "yyyy-MM-dd", both ends
// included:
//   "/report/trial-balance"   GET ?from&to  {"data": {"entries", "total_debit", "total_credit",
//                                           "is_balanced"}, "computed_at"}
//   "/report/profit-loss-v2"  GET ?from&to  {"data": {"revenue_accounts", "expense_accounts",
//                                           "total_revenue", "total_expenses", "net_profit"}, "computed_at"}
//   "/report/balance-sheet"   GET ?as_of    {"data": {"asset_accounts", "liability_accounts",
//                                           "equity_accounts", "total_assets", "total_liabilities",
//                                           "total_equity", "net_profit", "is_balanced"}, "computed_at"}
// Leaf accounts only (no account names them as parent), each with what its lines moved.
class LedgerReportRoutes
{
public:
    // The answer, or nothing when the path is none of these reports.
    static std::optional<ServerReply> answer(const QByteArray &method, const QString &path, const QString &query,
                                             const PushStore &store);
};
