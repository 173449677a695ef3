/*
 * Paints an OrderIcon by one of three routes: the shared line set when fromSet() has a match, the
 * onboarding set for the point of sale, or paths that build() draws here in grid units. The paths
 * are scaled to the box, while the pen width is divided by the same scale so that it comes out as
 * asked. toIcon() runs the same painting once for each icon into a pixmap and keeps the result.
 */
#include "features/orders/ui/widgets/order_icons.h"

#include "features/onboarding/ui/widgets/onboarding_icons.h"
#include "shared/widgets/v_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <optional>

namespace {

constexpr qreal grid = VIcons::grid;

// Asked first by paint(), so an icon listed here never reaches build(). A new enumerator needs a
// case in one of the two: if it falls to both defaults it draws nothing.
std::optional<VIconData> fromSet(OrderIcon icon)
{
    switch (icon) {
    case OrderIcon::banknotes:
        return VIcons::cash;
    case OrderIcon::receipt:
        return VIcons::invoice;
    case OrderIcon::phone:
        return VIcons::phone;
    case OrderIcon::checkCircle:
        return VIcons::check;
    case OrderIcon::arrowDown:
        return VIcons::arrowDown;
    case OrderIcon::crossedCircle:
        return VIcons::block;
    case OrderIcon::clock:
        return VIcons::clock;
    case OrderIcon::swap:
        return VIcons::exchange;
    case OrderIcon::sync:
        return VIcons::sync;
    case OrderIcon::chevronForward:
        return VIcons::chevRight;
    case OrderIcon::chevronBackward:
        return VIcons::chevLeft;
    case OrderIcon::bank:
        return VIcons::bank;
    case OrderIcon::cloud:
        return VIcons::cloud;
    default:
        return std::nullopt;
    }
}

// The set's cloud, under the marks of the sync states.
void cloudOutline(QPainterPath &stroke)
{
    // The set's builder wants a second path for dots; it is dropped here, since the callers go on
    // to add their marks to the stroke alone.
    QPainterPath dots;
    VIcons::build(VIcons::cloud, stroke, dots);
}

void creditCard(QPainterPath &stroke)
{
    // The card's outline, the stripe across its full width, then a short line at the lower left.
    stroke.addRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
    stroke.moveTo(2.5, 9.5);
    stroke.lineTo(21.5, 9.5);
    stroke.moveTo(6, 15);
    stroke.lineTo(10, 15);
}

void desktop(QPainterPath &stroke)
{
    // The screen, its stand from the lower edge at 16.5 down to 20.5, and the foot.
    stroke.addRoundedRect(QRectF(2.5, 3.5, 19, 13), 1.5, 1.5);
    stroke.moveTo(12, 16.5);
    stroke.lineTo(12, 20.5);
    stroke.moveTo(8, 20.5);
    stroke.lineTo(16, 20.5);
}

// A hooked arrow turning back to the start: the sign of goods brought back.
void returned(QPainterPath &stroke)
{
    // The arrowhead comes first, with its tip at (4, 9); the shaft then leaves the same tip and
    // curves round below.
    stroke.moveTo(9, 14);
    stroke.lineTo(4, 9);
    stroke.lineTo(9, 4);
    stroke.moveTo(4, 9);
    stroke.lineTo(14.5, 9);
    stroke.cubicTo(18.1, 9, 21, 11.9, 21, 15.5);
    stroke.cubicTo(21, 19.1, 18.1, 20, 14.5, 20);
    stroke.lineTo(11, 20);
}

// A ring with its first quarter filled: a payment partly made.
void partRing(QPainterPath &stroke, QPainterPath &fill)
{
    stroke.addEllipse(QPointF(12, 12), 9, 9);
    fill.moveTo(12, 12);
    fill.lineTo(12, 3);
    // Angles run counter-clockwise from three o'clock, so 90 is the top, where the line just
    // ended, and -120 sweeps clockwise over a third of the disc.
    fill.arcTo(QRectF(3, 3, 18, 18), 90, -120);
    fill.closeSubpath();
}

void trend(QPainterPath &stroke, bool up)
{
    // Drawn rising; the falling one is its mirror top to bottom.
    const auto y = [up](qreal value) { return up ? value : grid - value; };
    // On the 24-unit grid the line starts at 18 when rising and at 24 - 18 = 6 when falling. The
    // second moveTo begins the arrowhead, whose corner is the line's end.
    stroke.moveTo(2, y(18));
    stroke.lineTo(9, y(11));
    stroke.lineTo(13, y(15));
    stroke.lineTo(22, y(6));
    stroke.moveTo(16, y(6));
    stroke.lineTo(22, y(6));
    stroke.lineTo(22, y(12));
}

// Two arrows chasing round a circle.
void circularArrows(QPainterPath &stroke)
{
    const QRectF ring(4, 4, 16, 16);
    // arcMoveTo() is needed before each arc, as arcTo() would otherwise join it to the previous
    // arrow with a straight line. The arcs run from 20 to 170 and from 200 to 350 degrees, leaving
    // two gaps of 30.
    stroke.arcMoveTo(ring, 20);
    stroke.arcTo(ring, 20, 150);
    QPointF end = stroke.currentPosition();
    stroke.moveTo(end + QPointF(-0.5, -3.8));
    stroke.lineTo(end);
    stroke.lineTo(end + QPointF(3.6, 0.8));
    stroke.arcMoveTo(ring, 200);
    stroke.arcTo(ring, 200, 150);
    end = stroke.currentPosition();
    // The first head's offsets with their signs turned: this arc ends half a turn further on, so
    // its head is the other one rotated by 180 degrees.
    stroke.moveTo(end + QPointF(0.5, 3.8));
    stroke.lineTo(end);
    stroke.lineTo(end + QPointF(-3.6, -0.8));
}

// The sync ring broken at the top right by an exclamation mark: a change that did not go.
void syncProblem(QPainterPath &stroke)
{
    const QRectF ring(3, 3, 18, 18);
    stroke.arcMoveTo(ring, 60);
    // Runs from 60 to 330 degrees, leaving a quarter of the ring open on the right; the head is
    // placed from wherever the arc ends.
    stroke.arcTo(ring, 60, 270);
    const QPointF end = stroke.currentPosition();
    stroke.moveTo(end + QPointF(-4, 0.4));
    stroke.lineTo(end);
    stroke.lineTo(end + QPointF(0.6, -4));
    stroke.moveTo(12, 8);
    stroke.lineTo(12, 12.5);
    // The line 0.01 long shows, through its round caps, as the dot of the mark.
    stroke.moveTo(12, 16);
    stroke.lineTo(12.01, 16);
}

// An octagon holding an exclamation mark: the server said no.
void report(QPainterPath &stroke)
{
    // The corners mirror about the centre at 12: 8.3 pairs with 15.7, and 2.5 with 21.5.
    stroke.moveTo(8.3, 2.5);
    stroke.lineTo(15.7, 2.5);
    stroke.lineTo(21.5, 8.3);
    stroke.lineTo(21.5, 15.7);
    stroke.lineTo(15.7, 21.5);
    stroke.lineTo(8.3, 21.5);
    stroke.lineTo(2.5, 15.7);
    stroke.lineTo(2.5, 8.3);
    stroke.closeSubpath();
    stroke.moveTo(12, 7.5);
    stroke.lineTo(12, 12.5);
    stroke.moveTo(12, 16.5);
    stroke.lineTo(12.01, 16.5);
}

void information(QPainterPath &stroke)
{
    stroke.addEllipse(QPointF(12, 12), 9, 9);
    stroke.moveTo(12, 11);
    stroke.lineTo(12, 16.5);
    // A dot made as in syncProblem(), here above the stem.
    stroke.moveTo(12, 7.5);
    stroke.lineTo(12.01, 7.5);
}

// Adds to both paths in grid units; most icons use the stroke alone, and partRing also fills.
void build(OrderIcon icon, QPainterPath &stroke, QPainterPath &fill)
{
    switch (icon) {
    case OrderIcon::creditCard:
        creditCard(stroke);
        break;
    case OrderIcon::cloudCheck:
        cloudOutline(stroke);
        stroke.moveTo(9, 13);
        stroke.lineTo(11.3, 15.3);
        stroke.lineTo(15.5, 11);
        break;
    case OrderIcon::cloudSync: {
        cloudOutline(stroke);
        // A small arc inside the cloud, from the top counter-clockwise to 290 degrees, with its
        // arrowhead set relative to the arc's end.
        const QRectF ring(9, 9.5, 7, 7);
        stroke.arcMoveTo(ring, 90);
        stroke.arcTo(ring, 90, 200);
        const QPointF end = stroke.currentPosition();
        stroke.moveTo(end + QPointF(-2, -0.6));
        stroke.lineTo(end);
        stroke.lineTo(end + QPointF(0.4, -2));
        break;
    }
    case OrderIcon::cloudOff:
        cloudOutline(stroke);
        stroke.moveTo(3, 3);
        stroke.lineTo(21, 21);
        break;
    case OrderIcon::desktop:
        desktop(stroke);
        break;
    case OrderIcon::returned:
        returned(stroke);
        break;
    case OrderIcon::partRing:
        partRing(stroke, fill);
        break;
    case OrderIcon::trendUp:
        trend(stroke, true);
        break;
    case OrderIcon::trendDown:
        trend(stroke, false);
        break;
    case OrderIcon::syncProblem:
        syncProblem(stroke);
        break;
    case OrderIcon::report:
        report(stroke);
        break;
    case OrderIcon::information:
        information(stroke);
        break;
    case OrderIcon::circularArrows:
        circularArrows(stroke);
        break;
    default:
        break;
    }
}

} // namespace

void OrderIcons::paint(QPainter &painter, OrderIcon icon, const QRectF &box, const QColor &color, qreal strokeWidth)
{
    if (const std::optional<VIconData> own = fromSet(icon)) {
        VIcons::paint(painter, *own, box, color, strokeWidth);
        return;
    }
    if (icon == OrderIcon::pointOfSale) {
        OnboardingIcons::paint(painter, OnboardingIcon::pointOfSale, box, color, strokeWidth);
        return;
    }
    const qreal scale = box.width() / grid;
    // An empty box draws nothing; this also keeps the pen width below from being divided by zero.
    // It comes before save(), so the painter's state stack stays balanced.
    if (scale <= 0)
        return;
    QPainterPath stroke, fill;
    build(icon, stroke, fill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(scale, scale);
    if (!fill.isEmpty())
        painter.fillPath(fill, color);
    // The painter's scale multiplies the pen too: in a box 48 wide the scale is 2, so a width of
    // 1.5 is set as 0.75 and drawn as 1.5.
    painter.setPen(QPen(color, strokeWidth / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this a brush left by the caller would fill the outlines, open ones included.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stroke);
    painter.restore();
}

QIcon OrderIcons::toIcon(OrderIcon icon)
{
    // A plain static without a lock, and QPixmap is meant for the GUI thread, so call this from
    // there.
    static QHash<int, QIcon> made;
    if (const auto found = made.constFind(int(icon)); found != made.cend())
        return *found;
    // Large enough that buttons only ever scale it down.
    constexpr int edge = 64;
    QPixmap pixmap(edge, edge);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The stroke is enlarged with the picture: shown at 18 pixels, the 64-pixel drawing has lines
    // AppStroke::icon wide again.
    paint(painter, icon, QRectF(0, 0, edge, edge), Qt::black, AppStroke::icon * edge / 18.0);
    // The painter must finish before the pixmap is copied into the icon.
    painter.end();
    const QIcon result(pixmap);
    made.insert(int(icon), result);
    return result;
}
