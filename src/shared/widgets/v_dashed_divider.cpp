/*
 * Paints a dashed rule as a widget whose fixed height equals the line's thickness. The setters
 * store a value and ask for a repaint, and the colour is worked out again at each paint.
 */
#include "shared/widgets/v_dashed_divider.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_dash_painter.h"

#include <QEvent>
#include <QPainter>

VDashedDivider::VDashedDivider(QWidget *parent) : QWidget(parent), m_dash(VDashPainter::dash), m_gap(VDashPainter::gap)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(m_thickness);
}

void VDashedDivider::setColor(const std::optional<QColor> &color)
{
    m_color = color;
    update();
}

QColor VDashedDivider::resolvedColor() const
{
    return m_color.value_or(AppColors::pick(AppTheme::brightnessOf(this), AppColors::line, AppColors::darkLine));
}

void VDashedDivider::setDash(qreal dash)
{
    m_dash = dash;
    update();
}

void VDashedDivider::setGap(qreal gap)
{
    m_gap = gap;
    update();
}

void VDashedDivider::setThickness(int thickness)
{
    m_thickness = thickness;
    // The height must follow the thickness because the line is centred in the widget: at 3 it runs
    // from 0 to 3, while a lower widget would clip it.
    setFixedHeight(thickness);
    update();
}

void VDashedDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    VDashPainter::paintLine(painter, size(), resolvedColor(), m_dash, m_gap, m_thickness);
}

void VDashedDivider::changeEvent(QEvent *event)
{
    // No colour is cached unless one was set, so a repaint is enough to follow a new theme.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
