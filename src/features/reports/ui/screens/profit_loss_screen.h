#pragma once

#include "features/reports/data/ledger_report_types.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class AppScope;
class LocalReportFrame;
class QVBoxLayout;
class VIconButton;
template <class T> class LocalReportSource;

// "Profit & Loss": revenue and expense accounts with their totals and the net profit or loss
// for the period kept in ReportState, from the local books or the server's.
class ProfitLossScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ProfitLossScreen(AppScope &scope, QWidget *parent = nullptr);
    ~ProfitLossScreen() override;

    LocalReportFrame *frame() const { return m_frame; }
    LocalReportSource<ProfitLossData> &source() { return *m_source; }
    VIconButton *rangeButton() const { return m_range; }
    VIconButton *clearButton() const { return m_clear; }

private:
    void showFigures(const ProfitLossData &data);

    AppScope &m_scope;
    LocalReportFrame *m_frame;
    VIconButton *m_range;
    VIconButton *m_clear;
    QVBoxLayout *m_column;
    QWidget *m_list;
    std::unique_ptr<LocalReportSource<ProfitLossData>> m_source;
};
