/*
 * Maps start and end margins to left and right for the owner widget's direction, and maps them
 * again when that direction changes. A keeper object, child of the owner, holds the values and
 * filters the owner's events; a layout without an owner just gets start as left, once.
 */
#include "shared/widgets/v_start_end_margins.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

void VStartEndMargins::apply(QLayout *layout, int start, int top, int end, int bottom)
{
    QWidget *owner = layout->parentWidget();
    if (!owner) {
        layout->setContentsMargins(start, top, end, bottom);
        return;
    }
    // One keeper per layout: a second call replaces the first's margins.
    for (VStartEndMargins *keeper : owner->findChildren<VStartEndMargins *>(QString(), Qt::FindDirectChildrenOnly))
        if (keeper->m_layout == layout)
            delete keeper;
    // Not leaked: the owner widget is its parent and deletes it.
    new VStartEndMargins(layout, start, top, end, bottom);
}

VStartEndMargins::VStartEndMargins(QLayout *layout, int start, int top, int end, int bottom)
    : QObject(layout->parentWidget()), m_layout(layout), m_start(start), m_top(top), m_end(end), m_bottom(bottom)
{
    layout->parentWidget()->installEventFilter(this);
    refresh();
}

void VStartEndMargins::refresh()
{
    const bool rtl = m_layout->parentWidget()->layoutDirection() == Qt::RightToLeft;
    // With start 24 and end 8, right-to-left gives left 8 and right 24.
    m_layout->setContentsMargins(rtl ? m_end : m_start, m_top, rtl ? m_start : m_end, m_bottom);
}

bool VStartEndMargins::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange && watched == m_layout->parentWidget())
        refresh();
    return QObject::eventFilter(watched, event);
}
