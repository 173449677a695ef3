#pragma once

#include <QObject>

class QAbstractItemView;
class QWidget;

// Keeps a screen's content clear of the buttons floating over its bottom edge (the narrow
// shell's round point-of-sale button, a list's add button). A list or a scrolling page that
// reaches down under them can be scrolled further by the room they take, so its last row comes
// out from under them; a screen whose bottom is fixed content (a bar of totals and a button)
// ends that much higher instead. The room is claimed by whoever floats the buttons; the
// screens' own code does nothing.
class VFloatingClearance : public QObject
{
    Q_OBJECT

public:
    // What is left between the buttons and the content they would cover.
    static constexpr int gap = 8;

    // Claims `room` pixels at the bottom of `holder` (0 gives them back): over the holder
    // itself, or, when it is a page stack, over each of its pages.
    static void reserve(QWidget *holder, int room);
    // The room claimed over this screen: by itself or by the page stack it is a page of.
    static int claimedOver(const QWidget *screen);
    // Gives the claimed room to the screen's content now; it follows by itself later.
    static void apply(QWidget *screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit VFloatingClearance(QWidget *holder);
    static VFloatingClearance *of(QWidget *holder);
    void watch(QWidget *screen);
    void schedule(QWidget *screen);
    static void extendScroll(QAbstractItemView *view);
};
