/*
 * Covers a window with a translucent child widget and keeps clicks, keys, Tab and shortcuts with
 * the dialog on top of it. A subclass sets its panel first and then calls present(), which starts
 * watching the panel, shows the overlay and places the panel; leave() hides it all and schedules
 * the deletion. place() is the one spot that decides geometry, and eventFilter() runs it again
 * when the window is resized or the content wants another height.
 */
#include "shared/widgets/v_modal_overlay.h"

#include "core/theme/app_colors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal barrierOpacity = 0.3;
}

// The focused widget is noted here, before present() moves the focus. The QPointer turns null if
// that widget is deleted while the dialog is open, and leave() then skips it.
VModalOverlay::VModalOverlay(QWidget *window, int maxWidth)
    : QWidget(window), m_maxWidth(maxWidth), m_previousFocus(QApplication::focusWidget())
{
    window->installEventFilter(this);
    // The window's shortcuts must not act behind the dialog.
    qApp->installEventFilter(this);
}

VModalOverlay::~VModalOverlay()
{
    qApp->removeEventFilter(this);
}

void VModalOverlay::present(QWidget *focus)
{
    if (m_panel)
        m_panel->installEventFilter(this);
    show();
    raise();
    place();
    (focus ? focus : this)->setFocus(Qt::PopupFocusReason);
}

void VModalOverlay::leave()
{
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    // dismiss() is called from this widget's own event handlers, so an override that ends in
    // leave() must not destroy the object before the handler returns.
    deleteLater();
}

int VModalOverlay::panelWidth() const
{
    // With a maximum of 400, a window 360 wide gives 360 - 40 = 320 and one 1000 wide gives 400. A
    // window narrower than 40 gives 0, not a negative width.
    return std::max(0, std::min(m_maxWidth, parentWidget()->width() - 2 * windowMargin));
}

int VModalOverlay::panelHeight(int width) const
{
    int wanted = m_panel->sizeHint().height();
    if (QLayout *column = m_panel->layout())
        wanted = column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height();
    return std::max(0, std::min(wanted, parentWidget()->height() - 2 * windowMargin));
}

void VModalOverlay::place()
{
    QWidget *window = parentWidget();
    if (!window || !m_panel)
        return;
    setGeometry(window->rect());
    const int width = panelWidth();
    if (QLayout *column = m_panel->layout()) {
        // A part that scrolls lays its rows out in a layout of its own, which must measure again
        // too.
        for (QLayout *inner : m_panel->findChildren<QLayout *>())
            inner->invalidate();
        column->invalidate();
        column->activate();
    }
    const int height = panelHeight(width);
    m_panel->setGeometry((window->width() - width) / 2, (window->height() - height) / 2, width, height);
}

void VModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::withOpacity(AppColors::ink, barrierOpacity));
}

// A tap on the barrier is a press and a release outside the panel.
void VModalOverlay::mousePressEvent(QMouseEvent *event)
{
    // A press that starts on the panel and is released on the barrier leaves this false, so such a
    // drag does not dismiss the dialog.
    m_pressOnBarrier = !m_panel || !m_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

void VModalOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    const bool onBarrier = !m_panel || !m_panel->geometry().contains(event->position().toPoint());
    event->accept();
    const bool tapped = m_pressOnBarrier && onBarrier && event->button() == Qt::LeftButton;
    m_pressOnBarrier = false;
    if (tapped)
        dismiss();
}

void VModalOverlay::keyPressEvent(QKeyEvent *event)
{
    // Keys go no further than the dialog.
    event->accept();
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back)
        dismiss();
}

bool VModalOverlay::focusNextPrevChild(bool next)
{
    QList<QWidget *> focusable;
    // The focus chain is a ring through the whole window: the walk ends on coming back to the
    // overlay, and isAncestorOf() drops the controls behind it.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            focusable << w;
    // True reports the key as handled, so Tab cannot move the focus into the window behind.
    if (focusable.isEmpty())
        return true;
    const qsizetype at = focusable.indexOf(QApplication::focusWidget());
    qsizetype to = next ? 0 : focusable.size() - 1;
    // Going back adds size - 1 instead of subtracting 1, which keeps the remainder from going
    // negative: with 3 controls, from 0 it is (0 + 2) % 3 = 2.
    if (at >= 0)
        to = (at + (next ? 1 : focusable.size() - 1)) % focusable.size();
    focusable[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool VModalOverlay::isInside(const QObject *object) const
{
    for (const QObject *o = object; o; o = o->parent())
        if (o == this)
            return true;
    return false;
}

// The filter on the application sees the events of every object, so each case tests `watched`
// first or checks it with isInside(). Returning true swallows the event.
bool VModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    else if (watched == m_panel && event->type() == QEvent::LayoutRequest &&
             m_panel->height() != panelHeight(panelWidth()))
        // The content asks for another height: the panel follows, up to the window's.
        place();
    else if (event->type() == QEvent::Shortcut && !isInside(watched))
        return true;
    return QWidget::eventFilter(watched, event);
}
