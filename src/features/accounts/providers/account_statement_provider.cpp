#include "features/accounts/providers/account_statement_provider.h"

#include "core/app_scope.h"
#include "core/utils/current_error.h"
#include "core/utils/local_days.h"
#include "features/accounts/data/account_statement_repository.h"
#include "features/accounts/providers/account_statement_date_range.h"

#include <QDebug>
#include <QPointer>

namespace {

std::optional<DateTime> startOf(const std::optional<QDate> &day)
{
    if (!day || !day->isValid())
        return std::nullopt;
    return LocalDays::midnight(*day);
}

} // namespace

AccountStatementProvider::AccountStatementProvider(AppScope &scope, QString accountId, QObject *parent)
    : QObject(parent), m_scope(scope), m_accountId(std::move(accountId))
{
    connect(&scope.service<AccountStatementDateRange>(), &AccountStatementDateRange::changed, this,
            &AccountStatementProvider::refresh);
    load();
}

void AccountStatementProvider::refresh()
{
    m_state = State{};
    emit changed();
    load();
}

QCoro::Task<void> AccountStatementProvider::load()
{
    QPointer<AccountStatementProvider> self(this);
    const quint64 generation = ++m_generation;
    const QString accountId = m_accountId;
    AccountStatementRepository &repository = m_scope.service<AccountStatementRepository>();
    const std::optional<AccountStatementDateRange::Range> range = m_scope.service<AccountStatementDateRange>().range();
    const std::optional<DateTime> from = startOf(range ? std::optional(range->start) : std::nullopt);
    const std::optional<DateTime> to = startOf(range ? std::optional(range->end) : std::nullopt);

    State state;
    state.loading = false;
    try {
        auto local = repository.getStatementLocal(accountId, from, to);
        state.result = co_await local;
    } catch (...) {
        state.error = currentError();
    }
    if (!state.error && state.result.entries.empty()) {
        try {
            auto fromServer = repository.getStatementFromApi(accountId, from, to);
            state.result = co_await fromServer;
        } catch (...) {
            // Offline, refused or unreadable: the statement is empty, and marked so the screen can
            // tell it from a server that has no lines.
            qInfo().noquote() << u"AccountStatement: no server statement: "_qs + currentError();
            state.result = AccountStatementResult{};
            state.result.serverFailed = true;
        }
    }
    if (!self || generation != m_generation)
        co_return;
    m_state = std::move(state);
    emit changed();
}
