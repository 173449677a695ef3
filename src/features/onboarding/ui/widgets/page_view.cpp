/*
 * Shows a row of pages through one fractional position. Drags, animation steps and jumps all end
 * in setPosition(), which limits the value, moves the pages and then emits the signals. Releasing
 * a drag and pressing an arrow key pick a whole page and leave the move to animateToPage().
 */
#include "features/onboarding/ui/widgets/page_view.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
// The standard ease-in-out: slow start, slow end.
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment has to end at (1, 1), or the animation would not finish at its end value.
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}
} // namespace

PageView::PageView(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    m_animation->setEasingCurve(easeInOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPosition(value.toReal()); });
}

void PageView::addPage(QWidget *page)
{
    // setParent() hides a widget, so the layout call below is also what shows a page that lies in
    // view.
    page->setParent(this);
    m_pages.push_back(page);
    layOutPages();
}

int PageView::clampIndex(int index) const
{
    // With no pages the upper bound stays 0, since std::clamp needs a low end not above the high
    // one.
    return std::clamp(index, 0, std::max(0, count() - 1));
}

void PageView::animateToPage(int index)
{
    index = clampIndex(index);
    m_animation->stop();
    // qFuzzyCompare is unreliable next to zero, so both sides are raised by 1 for the first page.
    if (m_moveMs <= 0 || qFuzzyCompare(m_position + 1, qreal(index) + 1)) {
        jumpToPage(index);
        return;
    }
    m_animation->setDuration(m_moveMs);
    // Starting from the fractional position lets a move replace another halfway without a jump.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(qreal(index));
    m_animation->start();
}

void PageView::jumpToPage(int index)
{
    m_animation->stop();
    setPosition(clampIndex(index));
}

void PageView::setPosition(qreal position)
{
    position = std::clamp(position, 0.0, qreal(std::max(0, count() - 1)));
    if (position == m_position)
        return;
    m_position = position;
    layOutPages();
    emit positionChanged(m_position);
    // The current page changes at the halfway point: 1.4 gives 1 and 1.5 gives 2.
    const int current = clampIndex(int(std::lround(m_position)));
    if (current != m_current) {
        m_current = current;
        emit currentPageChanged(m_current);
    }
}

void PageView::layOutPages()
{
    const int w = width();
    for (int i = 0; i < count(); ++i) {
        // At position 0.25 and width 400, page 0 lies at -100 and page 1 at 300; right to left
        // they lie at 100 and -300.
        const qreal offset = (i - m_position) * forward() * w;
        QWidget *page = m_pages[size_t(i)];
        page->setGeometry(int(std::lround(offset)), 0, w, height());
        // Pages wholly outside the view are neither painted nor reachable by the keyboard.
        page->setVisible(std::abs(i - m_position) < 1.0);
    }
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutPages();
}

void PageView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        layOutPages();
    QWidget::changeEvent(event);
}

void PageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || width() <= 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press catches moving pages where they are, and the drag goes on from that fraction.
    m_animation->stop();
    m_dragging = true;
    m_dragStartX = event->position().x();
    m_dragStartPosition = m_position;
    event->accept();
}

void PageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const qreal dragged = (event->position().x() - m_dragStartX) / width();
    setPosition(m_dragStartPosition - dragged * forward());
    event->accept();
}

void PageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    animateToPage(settleTarget(m_position - m_dragStartPosition));
    event->accept();
}

int PageView::settleTarget(qreal moved) const
{
    // From page 1, a drag to 1.25 settles on 2 and one to 1.1 returns to 1. Backwards from 2, 1.75
    // settles on 1 and 1.9 returns to 2.
    const qreal below = std::floor(m_position);
    const qreal part = m_position - below;
    if (part == 0)
        return int(below);
    if (moved > 0)
        return int(part >= turnShare ? below + 1 : below);
    return int(1 - part >= turnShare ? below : below + 1);
}

void PageView::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    if (event->key() == Qt::Key_Right)
        step = forward();
    else if (event->key() == Qt::Key_Left)
        step = -forward();
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys step from the page being moved to, so quick presses do not lose a step.
    const int from =
        m_animation->state() == QAbstractAnimation::Running ? int(m_animation->endValue().toReal()) : m_current;
    animateToPage(from + step);
    event->accept();
}
