#pragma once

#include "shared/widgets/v_icons.h"

#include <QWidget>

class QStackedLayout;
class QVariantAnimation;
class VIcon;
class VText;

// Where a dashboard chart stands, in the chart's own area: a small spinner while its figures
// load, an icon over a message when there is nothing to draw, the message alone when the
// figures could not be read, else the chart. Pages are named "<prefix>Loading", "<prefix>Empty"
// and "<prefix>Failed".
class ChartAreaStates : public QWidget
{
    Q_OBJECT

public:
    enum class View { loading, empty, failed, chart };

    ChartAreaStates(const QString &namePrefix, QWidget *chart, VIconData emptyIcon, QWidget *parent = nullptr);

    View view() const { return m_view; }
    void show(View view);
    // The message of the empty and the failed page.
    void setMessage(const QString &message);
    QString message() const;
    QWidget *chart() const { return m_chart; }

private:
    QStackedLayout *m_pages;
    QWidget *m_loading;
    QWidget *m_empty;
    QWidget *m_failed;
    QWidget *m_chart;
    VText *m_emptyText;
    VText *m_failedText;
    View m_view = View::loading;
};

// The small turning ring of a chart that is loading (2 wide); still while motion is off.
class ChartSpinner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int edge = 24;
    explicit ChartSpinner(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {edge, edge}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_turn;
};
