#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// One entry of the status legend: a small rounded square in the status colour, the label, and
// the count in parentheses in smaller, faded type. The label is plain text.
class LegendItem : public QWidget
{
    Q_OBJECT

public:
    LegendItem(const QColor &color, const QString &label, int count, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString countText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_color;
    QString m_label;
    int m_count;
};

// The three still rows the best-seller card shows when there is nothing to rank: a faded rank
// in a box and a thin bar filled 80, 55 and 30 % from the leading edge.
class ProductPlaceholderRows : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rows = 3;
    static constexpr int rowHeight = 34;
    explicit ProductPlaceholderRows(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {200, rows * rowHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
