#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

class AppScope;

// The last scan's report of this sign-in, held until the next scan replaces it: absent before
// the first, loading while one runs (the old report is let go), then the report or the error.
class DivergenceReportNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr bool dependsOnSignIn = true;
    enum class Status { absent, loading, data, error };

    explicit DivergenceReportNotifier(AppScope &scope);

    Status status() const { return m_status; }
    // Set only while the status is data.
    std::shared_ptr<const DivergenceReport> report() const { return m_report; }
    // Set only while the status is error.
    const QString &error() const { return m_error; }

    // Loading, the scan, then the report or the error. Never throws. When two run at once the
    // last to end sets the state.
    QCoro::Task<void> runDivergenceScan();
    // Puts a state as a scan would leave it (a report needs status data, an error status
    // error), for the screen's scenes and tests that show a report without a server.
    void publish(Status status, std::shared_ptr<const DivergenceReport> report = {}, QString error = {});

signals:
    void changed();

private:
    AppScope &m_scope;
    Status m_status = Status::absent;
    std::shared_ptr<const DivergenceReport> m_report;
    QString m_error;
};
