/*
 * Works out where cards sit in a wrapping list view and paints their frames. height() adds around
 * a card what cardRect() takes off again, so both must get the same mode and gap, and layOut()
 * counts on the half gap inside each cell when it sets the page margins. Nothing is kept between
 * calls.
 */
#include "shared/widgets/v_card_cell.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"

#include <QLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>

#include <algorithm>

QRectF VCardCell::cardRect(const QRect &cell, ListViewMode mode, int gap)
{
    if (mode == ListViewMode::compact)
        return QRectF(cell).adjusted(0, -4, 0, 4);
    const qreal half = gap / 2.0;
    return QRectF(cell).adjusted(half, half, -half, -half);
}

int VCardCell::height(int cardHeight, ListViewMode mode, int gap)
{
    // Compact lines sit on each other, a hairline between them.
    return mode == ListViewMode::compact ? cardHeight - 8 : cardHeight + gap;
}

void VCardCell::paintFrame(QPainter &painter, const QStyleOptionViewItem &option, const QRectF &card, ListViewMode mode)
{
    const AppTheme &theme = AppTheme::of(option.widget);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (mode == ListViewMode::compact) {
        if (hovered)
            painter.fillRect(option.rect, AppColors::withOpacity(theme.colorScheme.primary, 0.06));
        painter.setPen(QPen(theme.mode.border, AppStroke::hairline));
        // QRect::bottom() is the last pixel row, so the half centres the line in it: a cell of
        // rows 0 to 51 gets its line at 51.5.
        const qreal bottom = option.rect.bottom() + 0.5;
        painter.drawLine(QPointF(option.rect.left(), bottom), QPointF(option.rect.right(), bottom));
    } else {
        const qreal radius = AppRadius::cardBorder;
        const qreal half = AppStroke::hairline / 2;
        QPainterPath frame;
        frame.addRoundedRect(card.adjusted(half, half, -half, -half), radius, radius);
        painter.fillPath(frame, theme.mode.card);
        // The border as the ring a hairline pen would stroke along the frame, filled: stroking
        // rasterises the whole card and costs ten times as much, on every card of every paint.
        QPainterPath border;
        border.addRoundedRect(card, radius + half, radius + half);
        border.addRoundedRect(card.adjusted(2 * half, 2 * half, -2 * half, -2 * half), radius - half, radius - half);
        border.setFillRule(Qt::OddEvenFill);
        painter.fillPath(border,
                         hovered ? AppColors::withOpacity(theme.colorScheme.primary, 0.5) : theme.mode.border);
    }
    painter.restore();
}

void VCardCell::setUpList(QListView *list)
{
    list->setViewMode(QListView::ListMode);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    // The view measures one item for the whole list, so the delegate must give the same size for
    // each row.
    list->setUniformItemSizes(true);
    list->setSpacing(0);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport equally wide for short and long lists, and
    // layOut() divides that width.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setMouseTracking(true);
    list->viewport()->setAutoFillBackground(false);
    list->setCursor(Qt::PointingHandCursor);
}

void VCardCell::layOut(QWidget *page, QListView *list, ListViewMode mode, int gap,
                       const std::function<void(int width, ListViewMode drawn)> &setCell, std::optional<int> padding)
{
    const int side = padding.value_or(int(ResponsiveContext::contentPadding(page)));
    // With a side of 24 and a gap of 12 the page gets 18, and the 6 inside the cell makes up the
    // 24.
    const int inset = mode == ListViewMode::compact ? side / 2 : side - gap / 2;
    page->layout()->setContentsMargins(inset, 0, inset, 0);
    // The pixel kept back leaves slack before the last column would wrap, and the floor of 120
    // keeps a viewport without width from giving cells of zero or less. A viewport of 1001 gives
    // 1000, or 333 for each of three columns.
    const int width = std::max(120, list->viewport()->width() - 1);
    const int columns = mode == ListViewMode::grid2 ? 2 : mode == ListViewMode::grid3 ? 3 : 1;
    // Every layout's cells are as tall as one card: a grid cell shaped by a fixed ratio would
    // leave most of a wide desktop card empty.
    setCell(width / columns, mode == ListViewMode::kanban ? ListViewMode::list : mode);
    // setCell has to take effect before this, since the new layout asks for the item size again.
    list->doItemsLayout();
    list->viewport()->update();
}
