#pragma once

#include <QWidget>

#include <utility>

// One dot per page; the dot of the current page stretches towards the next one while the pages
// move and lets go of the old one past halfway, like a worm. Follows the reading direction.
class WormPageIndicator : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal dotSize = 8;
    static constexpr qreal spacing = 12;
    static constexpr qreal restOpacity = 0.4;

    explicit WormPageIndicator(int count, QWidget *parent = nullptr);

    int count() const { return m_count; }
    qreal position() const { return m_position; }
    void setPosition(qreal position);

    // The horizontal extent of the active dot, from its start to its end along the reading
    // direction, in left-to-right coordinates from the first dot's leading edge.
    std::pair<qreal, qreal> wormSpan() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int m_count;
    qreal m_position = 0;
};
