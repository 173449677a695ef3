/*
 * Paints a three-quarter arc whose start angle follows an endless animation. Each new value asks
 * for a repaint, and the animation runs only between the show and hide events, so a hidden spinner
 * costs no wake-ups.
 */
#include "shared/widgets/v_spinner.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

VSpinner::VSpinner(int edge, QWidget *parent) : QWidget(parent), m_turn(new QVariantAnimation(this))
{
    setFixedSize(edge, edge);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(1000);
    // Minus one repeats without end.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void VSpinner::showEvent(QShowEvent *)
{
    m_turn->start();
}

void VSpinner::hideEvent(QHideEvent *)
{
    m_turn->stop();
}

void VSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max(2.0, width() / 10.0);
    painter.setPen(QPen(AppTheme::of(this).colorScheme.primary, stroke, Qt::SolidLine, Qt::RoundCap));
    // Inset by a full stroke so the pen's width is not clipped.
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // Angles are in sixteenths of a degree and negative is clockwise: a value of 90 starts at
    // -1440.
    painter.drawArc(box, int(-m_turn->currentValue().toDouble() * 16), 270 * 16);
}
