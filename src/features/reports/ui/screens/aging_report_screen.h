#pragma once

#include "features/reports/data/aging_report.h"
#include "features/reports/ui/widgets/local_report_source.h"

#include <QWidget>

#include <optional>

class AppScope;
class LocalReportFrame;
class VSegmentedControl;

// The aging of what customers owe the shop or the shop owes its suppliers, the type chosen under
// the bar and kept between visits; the local figures or, on demand, the server's.
class AgingReportScreen : public QWidget
{
public:
    explicit AgingReportScreen(AppScope &scope, QWidget *parent = nullptr);

    LocalReportFrame *frame() const { return m_frame; }
    VSegmentedControl *typeControl() const { return m_type; }
    LocalReportSource<AgingReportData> &source() { return *m_source; }

private:
    void showFigures(const AgingReportData &figures);

    LocalReportFrame *m_frame;
    VSegmentedControl *m_type;
    QWidget *m_figures;
    // The type the running pull asked for: its figures are of that type whatever is chosen since.
    AgingType m_pulledType = AgingType::receivables;
    std::optional<LocalReportSource<AgingReportData>> m_source;
};
