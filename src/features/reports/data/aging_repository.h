#pragma once

#include "core/db/date_time.h"
#include "features/reports/data/aging_report.h"

#include <QCoroTask>

class AppScope;

// What each customer owes, or what the shop owes each supplier, by the age of the counted
// vouchers behind it (a scope service: scope.service<AgingRepository>()). Only the lines on the
// account holding the type's default role count ("accounts_receivable" or "accounts_payable"):
// a voucher's other lines are its cash, sales or stock, not the contact's debt. Without that
// account the report is empty. Reads only.
class AgingRepository
{
public:
    explicit AgingRepository(AppScope &scope) : m_scope(scope) {}

    // Buckets as of now: current from the local midnight 30 calendar days before today, 31 to 60
    // from the one 60 days before, 61 to 90 from the one 90 days before, then over 90.
    QCoro::Task<AgingReportData> getAgingReport(AgingType type, DateTime now = DateTime::now());

    // The role of the account a type's lines are on.
    static QString accountRole(AgingType type);

private:
    AppScope &m_scope;
};
