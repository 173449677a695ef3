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

// "Balance Sheet": assets, liabilities and equity with the net profit carried into it, as of the
// day kept in ReportState (or now), with the accounting equation and whether it holds, from the
// local books or the server's.
class BalanceSheetScreen : public QWidget
{
    Q_OBJECT

public:
    explicit BalanceSheetScreen(AppScope &scope, QWidget *parent = nullptr);
    ~BalanceSheetScreen() override;

    LocalReportFrame *frame() const { return m_frame; }
    LocalReportSource<BalanceSheetData> &source() { return *m_source; }
    VIconButton *dateButton() const { return m_date; }
    VIconButton *clearButton() const { return m_clear; }

    QCoro::Task<void> pickDate();

private:
    void showDate();
    void showFigures(const BalanceSheetData &data);

    AppScope &m_scope;
    LocalReportFrame *m_frame;
    VIconButton *m_date;
    VIconButton *m_clear;
    QVBoxLayout *m_column;
    QWidget *m_list;
    bool m_picking = false;
    std::unique_ptr<LocalReportSource<BalanceSheetData>> m_source;
};
