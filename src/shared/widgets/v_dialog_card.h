#pragma once

#include <QWidget>

class QScrollArea;

// The card a dialog's content sits on: rounded by the dialog radius, white in the light theme
// and the dark card colour in the dark one.
class VDialogCard : public QWidget
{
public:
    using QWidget::QWidget;

    // Puts `body` on the card in an area as tall as the body asks when the window has room, that
    // scrolls the body when the card is held shorter (a short window), so what the card lays out
    // around it (its buttons) stays in view. The caller adds the area to the card's column.
    QScrollArea *scrolling(QWidget *body);

protected:
    void paintEvent(QPaintEvent *) override;
};
