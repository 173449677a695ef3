#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A dashed horizontal rule across the whole width it is given, `thickness` high. The dashes
// start at the left edge in both layout directions.
class VDashedDivider : public QWidget
{
    Q_OBJECT

public:
    explicit VDashedDivider(QWidget *parent = nullptr);

    // By default the theme's border colour.
    std::optional<QColor> color() const { return m_color; }
    void setColor(const std::optional<QColor> &color);
    QColor resolvedColor() const;
    qreal dash() const { return m_dash; }
    void setDash(qreal dash);
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);
    int thickness() const { return m_thickness; }
    void setThickness(int thickness);

    QSize sizeHint() const override { return {m_thickness, m_thickness}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::optional<QColor> m_color;
    qreal m_dash;
    qreal m_gap;
    int m_thickness = 1;
};
