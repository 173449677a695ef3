/*
 * Loads a contact's statement and balance from the local repository first, then lets the server's
 * answer replace them when a link is up and it comes in time. The statement asks the server only
 * when the local one is empty; the balance asks whenever it is online. A period change reloads the
 * statement, a connectivity change the balance. Both loads are coroutines that may outlive the
 * watch, so they check their run after a wait before touching members. Watches are shared per
 * contact while somebody holds them.
 */
#include "features/contacts/providers/statement_watch.h"

#include "core/app_scope.h"
#include "core/utils/connectivity_monitor.h"
#include "core/utils/current_error.h"
#include "core/utils/within_limit.h"
#include "features/contacts/data/contact_statement_repository.h"

#include <QDebug>

namespace {

std::optional<DateTime> instantOf(const QDateTime &time)
{
    // An invalid time becomes no bound, leaving that side of the period open.
    if (!time.isValid())
        return std::nullopt;
    return DateTime::fromMSecs(time.toMSecsSinceEpoch());
}

QCoro::Task<std::optional<ContactStatementResult>> askServer(ContactStatementRepository &repository, QString contactId,
                                                             std::optional<DateTime> from, std::optional<DateTime> to,
                                                             std::chrono::milliseconds limit)
{
    // Catching inside the coroutine turns every failure into an empty result, so callers need to
    // handle only "no answer".
    try {
        auto asked = repository.getStatementFromApi(contactId, from, to, limit);
        co_return co_await asked;
    } catch (...) {
        // Offline, refused, late or unreadable: the local figures stand, and nobody is told.
    }
    co_return std::nullopt;
}

// The server's statement when it arrives within the limit, however the client's own handling
// (a rate-limit wait, a token renewal) would stretch the request; none otherwise.
QCoro::Task<std::optional<ContactStatementResult>>
serverStatementWithin(ContactStatementRepository &repository, QString contactId, std::optional<DateTime> from,
                      std::optional<DateTime> to, std::chrono::milliseconds limit)
{
    auto asking = askServer(repository, std::move(contactId), from, to, limit);
    auto inTime = WithinLimit::of(std::move(asking), limit);
    std::optional<std::optional<ContactStatementResult>> answered = co_await inTime;
    // Two layers of optional: the outer is empty when the limit ran out, the inner when askServer
    // failed. Both collapse to none.
    co_return answered ? std::move(*answered) : std::nullopt;
}

} // namespace

StatementDateRangeState::StatementDateRangeState(AppScope &) {}

void StatementDateRangeState::setPeriod(std::optional<StatementPeriod> period)
{
    // An equal period stops here, so choosing the same one again reloads no statement.
    if (period == m_period)
        return;
    m_period = std::move(period);
    emit periodChanged();
}

ContactStatementWatch::ContactStatementWatch(AppScope &scope, QString contactId, std::chrono::milliseconds serverLimit)
    : m_scope(scope), m_contactId(std::move(contactId)), m_serverLimit(serverLimit),
      m_statement([this](Statement::Run run) { return loadStatement(run); }, [this] { emit statementChanged(); }),
      m_balance([this](Balance::Run run) { return loadBalance(run); }, [this] { emit balanceChanged(); })
{
    connect(&scope.service<StatementDateRangeState>(), &StatementDateRangeState::periodChanged, this,
            &ContactStatementWatch::reloadStatement);
    // The balance follows the connection; the statement only its period.
    connect(&scope.connectivityMonitor(), &ConnectivityMonitor::changed, this, &ContactStatementWatch::reloadBalance);
    m_statement.read();
    m_balance.read();
}

ContactStatementWatch::~ContactStatementWatch() = default;

const std::vector<StatementEntry> &ContactStatementWatch::entries() const
{
    // Static, because the function returns a reference that must outlive the call while no
    // statement is loaded.
    static const std::vector<StatementEntry> none;
    return m_statement.value() ? *m_statement.value() : none;
}

void ContactStatementWatch::reloadStatement()
{
    m_statement.reset();
}

void ContactStatementWatch::reloadBalance()
{
    m_balance.invalidate();
}

// The watch itself is reached only while run is current: it may have gone during any wait.
QCoro::Task<std::vector<StatementEntry>> ContactStatementWatch::loadStatement(Statement::Run run)
{
    // Everything needed later is copied out of the members before the first wait; after it, only
    // locals are used, so a destroyed watch is never read.
    AppScope &scope = m_scope;
    const QString contactId = m_contactId;
    const std::chrono::milliseconds limit = m_serverLimit;
    ContactStatementRepository &repository = scope.service<ContactStatementRepository>();
    const std::optional<StatementPeriod> period = scope.service<StatementDateRangeState>().period();
    const std::optional<DateTime> from = period ? instantOf(period->start) : std::nullopt;
    const std::optional<DateTime> to = period ? instantOf(period->end) : std::nullopt;

    auto local = repository.getStatement(contactId, from, to);
    std::vector<StatementEntry> entries = co_await local;
    // Only an empty local statement asks the server, and only while a link is up.
    if (!run.current() || !entries.empty() || !scope.connectivityMonitor().latestOnline())
        co_return entries;
    auto fromServer = serverStatementWithin(repository, contactId, from, to, limit);
    std::optional<ContactStatementResult> server = co_await fromServer;
    // A server answer replaces the entries; without one, the empty local list is returned.
    if (server)
        entries = std::move(server->entries);
    co_return entries;
}

QCoro::Task<ContactBalanceSummary> ContactStatementWatch::loadBalance(Balance::Run run)
{
    AppScope &scope = m_scope;
    const QString contactId = m_contactId;
    const std::chrono::milliseconds limit = m_serverLimit;
    ContactStatementRepository &repository = scope.service<ContactStatementRepository>();

    try {
        auto freshness = repository.getBalanceLastUpdated(contactId);
        std::optional<QDateTime> lastUpdated = co_await freshness;
        // The run is checked first, as m_lastUpdated belongs to a watch that may be gone after the
        // wait.
        if (run.current() && lastUpdated != m_lastUpdated) {
            m_lastUpdated = std::move(lastUpdated);
            emit lastUpdatedChanged();
        }
    } catch (...) {
        // Without it the detail shows no freshness line; the balance still comes.
    }
    // A run that is no longer current ends with a zero-argument summary and spares the local read.
    if (!run.current())
        co_return ContactBalanceSummary{};

    ContactBalanceSummary summary;
    try {
        auto local = repository.getBalance(contactId);
        summary = co_await local;
    } catch (...) {
        // Logged here and thrown on: unlike the freshness, a failed local balance fails the whole
        // load, and the server isn't asked.
        qWarning().noquote() << u"ContactStatement: balance not read: "_qs + currentError();
        throw;
    }
    if (!run.current() || !scope.connectivityMonitor().latestOnline())
        co_return summary;
    // No bounds are passed, so the chosen period never affects the balance.
    auto fromServer = serverStatementWithin(repository, contactId, std::nullopt, std::nullopt, limit);
    const std::optional<ContactStatementResult> server = co_await fromServer;
    if (server)
        summary = {server->closingBalance, server->totalOwed, server->totalPaid};
    co_return summary;
}

std::shared_ptr<ContactStatementWatch> ContactStatementWatches::watch(const QString &contactId)
{
    // Indexing adds an empty entry for a new contact, whose lock gives null and falls through to
    // making a watch.
    if (auto kept = m_watches[contactId].lock())
        return kept;
    // Let go of the contacts nobody watches any more.
    std::erase_if(m_watches,
                  [&contactId](const auto &entry) { return entry.first != contactId && entry.second.expired(); });
    auto made = std::make_shared<ContactStatementWatch>(m_scope, contactId, m_serverLimit);
    // The map holds the watch only weakly: the caller must keep the returned pointer, and once the
    // last holder drops it, the next call makes a new watch that loads afresh.
    m_watches[contactId] = made;
    return made;
}
