#pragma once

#include "features/orders/providers/orders_view_mode.h"

#include <QToolButton>

class QMenu;

// The app-bar button of the order list that picks its layout: the face shows the current
// mode's icon, the menu lists the five modes with the current one in the primary colour and
// bold.
class OrdersViewModeAction : public QToolButton
{
    Q_OBJECT

public:
    explicit OrdersViewModeAction(OrdersViewModeController &controller, QWidget *parent = nullptr);

    QMenu *modeMenu() const { return m_menu; }
    QAction *actionFor(OrdersViewMode mode) const;

    // The menu's icon of a mode; compact's is mirrored right to left.
    static QIcon iconFor(OrdersViewMode mode, const QColor &color, bool rightToLeft);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    OrdersViewModeController &m_controller;
    QMenu *m_menu;
};
