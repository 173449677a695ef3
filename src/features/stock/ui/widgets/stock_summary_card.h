#pragma once

#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QWidget>

// One figure of the stock list's summary: an icon, the figure in bold in the card's colour and
// its label under it, on a second line where one is too narrow (three cards at phone width).
class StockSummaryCard : public QWidget
{
    Q_OBJECT

public:
    StockSummaryCard(VIconData icon, const QString &label, QWidget *parent = nullptr);

    QString figure() const { return m_figure; }
    QString label() const { return m_label; }
    QColor color() const { return m_color; }
    void setFigure(const QString &figure, const QColor &color);
    // The label's lines as the card draws them at its width; only a label longer than two lines
    // ends cut, with an ellipsis.
    QStringList labelLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    VIconData m_icon;
    QString m_label;
    QString m_figure;
    QColor m_color;
};
