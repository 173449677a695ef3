#pragma once

#include <QColor>
#include <QWidget>

class VText;

// A small muted label over a figure, the figure laid out left to right in both languages.
class PayrollFigure : public QWidget
{
    Q_OBJECT

public:
    PayrollFigure(const QString &label, const QString &value, bool bold, QWidget *parent = nullptr,
                  const QColor &color = QColor());

    VText *label() const { return m_label; }
    VText *value() const { return m_value; }

private:
    VText *m_label;
    VText *m_value;
};

// A circle holding an employee's initial.
class PayrollAvatar : public QWidget
{
    Q_OBJECT

public:
    PayrollAvatar(const QString &initial, const QColor &fill, const QColor &ink, QWidget *parent = nullptr);

    QString initial() const { return m_initial; }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initial;
    QColor m_fill;
    QColor m_ink;
};
