/*
 * Builds the kept periods and ties everything kept to the signed-in tenant. Each sign-in change
 * runs through followSignIn, which compares tenants and calls dropAll only when a known one is
 * replaced.
 */
#include "features/reports/providers/report_state.h"

#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"

ReportState::ReportState(AppScope &scope) : m_scope(scope)
{
    // Going through this, not a copy of m_clock, lets a later setClock reach the filters already
    // built.
    const auto clock = [this] { return m_clock(); };
    const auto dates = [&](KeptDateFilter::FirstValue first) { return std::make_unique<KeptDateFilter>(first, clock); };
    m_trialBalanceDates = dates(KeptDateFilter::FirstValue::allDates);
    m_profitLossDates = dates(KeptDateFilter::FirstValue::allDates);
    m_dailySalesDates = dates(KeptDateFilter::FirstValue::monthToDate);
    m_soldGoodsDates = dates(KeptDateFilter::FirstValue::monthToDate);
    m_purchasedGoodsDates = dates(KeptDateFilter::FirstValue::monthToDate);
    m_salesPerformanceDates = dates(KeptDateFilter::FirstValue::monthToDate);
    m_balanceSheetDate = std::make_unique<KeptReportValue<std::optional<QDate>>>();
    AuthNotifier &auth = scope.authNotifier();
    followSignIn();
    connect(&auth, &AuthNotifier::changed, this, &ReportState::followSignIn);
}

ReportState::~ReportState() = default;

void ReportState::followSignIn()
{
    const AuthState &state = m_scope.authNotifier().state();
    if (state.loading)
        return;
    // A renewed token names the same tenant: nothing goes.
    const std::optional<QString> tenant = state.isSignedIn() ? state.tenantDomain : std::nullopt;
    // The first settled state only records its tenant; nothing is dropped, as no earlier sign-in
    // was known. Signed out is a known state too, so signing in from it drops everything.
    const bool known = m_tenant.has_value();
    if (known && *m_tenant == tenant)
        return;
    m_tenant = tenant;
    if (known)
        dropAll();
}

void ReportState::dropAll()
{
    // Periods go before the kept entries: their changed() resets the figures that follow them, and
    // the figures' own drop then discards whatever that began.
    for (KeptDateFilter *dates : {m_trialBalanceDates.get(), m_profitLossDates.get(), m_dailySalesDates.get(),
                                  m_soldGoodsDates.get(), m_purchasedGoodsDates.get(), m_salesPerformanceDates.get()})
        dates->drop();
    m_balanceSheetDate->drop();
    for (const Slot &slot : m_kept)
        slot.entry->drop();
    emit dropped();
}
