#pragma once

#include "features/dashboard/ui/widgets/chart_totals.h"

#include <QWidget>

#include <functional>
#include <optional>

// The line under a revenue chart: the period's total in bold primary and, for the trend, a
// green or red badge with the change against the period before. Empty while there is nothing
// to total. The amount is written with the symbol asked for at each paint.
class TotalPill : public QWidget
{
    Q_OBJECT

public:
    using SymbolOf = std::function<QString()>;

    explicit TotalPill(SymbolOf symbol, QWidget *parent = nullptr);

    // The trend's form: a change badge when the previous period sold.
    void showTrend(double current, double previous);
    // The month's form: the total alone.
    void showTotal(double total);
    void clear();

    // What it shows now, the symbol read afresh.
    std::optional<ChartTotals::Pill> content() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Form { none, trend, total };
    bool english() const;

    SymbolOf m_symbol;
    Form m_form = Form::none;
    double m_current = 0;
    double m_previous = 0;
};
