#pragma once

#include "features/reconcile/data/reconcile_history.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class AppScope;

// The reconciliation report: the scan with every divergence and the recorded batch runs, as one
// JSON file under "reconcile_reports" in the data folder, then offered through the share host.
class ReconcileReportExporter
{
public:
    static constexpr const char *folderName = "reconcile_reports";
    static constexpr const char *shareSubject = "Veltano reconciliation report";

    explicit ReconcileReportExporter(AppScope &scope);

    // The report's text, with the device, the sign-in and the time at this moment.
    QString buildJson(const ReconcileHistoryState &history, const DivergenceReport *report) const;
    // Writes the report and offers it; gives the written file's path. A failure to write
    // reaches the caller; a failed share is only logged.
    QCoro::Task<QString> exportAndShare(ReconcileHistoryState history, std::shared_ptr<const DivergenceReport> report);

    // "yyyyMMdd_HHmmss" of the moment in UTC.
    static QString fileStamp(const DateTime &at);

    void setClock(std::function<DateTime()> clock) { m_clock = std::move(clock); }

private:
    AppScope &m_scope;
    std::function<DateTime()> m_clock = &DateTime::now;
};
