#pragma once

#include <QWidget>

// A flat card of the product detail: the card colour inside a thin outline with corners of 12.
class OutlinedCard : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
