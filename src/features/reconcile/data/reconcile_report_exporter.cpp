#include "features/reconcile/data/reconcile_report_exporter.h"

#include "core/app_scope.h"

ReconcileReportExporter::ReconcileReportExporter(AppScope &scope) : m_scope(scope) {}

QString ReconcileReportExporter::buildJson(const ReconcileHistoryState &, const DivergenceReport *) const
{
    return {};
}

QCoro::Task<QString> ReconcileReportExporter::exportAndShare(ReconcileHistoryState, std::shared_ptr<const DivergenceReport>)
{
    co_return QString();
}

QString ReconcileReportExporter::fileStamp(const DateTime &)
{
    return {};
}
