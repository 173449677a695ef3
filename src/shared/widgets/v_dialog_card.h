#pragma once

#include <QWidget>

// The card a dialog's content sits on: rounded by the dialog radius, white in the light theme
// and the dark card colour in the dark one.
class VDialogCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override;
};
