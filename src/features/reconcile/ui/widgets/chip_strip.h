#pragma once

#include <QScrollArea>

class QHBoxLayout;

// A row of chips that scrolls sideways when it is wider than the screen, with no scroll bar in
// the way: the category chips and the record bar of the reconciliation list.
class ChipStrip : public QScrollArea
{
    Q_OBJECT

public:
    explicit ChipStrip(QWidget *parent = nullptr);

    void addChip(QWidget *chip);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QWidget *m_row;
    QHBoxLayout *m_layout;
};
