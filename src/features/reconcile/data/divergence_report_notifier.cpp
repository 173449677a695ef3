/*
 * Runs a divergence scan and holds its outcome for listeners; status, report and error are set
 * together before changed is emitted, so a slot reads a matching set.
 */
#include "features/reconcile/data/divergence_report_notifier.h"

#include "core/app_scope.h"
#include "core/utils/current_error.h"
#include "features/reconcile/data/divergence_scanner.h"

#include <QDebug>

DivergenceReportNotifier::DivergenceReportNotifier(AppScope &scope) : m_scope(scope) {}

QCoro::Task<void> DivergenceReportNotifier::runDivergenceScan()
{
    m_status = Status::loading;
    m_report.reset();
    m_error.clear();
    emit changed();
    try {
        auto scanned = m_scope.service<DivergenceScanner>().scan();
        DivergenceReport report = co_await scanned;
        // Shared and const, so a reader keeps its report after the next scan resets this pointer.
        m_report = std::make_shared<const DivergenceReport>(std::move(report));
        m_status = Status::data;
    } catch (...) {
        m_error = currentError();
        qWarning().noquote() << "DivergenceScanner: scan failed: " + m_error;
        m_status = Status::error;
    }
    emit changed();
}

void DivergenceReportNotifier::publish(Status status, std::shared_ptr<const DivergenceReport> report, QString error)
{
    m_status = status;
    // A report given with another status is dropped, as is an error below.
    m_report = status == Status::data ? std::move(report) : nullptr;
    m_error = status == Status::error ? std::move(error) : QString();
    emit changed();
}
