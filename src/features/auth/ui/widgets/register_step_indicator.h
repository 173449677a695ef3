#pragma once

#include <QStringList>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

// Where the user is in the registration: a row of bars, then a numbered circle and a label per
// step. Steps before the current one are done (a check mark), the current one is outlined in
// the accent, later ones are muted. A change of step fades the bars and the circles over.
class RegisterStepIndicator : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds barDuration{300};
    static constexpr std::chrono::milliseconds circleDuration{250};
    static constexpr int barHeight = 4;
    static constexpr int barGap = 3;
    static constexpr int rowGap = 16;
    static constexpr int circleSize = 36;
    static constexpr int labelGap = 6;
    static constexpr int labelSize = 12;

    enum class StepState { done, current, pending };

    RegisterStepIndicator(int current, QStringList labels, QWidget *parent = nullptr);

    int current() const { return m_current; }
    void setCurrent(int current);
    QStringList labels() const { return m_labels; }
    void setLabels(const QStringList &labels);
    int count() const { return int(m_labels.size()); }
    StepState stateOf(int index) const { return stateAt(index, m_current); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static StepState stateAt(int index, int current);
    QColor barColor(StepState state) const;
    QColor circleFill(StepState state) const;
    QColor circleBorder(StepState state) const;
    QColor inkColor(StepState state) const;
    qreal progressOf(const QVariantAnimation *animation) const;

    int m_current;
    int m_previous;
    QStringList m_labels;
    QVariantAnimation *m_bars = nullptr;
    QVariantAnimation *m_circles = nullptr;
};
