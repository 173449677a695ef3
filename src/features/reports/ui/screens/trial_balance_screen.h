#pragma once

#include "features/reports/data/ledger_report_types.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class AppScope;
class LocalReportFrame;
class QTableWidget;
class QVBoxLayout;
class VIconButton;
template <class T> class LocalReportSource;

// "Trial Balance": each leaf account's balance on its side, the two totals and whether they
// agree, for the period kept in ReportState (all dates until one is picked), from the local books
// or the server's.
class TrialBalanceScreen : public QWidget
{
    Q_OBJECT

public:
    explicit TrialBalanceScreen(AppScope &scope, QWidget *parent = nullptr);
    ~TrialBalanceScreen() override;

    LocalReportFrame *frame() const { return m_frame; }
    LocalReportSource<TrialBalanceData> &source() { return *m_source; }
    VIconButton *rangeButton() const { return m_range; }
    VIconButton *clearButton() const { return m_clear; }
    // The table of the figures shown; null while there are none or no entries.
    QTableWidget *table() const { return m_table; }

private:
    void showFigures(const TrialBalanceData &data);

    AppScope &m_scope;
    LocalReportFrame *m_frame;
    VIconButton *m_range;
    VIconButton *m_clear;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QTableWidget *m_table = nullptr;
    std::unique_ptr<LocalReportSource<TrialBalanceData>> m_source;
};
