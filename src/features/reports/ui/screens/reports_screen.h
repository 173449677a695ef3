#pragma once

#include <QWidget>

#include <vector>

class QAbstractButton;

// "Reports": the nine reports as a grid of cards, three across on a window at least 600 wide and
// two on a narrower one; a card pushes its report's route over the hub. It holds no data.
class ReportsScreen : public QWidget
{
    Q_OBJECT

public:
    // The reports' route names, in the order of the cards.
    static const std::vector<const char *> &routeNames();

    explicit ReportsScreen(QWidget *parent = nullptr);

    // The card that opens the route of that name; null for another name.
    QAbstractButton *card(const QString &routeName) const;
    int columnCount() const;
};
