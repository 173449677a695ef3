#pragma once

#include <QWidget>

#include <vector>

class QVariantAnimation;

// Pages side by side, one filling the view at a time, moved by dragging, by the arrow keys or
// by animateToPage(). The position is in pages (1.5 is halfway from the second page to the
// third) and runs with the reading direction: in a right-to-left layout the next page comes in
// from the left.
class PageView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int defaultMoveMs = 350;
    // A drag that carries the page this share of the width turns it; a shorter one springs back.
    static constexpr qreal turnShare = 0.2;

    explicit PageView(QWidget *parent = nullptr);

    // Adds a page at the end; the view takes ownership.
    void addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    QWidget *page(int index) const { return m_pages.at(size_t(index)); }

    qreal position() const { return m_position; }
    // The page in the middle of the view.
    int currentPage() const { return m_current; }

    // Moves to the page with an ease-in-out animation of moveDurationMs(); at once when that is 0.
    void animateToPage(int index);
    void jumpToPage(int index);
    int moveDurationMs() const { return m_moveMs; }
    void setMoveDurationMs(int ms) { m_moveMs = ms; }

signals:
    void positionChanged(qreal position);
    void currentPageChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setPosition(qreal position);
    void layOutPages();
    int clampIndex(int index) const;
    // +1 when later pages lie to the right, -1 in a right-to-left layout.
    int forward() const { return isRightToLeft() ? -1 : 1; }
    // The page a drag that ended at the current position settles on.
    int settleTarget(qreal moved) const;

    std::vector<QWidget *> m_pages;
    QVariantAnimation *m_animation;
    qreal m_position = 0;
    int m_current = 0;
    int m_moveMs = defaultMoveMs;
    bool m_dragging = false;
    qreal m_dragStartX = 0;
    qreal m_dragStartPosition = 0;
};
