#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>
#include <vector>

class AppScope;

// A ledger report's reply that is not of the shape it reads.
class LedgerReportReplyException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the ledger reports read of the books: each leaf account of the given types with the sums
// of its counted lines (CountedVouchers::reports: approved, neither a reversal nor reversed),
// where some line moved it. The lines are summed per account before the accounts are joined, and
// only lines whose voucher is there count.
namespace LedgerSums {

struct AccountSum
{
    QString code;
    QString name;
    std::optional<QString> nameAr;
    QString type;
    QString nature;
    double debit = 0;
    double credit = 0;
};

enum class Order { byCode, byTypeThenCode };

struct Query
{
    // Empty: every type.
    QStringList types;
    // The first moment counted, and the first one no longer counted; each optional.
    std::optional<DateTime> from;
    std::optional<DateTime> endBefore;
    Order order = Order::byCode;
};

// The select and its values: the bounds as unix seconds, in that order, each only when set.
QString sql(const Query &query);

QCoro::Task<std::vector<AccountSum>> read(AppScope &scope, Query query);

// The end of a period whose last day is the one `to` falls on: that day's next local midnight,
// so the whole last day counts whatever time of it the voucher was booked.
std::optional<DateTime> endAfterDay(const std::optional<DateTime> &to);

// The way every ledger report's reply reads a number, a list of objects and a code: a number or
// null (0); a list or null (empty), other elements skipped; a code's text form, "" for none. Any
// other kind throws LedgerReportReplyException.
double replyNumber(const nlohmann::ordered_json &object, const char *key);
std::vector<const nlohmann::ordered_json *> replyObjects(const nlohmann::ordered_json &object, const char *key);
QString replyCode(const nlohmann::ordered_json &object);

} // namespace LedgerSums
