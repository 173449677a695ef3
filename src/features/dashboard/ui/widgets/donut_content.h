#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>
#include <vector>

class ChartCanvas;
class QPieSeries;

// The order-status donut: one section per status from the top, clockwise, 3 apart around a
// hole of radius 52, the number of orders in the middle. The section under the pointer is drawn
// wider (32 instead of 24) with a soft border and its share written on it; leaving the chart, or
// lifting the pointer, takes the highlight off. With no sections it is a faint empty ring at 0.
class DonutContent : public QWidget
{
    Q_OBJECT

public:
    struct Section
    {
        QColor color;
        int count = 0;
        double percentage = 0;
    };

    static constexpr qreal holeRadius = 52;
    static constexpr qreal ringWidth = 24;
    static constexpr qreal highlightedWidth = 32;
    static constexpr qreal gap = 3;
    static constexpr qreal emptyEdge = 120;
    static constexpr std::chrono::milliseconds changeDuration{150};

    explicit DonutContent(QWidget *parent = nullptr);

    // The highlight starts off again.
    void setSections(std::vector<Section> sections);
    const std::vector<Section> &sections() const { return m_sections; }

    // The highlighted section, -1 for none.
    int highlightedIndex() const { return m_highlighted; }
    // The section drawn at a point of this widget, -1 for none.
    int sectionAt(QPointF position) const;
    // The middle of a section's ring, in this widget's coordinates (for pointing at it).
    QPointF sectionCentre(int index) const;
    // "45%" on the highlighted section.
    QString highlightTitle() const;
    int totalCount() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();
    void fitPie();
    void paintOver(QPainter &painter);
    void setHighlighted(int index);
    QPointF centre() const;
    // Where each section starts and how far it runs, in degrees clockwise from the top.
    std::pair<qreal, qreal> span(int index) const;

    ChartCanvas *m_canvas;
    QPieSeries *m_pie;
    std::vector<Section> m_sections;
    int m_highlighted = -1;
};
