/*
 * Draws the introduction pictures as vector shapes in a caller's box and colour. Two of the icons
 * are passed on to the shared icon set; the others are built here as paths in grid units, split
 * into lines to stroke and areas to fill, and then scaled to the box. The devices icon has a third
 * path, drawn first and clipped, so that its screen appears to stand behind the phone.
 */
#include "features/onboarding/ui/widgets/onboarding_icons.h"

#include "shared/widgets/v_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal grid = VIcons::grid;

void globe(QPainterPath &stroke, QPainterPath &)
{
    stroke.addEllipse(QPointF(12, 12), 9, 9);
    // Same centre and height as the rim, so this meridian touches it at the top and the bottom.
    stroke.addEllipse(QPointF(12, 12), 4, 9);
    stroke.moveTo(3, 12);
    stroke.lineTo(21, 12);
    // The two parallels meet the rim where a chord 4 units off the centre does.
    const qreal half = std::sqrt(81.0 - 16.0);
    stroke.moveTo(12 - half, 7.5);
    stroke.lineTo(12 + half, 7.5);
    stroke.moveTo(12 - half, 16.5);
    stroke.lineTo(12 + half, 16.5);
}

void pointOfSale(QPainterPath &stroke, QPainterPath &fill)
{
    stroke.addRoundedRect(QRectF(6, 2.5, 12, 6), 1.5, 1.5);
    stroke.moveTo(12, 8.5);
    stroke.lineTo(12, 11);
    // The body spans 3 to 21 across and 11 to 21 down; the six filled dots below are its keys, in
    // two rows of three.
    stroke.addRoundedRect(QRectF(3, 11, 18, 10), 2, 2);
    for (qreal y : {14.5, 17.5})
        for (qreal x : {8.0, 12.0, 16.0})
            fill.addEllipse(QPointF(x, y), 1, 1);
}

// Shared by the phone's outline and the gap cut around it in paint(), so both move together. The
// short line inside the phone has its own coordinates.
const QRectF phone(15, 8, 7, 12.5);

void devices(QPainterPath &stroke, QPainterPath &)
{
    stroke.addRoundedRect(phone, 1.5, 1.5);
    stroke.moveTo(18, 18);
    stroke.lineTo(19, 18);
    stroke.moveTo(5, 20);
    stroke.lineTo(12, 20);
    // The stand starts at 16.5, the lower edge of the screen in devicesScreen(), and ends on the
    // base line at 20.
    stroke.moveTo(8.5, 16.5);
    stroke.lineTo(8.5, 20);
}

// The screen behind the phone; its outline stops short of the phone, so the two do not cross.
void devicesScreen(QPainterPath &stroke)
{
    stroke.addRoundedRect(QRectF(2, 4, 16, 12.5), 1.5, 1.5);
}

} // namespace

void OnboardingIcons::paint(QPainter &painter, OnboardingIcon icon, const QRectF &box, const QColor &color,
                            qreal strokeWidth)
{
    if (icon == OnboardingIcon::wifiOff || icon == OnboardingIcon::bank) {
        VIcons::paint(painter, icon == OnboardingIcon::bank ? VIcons::bank : VIcons::wifiOff, box, color, strokeWidth);
        return;
    }
    // The width alone sets the scale, so the box is expected to be square; an empty one draws
    // nothing and never reaches the divisions by scale below.
    const qreal scale = box.width() / grid;
    if (scale <= 0)
        return;
    QPainterPath stroke, fill, behind;
    switch (icon) {
    case OnboardingIcon::globe:
        globe(stroke, fill);
        break;
    case OnboardingIcon::pointOfSale:
        pointOfSale(stroke, fill);
        break;
    case OnboardingIcon::devices:
        devices(stroke, fill);
        devicesScreen(behind);
        break;
    case OnboardingIcon::wifiOff:
    case OnboardingIcon::bank:
        break;
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(scale, scale);
    // The painter scales the pen too, so the width is divided first: at scale 2, a stroke of 3.2
    // becomes 1.6 units and is drawn 3.2 wide again.
    const QPen pen(color, strokeWidth / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.fillPath(fill, color);
    painter.setBrush(Qt::NoBrush);
    if (!behind.isEmpty()) {
        // Measured from the phone's path. A pen of 1.6 units gives 3.1, of which the phone's own
        // line covers 0.8, leaving 2.3 clear.
        const qreal gap = 1.5 + strokeWidth / scale;
        QPainterPath outside;
        outside.addRect(QRectF(-1, -1, grid + 2, grid + 2));
        QPainterPath around;
        around.addRoundedRect(phone.adjusted(-gap, -gap, gap, gap), 1.5 + gap, 1.5 + gap);
        painter.save();
        painter.setClipPath(outside.subtracted(around));
        painter.setPen(pen);
        painter.drawPath(behind);
        // Drops the clip, which would otherwise cut away the phone drawn next.
        painter.restore();
    }
    painter.setPen(pen);
    painter.drawPath(stroke);
    painter.restore();
}
