#pragma once

#include <QColor>
#include <QWidget>

// The match percentage as a ring 72 across: filled to the percentage in its colour over a pale
// track of it, with a check in the centre from 99.5 up and a sync warning below.
class ScoreRing : public QWidget
{
    Q_OBJECT

public:
    static constexpr int edge = 72;

    ScoreRing(double percentage, const QColor &color, QWidget *parent = nullptr);

    double percentage() const { return m_percentage; }
    bool showsCheck() const { return m_percentage >= 99.5; }
    QSize sizeHint() const override { return {edge, edge}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_percentage;
    QColor m_color;
};
