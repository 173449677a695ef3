#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class ChartNavArrow;
class VText;

// The previous arrow, the label of the period shown and the next arrow, in reading order (the
// previous arrow at the right in Arabic). An arrow that may not be used is dimmed and ignores
// taps. Named "<prefix>Previous", "<prefix>Label" and "<prefix>Next".
class ChartNavRow : public QWidget
{
    Q_OBJECT

public:
    ChartNavRow(const QString &namePrefix, std::function<void()> onPrevious, std::function<void()> onNext,
                QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const;
    void setNextAllowed(bool allowed);
    bool nextAllowed() const;

private:
    ChartNavArrow *m_previous;
    VText *m_label;
    ChartNavArrow *m_next;
};

// One small arrow button: a chevron pointing back or on as the layout reads.
class ChartNavArrow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int edge = 28;
    static constexpr qreal dimmed = 0.3;

    ChartNavArrow(bool forward, std::function<void()> onTap, QWidget *parent = nullptr);

    bool isAllowed() const { return m_allowed; }
    void setAllowed(bool allowed);
    bool pointsForward() const { return m_forward; }
    // Which chevron it draws now: right for "next" left to right, left for it right to left.
    bool pointsRight() const;

    QSize sizeHint() const override { return {edge, edge}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_forward;
    std::function<void()> m_onTap;
    bool m_allowed = true;
};
