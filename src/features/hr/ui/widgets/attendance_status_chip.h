#pragma once

#include <QAbstractButton>
#include <QColor>

// One status of the day's card: filled in its colour with a white label when it is the stored
// status, else its label in its colour on a faint tint with a border of it. The caller records
// the status on a tap; the chip does not select itself.
class AttendanceStatusChip : public QAbstractButton
{
    Q_OBJECT
public:
    AttendanceStatusChip(const QString &label, QColor color, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QColor m_color;
    bool m_selected = false;
};
