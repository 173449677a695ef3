/*
 * Sets two painted arrows around a centred label and runs the callbacks given at construction when
 * an arrow is tapped. The row knows nothing of the period itself: the label and the next arrow
 * change only through setLabel() and setNextAllowed(). The row offers no way to disallow the
 * previous arrow. Each arrow works out its colour and chevron while painting, so a change of
 * state, palette or direction needs only a repaint.
 */
#include "features/dashboard/ui/widgets/chart_nav_row.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

ChartNavRow::ChartNavRow(const QString &namePrefix, std::function<void()> onPrevious, std::function<void()> onNext,
                         QWidget *parent)
    : QWidget(parent), m_previous(new ChartNavArrow(false, std::move(onPrevious), this)),
      m_label(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), this)),
      m_next(new ChartNavArrow(true, std::move(onNext), this))
{
    m_previous->setObjectName(namePrefix + QStringLiteral("Previous"));
    m_label->setObjectName(namePrefix + QStringLiteral("Label"));
    m_next->setObjectName(namePrefix + QStringLiteral("Next"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMaxLines(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_previous);
    row->addWidget(m_label);
    row->addWidget(m_next);
}

// The minimum width is computed again for each text, its natural width plus 8, so the layout keeps
// room for the whole label and can shrink again after a long one.
void ChartNavRow::setLabel(const QString &label)
{
    m_label->setText(label);
    m_label->setMinimumWidth(int(VText::naturalWidth(label, m_label->resolvedStyle().font())) + 8);
}

QString ChartNavRow::label() const
{
    return m_label->text();
}

void ChartNavRow::setNextAllowed(bool allowed)
{
    m_next->setAllowed(allowed);
}

bool ChartNavRow::nextAllowed() const
{
    return m_next->isAllowed();
}

ChartNavArrow::ChartNavArrow(bool forward, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_forward(forward), m_onTap(std::move(onTap))
{
    setFixedSize(edge, edge);
    setCursor(Qt::PointingHandCursor);
}

// The widget stays enabled in Qt's sense and still receives mouse events; the refusal itself
// happens in mouseReleaseEvent().
void ChartNavArrow::setAllowed(bool allowed)
{
    if (allowed == m_allowed)
        return;
    m_allowed = allowed;
    setCursor(allowed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// The two conditions flip each other: forward gives right in a left to right layout and left in a
// right to left one, and back gives the opposite each time.
bool ChartNavArrow::pointsRight() const
{
    return m_forward != (layoutDirection() == Qt::RightToLeft);
}

void ChartNavArrow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor ink = AppTheme::of(this).mode.text;
    if (!m_allowed)
        ink = AppColors::withOpacity(ink, dimmed);
    const int icon = 18;
    // An 18 wide icon in the 28 wide arrow starts at 5 from each edge. The pixmap is made for the
    // device's pixel ratio, so it stays sharp on a dense screen.
    painter.drawPixmap(QRect((edge - icon) / 2, (edge - icon) / 2, icon, icon),
                       VIcon::toPixmap(pointsRight() ? VIcons::chevRight : VIcons::chevLeft, icon, ink,
                                       devicePixelRatioF()));
}

void ChartNavArrow::mouseReleaseEvent(QMouseEvent *event)
{
    // The tap counts on release and only inside the arrow, so dragging off before letting go
    // cancels it.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (m_allowed && m_onTap)
        m_onTap();
}

void ChartNavArrow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}
