#pragma once

#include "shared/widgets/list_view_mode.h"

#include <QRect>
#include <QRectF>

#include <functional>
#include <optional>

class QListView;
class QPainter;
class QStyleOptionViewItem;

// The cell of a painted list of cards, as every document list lays it out: a bordered card with
// half a gap on each side, or, compact, the card's lines on each other with a hairline under
// each. Hovering tints the compact line and the card's border.
struct VCardCell
{
    // Where the card's content goes in the cell.
    static QRectF cardRect(const QRect &cell, ListViewMode mode, int gap);
    // The cell's height for a card `cardHeight` tall.
    static int height(int cardHeight, ListViewMode mode, int gap);
    // The card's frame, or the compact line's hover tint and hairline.
    static void paintFrame(QPainter &painter, const QStyleOptionViewItem &option, const QRectF &card,
                           ListViewMode mode);
    // A list view set up to lay such cells out: left to right, wrapping into the columns the
    // cells' width leaves, every cell one size, nothing selected, scrolled by the pixel, hovered
    // rows followed; the view's model and delegate are the screen's.
    static void setUpList(QListView *list);
    // Lays the cells out for the mode: the page holding the list gets the side insets (half the
    // screen's padding for compact lines, less half a gap for cards, which carry it themselves),
    // and `setCell` the width of one of one, two or three columns and the mode to draw in (a
    // board draws as the list).
    // `side` is the screen's padding when its other rows took theirs once, so the cards line up
    // with them; by default, that of the window's width now.
    static void layOut(QWidget *page, QListView *list, ListViewMode mode, int gap,
                       const std::function<void(int width, ListViewMode drawn)> &setCell,
                       std::optional<int> side = std::nullopt);
};
