#pragma once

#include <QWidget>

class QVBoxLayout;

// A panel sliding up from the bottom of the window over a dimmed barrier. The sheet owns its
// content; tapping the barrier or pressing Escape dismisses it. It deletes itself once closed.
class VSheet : public QWidget
{
    Q_OBJECT
public:
    // Opens a sheet over the window of `context` holding `content`. `heightFraction` is the
    // share of the window the panel may take at most.
    static VSheet *open(QWidget *context, QWidget *content, qreal heightFraction = 0.95);

    QWidget *content() const { return m_content; }
    QWidget *panel() const { return m_panel; }
    bool isClosed() const { return m_closed; }
    // Closes the sheet; `closed` fires once.
    void close();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VSheet(QWidget *window, QWidget *content, qreal heightFraction);
    void place();

    QWidget *m_panel;
    QWidget *m_content;
    qreal m_heightFraction;
    bool m_closed = false;
};
