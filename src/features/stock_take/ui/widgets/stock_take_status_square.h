#pragma once

#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QWidget>

// A rounded square in a colour at 12 % with an icon in the colour: a stock take's status on its
// card, a figure's kind on the report.
class StockTakeStatusSquare : public QWidget
{
    Q_OBJECT

public:
    StockTakeStatusSquare(VIconData icon, const QColor &color, int edge, QWidget *parent = nullptr);

    // The icon of a status on the list's cards.
    static VIconData iconOf(const QString &status);

    QSize sizeHint() const override { return {m_edge, m_edge}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VIconData m_icon;
    QColor m_color;
    int m_edge;
};
