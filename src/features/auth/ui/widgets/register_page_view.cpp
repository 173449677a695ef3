/*
 * Lays pages side by side and slides them by a fractional page position. moveTo() sets the target
 * and starts an animation, whose values are turned into positions for place(), the one method that
 * sets page geometry. m_from, m_current and m_slide together describe a slide, so resizing can
 * work out the same position again.
 */
#include "features/auth/ui/widgets/register_page_view.h"

#include "core/theme/app_motion.h"

#include <QEvent>
#include <QVariantAnimation>

RegisterPageView::RegisterPageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("registerPageView"));
}

void RegisterPageView::addPage(QWidget *page)
{
    page->setParent(this);
    m_pages.append(page);
    place(m_current);
    page->show();
}

bool RegisterPageView::isMoving() const
{
    return m_slide && m_slide->state() == QAbstractAnimation::Running;
}

// An index outside the list is ignored. The start is worked out before m_from and m_current
// change: halfway from page 0 to page 1 it is 0.5, so going back to 0 slides from there without a
// jump.
void RegisterPageView::moveTo(int index, std::chrono::milliseconds duration)
{
    if (index < 0 || index >= count())
        return;
    // A slide under way continues from where it has got to.
    const qreal from = isMoving() ? m_from + (m_current - m_from) * m_slide->currentValue().toReal() : m_current;
    if (m_slide) {
        m_slide->stop();
        m_slide->deleteLater();
        m_slide = nullptr;
    }
    m_from = from;
    m_current = index;
    m_slide = AppMotion::makeAnimation(this, duration, QEasingCurve::InOutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &t) { place(m_from + (m_current - m_from) * t.toReal()); });
    connect(m_slide, &QVariantAnimation::finished, this, [this] { place(m_current); });
    // A slide without length is never started, so isMoving() stays false and the pages are placed
    // here.
    if (m_slide->duration() <= 0) {
        place(m_current);
        return;
    }
    m_slide->start();
}

// With width 400 and position 0.25, page 0 lies at -100 and page 1 at 300; right to left these
// become 100 and -300. The strict comparison hides a neighbour exactly one page away.
void RegisterPageView::place(qreal position)
{
    const int w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < count(); ++i) {
        const qreal offset = (i - position) * w;
        const int x = int(std::lround(rtl ? -offset : offset));
        m_pages[i]->setGeometry(x, 0, w, height());
        // Pages wholly out of sight take no focus and no clicks.
        m_pages[i]->setVisible(std::abs(i - position) < 1.0);
    }
}

void RegisterPageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(isMoving() ? m_from + (m_current - m_from) * m_slide->currentValue().toReal() : m_current);
}

void RegisterPageView::changeEvent(QEvent *event)
{
    // During a slide the next step calls place(), which reads the direction itself.
    if (event->type() == QEvent::LayoutDirectionChange && !isMoving())
        place(m_current);
    QWidget::changeEvent(event);
}
