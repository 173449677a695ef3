#include "features/contacts/providers/statement_watch.h"

#include "core/app_scope.h"
#include "core/utils/connectivity_monitor.h"
#include "core/utils/current_error.h"
#include "features/contacts/data/contact_statement_repository.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace {

std::optional<DateTime> instantOf(const QDateTime &time)
{
    if (!time.isValid())
        return std::nullopt;
    return DateTime::fromMSecs(time.toMSecsSinceEpoch());
}

// The server's answer as the race below shares it between the request and its waiter: whichever
// comes first, the answer or the limit, wakes the waiter, once.
struct ServerOutcome
{
    std::optional<ContactStatementResult> result;
    bool settled = false;
    bool woken = false;
    std::coroutine_handle<> waiter;

    void wake()
    {
        if (!waiter || woken)
            return;
        woken = true;
        waiter.resume();
    }
    // Wakes the waiter from the event loop, if it still waits by then.
    static void wakeLater(std::weak_ptr<ServerOutcome> outcome, std::chrono::milliseconds after)
    {
        QTimer::singleShot(after, [outcome = std::move(outcome)] {
            if (std::shared_ptr<ServerOutcome> kept = outcome.lock())
                kept->wake();
        });
    }
};

// Suspends until the answer is in or the limit has passed.
struct AnswerOrLimit
{
    std::shared_ptr<ServerOutcome> outcome;
    std::chrono::milliseconds limit;

    bool await_ready() const noexcept { return outcome->settled; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        outcome->waiter = waiting;
        ServerOutcome::wakeLater(outcome, limit);
    }
    void await_resume() const noexcept {}
};

QCoro::Task<void> askServer(std::weak_ptr<ServerOutcome> waiting, ContactStatementRepository &repository,
                            QString contactId, std::optional<DateTime> from, std::optional<DateTime> to,
                            std::chrono::milliseconds limit)
{
    std::optional<ContactStatementResult> result;
    try {
        auto asked = repository.getStatementFromApi(contactId, from, to, limit);
        result = co_await asked;
    } catch (...) {
        // Offline, refused, late or unreadable: the local figures stand, and nobody is told.
        result.reset();
    }
    std::shared_ptr<ServerOutcome> outcome = waiting.lock();
    if (!outcome)
        co_return; // the waiter gave up and went
    outcome->result = std::move(result);
    outcome->settled = true;
    ServerOutcome::wakeLater(outcome, std::chrono::milliseconds(0));
}

// The server's statement when it arrives within the limit, however the client's own handling
// (a rate-limit wait, a token renewal) would stretch the request; none otherwise.
QCoro::Task<std::optional<ContactStatementResult>>
serverStatementWithin(ContactStatementRepository &repository, QString contactId, std::optional<DateTime> from,
                      std::optional<DateTime> to, std::chrono::milliseconds limit)
{
    auto outcome = std::make_shared<ServerOutcome>();
    (void)askServer(outcome, repository, std::move(contactId), from, to, limit);
    AnswerOrLimit answeredOrLate{outcome, limit};
    co_await answeredOrLate;
    if (!outcome->settled)
        co_return std::nullopt;
    co_return outcome->result;
}

} // namespace

StatementDateRangeState::StatementDateRangeState(AppScope &) {}

void StatementDateRangeState::setPeriod(std::optional<StatementPeriod> period)
{
    if (period == m_period)
        return;
    m_period = std::move(period);
    emit periodChanged();
}

ContactStatementWatch::ContactStatementWatch(AppScope &scope, QString contactId, std::chrono::milliseconds serverLimit)
    : m_scope(scope), m_contactId(std::move(contactId)), m_serverLimit(serverLimit)
{
    connect(&scope.service<StatementDateRangeState>(), &StatementDateRangeState::periodChanged, this,
            &ContactStatementWatch::reloadStatement);
    // The balance follows the connection; the statement only its period.
    connect(&scope.connectivityMonitor(), &ConnectivityMonitor::changed, this, &ContactStatementWatch::reloadBalance);
    (void)loadStatement();
    (void)loadBalance();
}

ContactStatementWatch::~ContactStatementWatch() = default;

void ContactStatementWatch::reloadStatement()
{
    (void)loadStatement();
}

void ContactStatementWatch::reloadBalance()
{
    (void)loadBalance();
}

QCoro::Task<void> ContactStatementWatch::loadStatement()
{
    QPointer<ContactStatementWatch> self(this);
    const quint64 run = ++m_statementRun;
    m_statementPhase = Phase::loading;
    m_statementError.clear();
    m_entries.clear();
    emit statementChanged();

    const QString contactId = m_contactId;
    const std::chrono::milliseconds limit = m_serverLimit;
    ContactStatementRepository &repository = m_scope.service<ContactStatementRepository>();
    const std::optional<StatementPeriod> period = m_scope.service<StatementDateRangeState>().period();
    const std::optional<DateTime> from = period ? instantOf(period->start) : std::nullopt;
    const std::optional<DateTime> to = period ? instantOf(period->end) : std::nullopt;

    std::vector<StatementEntry> entries;
    try {
        auto local = repository.getStatement(contactId, from, to);
        entries = co_await local;
    } catch (...) {
        const QString error = currentError();
        if (!self || run != m_statementRun)
            co_return;
        m_statementPhase = Phase::failed;
        m_statementError = error;
        emit statementChanged();
        co_return;
    }
    if (!self || run != m_statementRun)
        co_return;
    // Only an empty local statement asks the server, and only while a link is up.
    if (entries.empty() && m_scope.connectivityMonitor().latestOnline()) {
        auto fromServer = serverStatementWithin(repository, contactId, from, to, limit);
        std::optional<ContactStatementResult> server = co_await fromServer;
        if (!self || run != m_statementRun)
            co_return;
        if (server)
            entries = std::move(server->entries);
    }
    m_entries = std::move(entries);
    m_statementPhase = Phase::ready;
    emit statementChanged();
}

QCoro::Task<void> ContactStatementWatch::loadBalance()
{
    QPointer<ContactStatementWatch> self(this);
    const quint64 run = ++m_balanceRun;
    // The figure shown stays until the new one is in.
    m_balancePhase = Phase::loading;
    emit balanceChanged();

    const QString contactId = m_contactId;
    const std::chrono::milliseconds limit = m_serverLimit;
    ContactStatementRepository &repository = m_scope.service<ContactStatementRepository>();

    try {
        auto freshness = repository.getBalanceLastUpdated(contactId);
        std::optional<QDateTime> lastUpdated = co_await freshness;
        if (self && run == m_balanceRun && lastUpdated != m_lastUpdated) {
            m_lastUpdated = std::move(lastUpdated);
            emit lastUpdatedChanged();
        }
    } catch (...) {
        // Without it the detail shows no freshness line; the balance still comes.
    }
    if (!self || run != m_balanceRun)
        co_return;

    ContactBalanceSummary summary;
    try {
        auto local = repository.getBalance(contactId);
        summary = co_await local;
    } catch (...) {
        qWarning().noquote() << u"ContactStatement: balance not read: "_qs + currentError();
        if (!self || run != m_balanceRun)
            co_return;
        m_balancePhase = Phase::failed;
        m_balance.reset();
        emit balanceChanged();
        co_return;
    }
    if (!self || run != m_balanceRun)
        co_return;
    if (m_scope.connectivityMonitor().latestOnline()) {
        auto fromServer = serverStatementWithin(repository, contactId, std::nullopt, std::nullopt, limit);
        const std::optional<ContactStatementResult> server = co_await fromServer;
        if (!self || run != m_balanceRun)
            co_return;
        if (server)
            summary = {server->closingBalance, server->totalOwed, server->totalPaid};
    }
    m_balance = summary;
    m_balancePhase = Phase::ready;
    emit balanceChanged();
}

std::shared_ptr<ContactStatementWatch> ContactStatementWatches::watch(const QString &contactId)
{
    if (auto kept = m_watches[contactId].lock())
        return kept;
    // Let go of the contacts nobody watches any more.
    std::erase_if(m_watches,
                  [&contactId](const auto &entry) { return entry.first != contactId && entry.second.expired(); });
    auto made = std::make_shared<ContactStatementWatch>(m_scope, contactId, m_serverLimit);
    m_watches[contactId] = made;
    return made;
}
