#pragma once

#include "features/reports/data/daily_sales_report.h"
#include "features/reports/ui/widgets/local_report_source.h"

#include <QWidget>

#include <optional>

class AppScope;
class LocalReportFrame;
class VIconButton;

// The shop's sales per day over the kept period (this month so far until one is picked), under a
// strip naming the period; the local figures or, on demand, the server's.
class DailySalesScreen : public QWidget
{
public:
    explicit DailySalesScreen(AppScope &scope, QWidget *parent = nullptr);

    LocalReportFrame *frame() const { return m_frame; }
    VIconButton *rangeButton() const { return m_range; }
    LocalReportSource<DailySalesData> &source() { return *m_source; }

private:
    void showFigures(const DailySalesData &figures);
    void showPeriod();

    AppScope &m_scope;
    LocalReportFrame *m_frame;
    VIconButton *m_range;
    std::optional<LocalReportSource<DailySalesData>> m_source;
};
