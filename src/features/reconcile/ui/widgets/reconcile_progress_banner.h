#pragma once

#include <QWidget>

class VText;

// The banner over the bottom of the list while a batch runs: a spinner, the step just finished
// on one line, "step / total", and a thin bar filled to the share done, on the primary
// container colour.
class ReconcileProgressBanner : public QWidget
{
    Q_OBJECT

public:
    explicit ReconcileProgressBanner(QWidget *parent = nullptr);

    void setProgress(int step, int total, const QString &label);
    // The share the bar is filled to: step over total within 0 and 1, full when there is no step.
    static qreal share(int step, int total);

    QString label() const;
    QString countText() const;
    qreal filled() const { return m_share; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VText *m_label;
    VText *m_count;
    qreal m_share = 0;
};
