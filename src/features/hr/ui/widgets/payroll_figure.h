#pragma once

#include <QColor>
#include <QWidget>

#include <vector>

class QGridLayout;
class VText;

// A small muted label over a figure, the figure laid out left to right in both languages yet
// standing under its label's start.
class PayrollFigure : public QWidget
{
    Q_OBJECT

public:
    PayrollFigure(const QString &label, const QString &value, bool bold, QWidget *parent = nullptr,
                  const QColor &color = QColor());

    VText *label() const { return m_label; }
    VText *value() const { return m_value; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void alignValue();

    VText *m_label;
    VText *m_value;
};

// Figures side by side in equal columns; where a column would grow too narrow for its caption
// they go two to a row.
class PayrollFigures : public QWidget
{
    Q_OBJECT

public:
    explicit PayrollFigures(QWidget *parent = nullptr);

    void add(PayrollFigure *figure);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int columns);

    QGridLayout *m_grid;
    std::vector<PayrollFigure *> m_figures;
    int m_columns = 0;
};

// The thin rule between a card's header and its figures, in the theme's border colour.
class PayrollRule : public QWidget
{
    Q_OBJECT

public:
    explicit PayrollRule(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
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
