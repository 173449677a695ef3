#include "features/contacts/providers/statement_watch.h"

#include "core/app_scope.h"

StatementDateRangeState::StatementDateRangeState(AppScope &) {}

void StatementDateRangeState::setPeriod(std::optional<StatementPeriod> period)
{
    if (period == m_period)
        return;
    m_period = std::move(period);
    emit periodChanged();
}

ContactStatementWatch::ContactStatementWatch(AppScope &scope, QString contactId)
    : m_scope(scope), m_contactId(std::move(contactId))
{
}

ContactStatementWatch::~ContactStatementWatch() = default;

void ContactStatementWatch::reloadStatement() {}

std::shared_ptr<ContactStatementWatch> ContactStatementWatches::watch(const QString &contactId)
{
    if (auto kept = m_watches[contactId].lock())
        return kept;
    auto made = std::make_shared<ContactStatementWatch>(m_scope, contactId);
    m_watches[contactId] = made;
    return made;
}
