#include "features/accounts/providers/account_statement_provider.h"

#include "core/app_scope.h"
#include "core/utils/current_error.h"
#include "core/utils/local_days.h"
#include "features/accounts/data/account_statement_repository.h"
#include "features/accounts/providers/account_statement_date_range.h"

#include <QDebug>

namespace {

std::optional<DateTime> startOf(const std::optional<QDate> &day)
{
    if (!day || !day->isValid())
        return std::nullopt;
    return LocalDays::midnight(*day);
}

} // namespace

AccountStatementProvider::AccountStatementProvider(AppScope &scope, QString accountId, QObject *parent)
    : QObject(parent), m_scope(scope), m_accountId(std::move(accountId)),
      m_statement([this](CachedValue<AccountStatementResult>::Run) { return load(); },
                  [this] {
                      m_state.loading = m_statement.loading();
                      m_state.error = m_statement.status() == CachedValue<AccountStatementResult>::Status::error
                                          ? std::optional(m_statement.error())
                                          : std::nullopt;
                      m_state.result = m_statement.value().value_or(AccountStatementResult{});
                      emit changed();
                  })
{
    connect(&scope.service<AccountStatementDateRange>(), &AccountStatementDateRange::changed, this,
            &AccountStatementProvider::refresh);
    m_statement.reset();
}

void AccountStatementProvider::refresh()
{
    m_statement.reset();
}

// Everything it reads of the provider it reads before its first wait, so a provider closed
// meanwhile is never reached.
QCoro::Task<AccountStatementResult> AccountStatementProvider::load()
{
    const QString accountId = m_accountId;
    AccountStatementRepository &repository = m_scope.service<AccountStatementRepository>();
    const std::optional<AccountStatementDateRange::Range> range = m_scope.service<AccountStatementDateRange>().range();
    const std::optional<DateTime> from = startOf(range ? std::optional(range->start) : std::nullopt);
    const std::optional<DateTime> to = startOf(range ? std::optional(range->end) : std::nullopt);

    // A failure of the local read is the statement's error.
    auto local = repository.getStatementLocal(accountId, from, to);
    AccountStatementResult result = co_await local;
    if (!result.entries.empty())
        co_return result;
    try {
        auto fromServer = repository.getStatementFromApi(accountId, from, to);
        result = co_await fromServer;
    } catch (...) {
        // Offline, refused or unreadable: the statement is empty, and marked so the screen can
        // tell it from a server that has no lines.
        qInfo().noquote() << u"AccountStatement: no server statement: "_qs + currentError();
        result = AccountStatementResult{};
        result.serverFailed = true;
    }
    co_return result;
}
