/*
 * Stores the claimed room as a property of the holder and lets one event filter per holder watch
 * for changes that could move content. Such a change schedules a single deferred apply, which
 * gives the room to the pages and item views that scroll under the buttons or, when there are
 * none, to the screen's own bottom margin. What was given is recorded on the widgets themselves,
 * so a repeated run with the same room changes nothing.
 */
#include "shared/widgets/v_floating_clearance.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

namespace {
const char *const roomProperty = "floatingClearance";
const char *const paddedProperty = "floatingClearancePad";
const char *const baseProperty = "floatingClearanceBase";
const char *const viewRoomProperty = "floatingClearanceViewRoom";
const char *const viewMaxProperty = "floatingClearanceViewMax";

int roomOf(const QWidget *widget)
{
    return widget ? widget->property(roomProperty).toInt() : 0;
}

// Adds `pad` under the widget's own bottom margin, the one it had before any was added.
void padBottom(QWidget *widget, int pad)
{
    if (widget->property(paddedProperty).toInt() == pad)
        return;
    // The base is recorded once, before the first padding, so pads replace each other instead of
    // piling up: with a base of 12, a pad of 80 gives 92 and a later pad of 0 gives 12 again.
    if (!widget->property(baseProperty).isValid())
        widget->setProperty(baseProperty, widget->contentsMargins().bottom());
    QMargins margins = widget->contentsMargins();
    margins.setBottom(widget->property(baseProperty).toInt() + pad);
    widget->setProperty(paddedProperty, pad);
    widget->setContentsMargins(margins);
}

// A scrolling area inside another one scrolls with it: the outer one takes the room.
bool insideAnotherArea(const QWidget *area, const QWidget *screen)
{
    for (const QWidget *up = area->parentWidget(); up && up != screen; up = up->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(up))
            return true;
    return false;
}

bool reachesUnder(const QWidget *area, const QWidget *screen, int room)
{
    // bottom() is the last pixel row inside the box. With a screen 800 high and a room of 80, an
    // area from the top that is 720 high ends at 719 and stays clear; one pixel more and it
    // counts.
    const QRect box(area->mapTo(screen, QPoint(0, 0)), area->size());
    return room > 0 && box.height() > 0 && box.bottom() >= screen->height() - room;
}

// Some row of the view lies in the band the buttons cover.
bool rowInBand(const QAbstractItemView *view, int room)
{
    const QWidget *viewport = view->viewport();
    // Probes three columns every 8 pixels, as a row need not fill the width. A viewport 600 high
    // with a room of 80 is probed from 520 down; one lower than the room is probed from its top.
    const int y = std::max(0, viewport->height() - room);
    for (const int x : {viewport->width() / 10, viewport->width() / 2, viewport->width() * 9 / 10})
        for (int at = y; at < viewport->height(); at += 8)
            if (view->indexAt(QPoint(x, at)).isValid())
                return true;
    return false;
}
} // namespace

VFloatingClearance::VFloatingClearance(QWidget *holder) : QObject(holder)
{
    setObjectName(QStringLiteral("floatingClearance"));
    holder->installEventFilter(this);
    if (auto *stack = qobject_cast<QStackedWidget *>(holder))
        for (int i = 0; i < stack->count(); ++i)
            watch(stack->widget(i));
}

VFloatingClearance *VFloatingClearance::of(QWidget *holder)
{
    // Reuses the holder's filter, so claiming again only changes the number. A new one becomes the
    // holder's child and is deleted with it.
    for (QObject *child : holder->children())
        if (auto *clearance = qobject_cast<VFloatingClearance *>(child))
            return clearance;
    return new VFloatingClearance(holder);
}

void VFloatingClearance::reserve(QWidget *holder, int room)
{
    if (!holder)
        return;
    holder->setProperty(roomProperty, std::max(0, room));
    VFloatingClearance *clearance = of(holder);
    if (auto *stack = qobject_cast<QStackedWidget *>(holder)) {
        for (int i = 0; i < stack->count(); ++i)
            clearance->schedule(stack->widget(i));
    } else {
        clearance->schedule(holder);
    }
}

int VFloatingClearance::claimedOver(const QWidget *screen)
{
    const QWidget *parent = screen->parentWidget();
    // The larger claim wins, not the sum, since both cover the same bottom edge: 80 on the screen
    // and 72 on its stack give 80.
    const int stackRoom = qobject_cast<const QStackedWidget *>(parent) ? roomOf(parent) : 0;
    return std::max(roomOf(screen), stackRoom);
}

void VFloatingClearance::apply(QWidget *screen)
{
    const int room = claimedOver(screen);
    bool scrolls = false;
    for (QAbstractScrollArea *area : screen->findChildren<QAbstractScrollArea *>()) {
        if (insideAnotherArea(area, screen))
            continue;
        // An area that does not reach under the buttons gets 0, which also takes back a page's
        // earlier padding.
        const int pad = reachesUnder(area, screen, room) ? room : 0;
        scrolls = scrolls || pad > 0;
        if (auto *page = qobject_cast<QScrollArea *>(area); page && page->widget()) {
            padBottom(page->widget(), pad);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(area)) {
            // An unchanged pad must stop here: going on would reset the recorded maximum, and the
            // room would be added a second time to a range already extended.
            if (view->property(viewRoomProperty).toInt() == pad)
                continue;
            view->setProperty(viewRoomProperty, pad);
            if (!view->property(viewMaxProperty).isValid())
                QObject::connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, view,
                                 [view] { extendScroll(view); });
            // No recorded maximum yet also means not yet connected, so the connection is made
            // once. The -1 matches no real maximum and gets extendScroll past its early return.
            view->setProperty(viewMaxProperty, -1);
            extendScroll(view);
        }
    }
    padBottom(screen, scrolls ? 0 : room);
}

void VFloatingClearance::extendScroll(QAbstractItemView *view)
{
    QScrollBar *bar = view->verticalScrollBar();
    // The range this set itself comes back here: it stays.
    if (bar->maximum() == view->property(viewMaxProperty).toInt())
        return;
    const int room = view->property(viewRoomProperty).toInt();
    // Only a view scrolled by the pixel can be scrolled past its last row.
    const bool byPixel = view->verticalScrollMode() == QAbstractItemView::ScrollPerPixel;
    const int natural = bar->maximum();
    // A list that fits and has no row under the buttons is not made scrollable. Otherwise a
    // maximum of 300 with a room of 80 becomes 380.
    const bool needed = room > 0 && byPixel && (natural > 0 || rowInBand(view, room));
    const int extended = natural + (needed ? room : 0);
    // Recorded before setMaximum, which emits rangeChanged and calls this again at once; recorded
    // later, the extended value would be taken for a natural one and extended without end.
    view->setProperty(viewMaxProperty, extended);
    if (extended != natural)
        bar->setMaximum(extended);
}

bool VFloatingClearance::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    auto *holder = qobject_cast<QWidget *>(parent());
    if (watched == holder && qobject_cast<QStackedWidget *>(holder)) {
        if (event->type() == QEvent::ChildAdded) {
            if (auto *page = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
                watch(page);
                schedule(page);
            }
        } else if (event->type() == QEvent::Resize) {
            // Only the page in view is handled here; the others are watched too and catch up on
            // their own Show.
            auto *stack = static_cast<QStackedWidget *>(holder);
            if (stack->currentWidget())
                schedule(stack->currentWidget());
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
    case QEvent::ChildAdded:
        schedule(widget);
        break;
    default:
        break;
    }
    return false;
}

void VFloatingClearance::watch(QWidget *screen)
{
    screen->installEventFilter(this);
}

void VFloatingClearance::schedule(QWidget *screen)
{
    // Once the layouts have placed everything, and once for every burst of changes.
    if (screen->property("floatingClearanceScheduled").toBool())
        return;
    screen->setProperty("floatingClearanceScheduled", true);
    // The page may be deleted before the timer fires, hence the QPointer. The flag is cleared
    // before apply, so changes that apply itself causes can schedule another run.
    QTimer::singleShot(0, this, [screen = QPointer<QWidget>(screen)] {
        if (!screen)
            return;
        screen->setProperty("floatingClearanceScheduled", false);
        apply(screen);
    });
}
