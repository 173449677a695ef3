/*
 * Shows the chart's rows and turns mouse input into taps on a row or one of its buttons. The rows
 * have no child widgets, so the active delegate's parts() decides both where a tap lands and what
 * pointOf() returns. A tap is a left press and release on the same row, carried between the two
 * handlers by m_pressed.
 */
#include "features/accounts/ui/widgets/account_tree_view.h"

#include "features/accounts/ui/widgets/account_row_delegate.h"

#include <QHeaderView>
#include <QMouseEvent>

AccountTreeView::AccountTreeView(QWidget *parent)
    : QTreeView(parent), m_treeDelegate(new AccountRowDelegate(true, this)),
      m_flatDelegate(new AccountRowDelegate(false, this))
{
    setObjectName(QStringLiteral("accountTree"));
    // Indentation, decoration and Qt's own click-to-expand are switched off, so a click changes a
    // row's expansion only through whoever handles tapped().
    setHeaderHidden(true);
    // The rows draw their own indent and arrow.
    setIndentation(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    // Lets the view measure one row and reuse its height, which requires the delegates to give all
    // rows the same height.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    m_delegate = m_treeDelegate;
    setItemDelegate(m_delegate);
}

void AccountTreeView::showModel(QAbstractItemModel *model, bool tree)
{
    m_tree = tree;
    m_delegate = tree ? m_treeDelegate : m_flatDelegate;
    // Set before the model, so the new rows are laid out with their own delegate from the start.
    // The view does not own item delegates; both live as its QObject children.
    setItemDelegate(m_delegate);
    setModel(model);
}

// Rebuilds the geometry a row is painted with, in viewport coordinates, so that hit testing agrees
// with the drawing.
QStyleOptionViewItem AccountTreeView::optionFor(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.direction = layoutDirection();
    option.widget = this;
    return option;
}

QPoint AccountTreeView::pointOf(const QModelIndex &index, Part part) const
{
    if (!index.isValid())
        return {};
    const QStyleOptionViewItem option = optionFor(index);
    if (part == Part::row)
        return option.rect.isValid() ? m_delegate->parts(option, index).name.center() : QPoint();
    const AccountRowDelegate::Parts parts = m_delegate->parts(option, index);
    const QRect rect = part == Part::edit ? parts.edit : parts.remove;
    return rect.isNull() ? QPoint() : rect.center();
}

void AccountTreeView::mousePressEvent(QMouseEvent *event)
{
    // A persistent index follows its row if the model changes before the release, and turns
    // invalid if the row is removed. The base class is not called, so its own click handling does
    // not run.
    m_pressed = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(event->position().toPoint()))
                                                  : QPersistentModelIndex();
    event->accept();
}

void AccountTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool same = index.isValid() && m_pressed.isValid() && QModelIndex(m_pressed) == index;
    // Cleared before the signal, so no press is left over whatever the receiver does to the model.
    m_pressed = QPersistentModelIndex();
    event->accept();
    if (!same || event->button() != Qt::LeftButton)
        return;
    const AccountRowDelegate::Parts parts = m_delegate->parts(optionFor(index), index);
    const QPoint at = event->position().toPoint();
    if (parts.edit.contains(at))
        emit tapped(index, Part::edit);
    else if (parts.remove.contains(at))
        emit tapped(index, Part::remove);
    else
        emit tapped(index, Part::row);
}

void AccountTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second tap is a tap of its own: it toggles a row back.
    mousePressEvent(event);
}
