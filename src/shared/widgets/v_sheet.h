#pragma once

#include <QWidget>

#include <chrono>
#include <optional>

class QVariantAnimation;

// A panel sliding up from the bottom of the window over a dimmed barrier. The sheet owns its
// content; tapping the barrier or pressing Escape dismisses it. It deletes itself once closed.
// A draggable sheet has a height of its own, a share of the window that the user changes by
// dragging the panel (its handle, or any part of it that does not take the press itself).
class VSheet : public QWidget
{
    Q_OBJECT
public:
    // How long the panel takes to slide in and the barrier to darken.
    static constexpr std::chrono::milliseconds entranceDuration{250};

    // The shares of the window height a draggable sheet keeps between, and the one it opens at.
    struct DragRange
    {
        qreal min;
        qreal initial;
        qreal max;
    };

    // Opens a sheet over the window of `context` holding `content`. `heightFraction` is the
    // share of the window the panel may take at most; the panel is as high as its content.
    static VSheet *open(QWidget *context, QWidget *content, qreal heightFraction = 0.95);
    // Opens a sheet that the user drags between range.min and range.max of the window height.
    static VSheet *openDraggable(QWidget *context, QWidget *content, DragRange range);

    QWidget *content() const { return m_content; }
    QWidget *panel() const { return m_panel; }
    bool isClosed() const { return m_closed; }
    // Closes the sheet; `closed` fires once.
    void close();
    // Closes the sheet that holds `content`, if one does.
    static void closeHolding(QWidget *content);

    const std::optional<DragRange> &dragRange() const { return m_drag; }
    // The share of the window a draggable sheet takes now.
    qreal panelFraction() const { return m_fraction; }
    // Sets that share, kept inside the drag range.
    void setPanelFraction(qreal fraction);
    // The slide-in; finished (or never started, with motion off) once the panel is in place.
    QVariantAnimation *entrance() const { return m_entrance; }
    // 0 while the panel is below the window, 1 once it is in place.
    qreal entranceProgress() const;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VSheet(QWidget *window, QWidget *content, qreal heightFraction, std::optional<DragRange> drag);
    static VSheet *show(QWidget *context, VSheet *sheet);
    void place();
    bool handleDrag(QEvent *event);

    QWidget *m_panel;
    QWidget *m_content;
    qreal m_heightFraction;
    std::optional<DragRange> m_drag;
    qreal m_fraction = 0;
    QVariantAnimation *m_entrance;
    // Where a drag of the panel started: the pointer's global height and the share then.
    std::optional<std::pair<qreal, qreal>> m_dragStart;
    // Sliding in: from construction until the entrance has run.
    bool m_entering = false;
    bool m_closed = false;
};
