/*
 * Keeps a button in its corner by hand, with no layout: the constructor places it and claims the
 * room it covers, and the event filter places it again when the screen changes size or direction,
 * is shown or gains a child.
 */
#include "shared/widgets/v_floating_add_button.h"

#include "shared/widgets/v_floating_clearance.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>

VFloatingAddButton::VFloatingAddButton(QWidget *screen)
    : VIconButton(VIcons::plus, QString(), VButtonVariant::primary, screen)
{
    setEdge(buttonEdge);
    setIconEdge(24);
    screen->installEventFilter(this);
    place();
    // The last rows of the screen's list scroll out from under the button.
    VFloatingClearance::reserve(screen, margin + buttonEdge + VFloatingClearance::gap);
}

bool VFloatingAddButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutDirectionChange:
        // A new child is stacked above its siblings, so the button has to be raised again.
        case QEvent::ChildAdded:
        case QEvent::Show:
            place();
            break;
        default:
            break;
        }
    }
    return VIconButton::eventFilter(watched, event);
}

void VFloatingAddButton::place()
{
    // On a screen 400 by 800 the button lands at x 400 - 56 - 16 = 328, or 16 from right to left,
    // and y 728.
    const QWidget *screen = parentWidget();
    const int size = edge();
    const bool rtl = screen->layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? margin : screen->width() - size - margin;
    setGeometry(x, screen->height() - size - margin, size, size);
    raise();
}
