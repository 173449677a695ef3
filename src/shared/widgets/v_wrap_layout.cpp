/*
 * Flows items into lines with one routine, arrange(), which either measures or places them, so the
 * height reported for a width comes from the same line breaks as the positions. setGeometry()
 * remembers the width it was given, and minimumSize() turns that into a height. Items that report
 * themselves empty take neither room nor a gap.
 */
#include "shared/widgets/v_wrap_layout.h"

#include <QWidget>

#include <algorithm>

VWrapLayout::VWrapLayout(QWidget *parent, int spacing, int runSpacing)
    : QLayout(parent), m_spacing(spacing), m_runSpacing(runSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

VWrapLayout::~VWrapLayout()
{
    // takeAt(0) returns null once the list is empty, which ends the loop. Deleting a widget's item
    // leaves the widget itself alive.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void VWrapLayout::setSpacing(int spacing)
{
    m_spacing = spacing;
    invalidate();
}

void VWrapLayout::setRunSpacing(int spacing)
{
    m_runSpacing = spacing;
    invalidate();
}

void VWrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *VWrapLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *VWrapLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int VWrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize VWrapLayout::sizeHint() const
{
    // Everything on one line, as wide as it needs.
    int width = 0, height = 0, shown = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The gap goes before a shown item unless it is the first: widths 40, 50 and 30 with a
        // spacing of 6 give 132.
        width += hint.width() + (shown++ ? m_spacing : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize VWrapLayout::minimumSize() const
{
    // The widest item alone on a line; and, once laid out, the height the lines take at the
    // width given, for parents that do not ask for a height at a width.
    QSize size;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    size += QSize(m.left() + m.right(), m.top() + m.bottom());
    if (m_laidOutWidth > 0)
        size.setHeight(std::max(size.height(), heightForWidth(m_laidOutWidth)));
    return size;
}

void VWrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // Measured before the old width is overwritten, and with the current items, so only the change
    // of width is compared. Invalidating without this test would ask for another layout from
    // within each one.
    const int before = m_laidOutWidth > 0 ? heightForWidth(m_laidOutWidth) : -1;
    m_laidOutWidth = rect.width();
    arrange(rect, true);
    // A new width that changes the number of lines changes the height this layout needs.
    if (heightForWidth(m_laidOutWidth) != before)
        invalidate();
}

int VWrapLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0, y = 0, lineHeight = 0;
    bool lineEmpty = true;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        QSize hint = item->sizeHint().boundedTo(item->maximumSize());
        hint.setWidth(std::min(hint.width(), std::max(area.width(), 0)));
        // In a width of 100 with a spacing of 6, items of 40 and 50 end at 96; a third of 30 would
        // need 132 and wraps. A line's first item is not tested, so an item as wide as the line
        // leaves no blank line above it.
        if (!lineEmpty && x + m_spacing + hint.width() > area.width()) {
            y += lineHeight + m_runSpacing;
            x = 0;
            lineHeight = 0;
            lineEmpty = true;
        }
        if (!lineEmpty)
            x += m_spacing;
        if (apply) {
            // QRect::right() lies one short of the true edge, hence the + 1: in an area from 0,
            // 100 wide, a first item of 40 starts at 60.
            const int left = rtl ? area.right() + 1 - x - hint.width() : area.left() + x;
            item->setGeometry(QRect(QPoint(left, area.top() + y), hint));
        }
        x += hint.width();
        lineHeight = std::max(lineHeight, hint.height());
        lineEmpty = false;
    }
    return y + lineHeight + m.top() + m.bottom();
}
