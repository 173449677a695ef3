/*
 * Paints a percentage as an arc over a pale full circle, with an icon in the middle that depends
 * on the same value.
 */
#include "features/reconcile/ui/widgets/score_ring.h"

#include "shared/widgets/v_icons.h"

#include <QPainter>

#include <algorithm>

ScoreRing::ScoreRing(double percentage, const QColor &color, QWidget *parent)
    : QWidget(parent), m_percentage(percentage), m_color(color)
{
    setFixedSize(edge, edge);
}

void ScoreRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal stroke = 7;
    // A pen draws half its width to each side of the line, so the ring is inset by 3.5 to fit: 65
    // across within the 72.
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor track = m_color;
    track.setAlphaF(0.18);
    painter.setPen(QPen(track, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(ring);
    const qreal share = std::clamp(m_percentage, 0.0, 100.0) / 100.0;
    // At zero the arc is left out, since the round caps could still leave a dot at the top. Qt
    // counts angles in sixteenths of a degree and anticlockwise, so 75% spans -4320 from 1440, the
    // top.
    if (share > 0) {
        painter.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
        // From the top, clockwise.
        painter.drawArc(ring, 90 * 16, -int(share * 360 * 16));
    }
    const qreal icon = 28;
    const QRectF centre((width() - icon) / 2, (height() - icon) / 2, icon, icon);
    VIcons::paint(painter, showsCheck() ? VIcons::check : VIcons::sync, centre, m_color);
}
