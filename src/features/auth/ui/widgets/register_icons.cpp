/*
 * Builds a QIcon from a vector path instead of image files. link() hands linkPath and a colour to
 * a DrawnIconEngine, which the QIcon then owns; on each paint the engine runs the path function
 * again through paintOnGrid, so nothing is cached per size.
 */
#include "features/auth/ui/widgets/register_icons.h"

#include "core/theme/design_constants.h"
#include "shared/widgets/v_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

using Drawing = std::function<void(QPainterPath &)>;

// Maps grid units onto the box by its width alone, so the box is expected to be square. The path
// function works in grid coordinates and knows nothing of the target size.
void paintOnGrid(QPainter &painter, const QRectF &box, const QColor &color, const Drawing &draw)
{
    QPainterPath path;
    draw(path);
    const qreal scale = box.width() / VIcons::grid;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(scale, scale);
    // The painter's scale also multiplies the pen, so the width is divided by it first: at scale 2
    // the pen is half of AppStroke::icon in grid units and comes out at the full width.
    QPen pen(color, AppStroke::icon / scale);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void linkPath(QPainterPath &p)
{
    // Two rounded links, slanted, overlapping in the middle.
    QTransform turn;
    // Transforms apply to points last call first: centre to the origin, turn, then back, so (12,
    // 12) stays put. The links span x 3 to 13 and 11 to 21, sharing 11 to 13.
    turn.translate(12, 12);
    turn.rotate(-45);
    turn.translate(-12, -12);
    QPainterPath links;
    links.addRoundedRect(QRectF(3, 9, 10, 6), 3, 3);
    links.addRoundedRect(QRectF(11, 9, 10, 6), 3, 3);
    p.addPath(turn.map(links));
}

// Draws afresh at whatever size a button or field asks for.
class DrawnIconEngine : public QIconEngine
{
public:
    DrawnIconEngine(QColor color, Drawing draw) : m_color(std::move(color)), m_draw(std::move(draw)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QColor color = mode == QIcon::Disabled
                                 ? QColor(m_color.red(), m_color.green(), m_color.blue(), m_color.alpha() / 2)
                                 : m_color;
        // A rect that is not square gets the icon at its top left, at the size of the shorter
        // side.
        const qreal edge = std::min(rect.width(), rect.height());
        paintOnGrid(*painter, QRectF(rect.topLeft(), QSizeF(edge, edge)), color, m_draw);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap starts with undefined content, so it is cleared before the strokes go on.
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override { return new DrawnIconEngine(m_color, m_draw); }

private:
    QColor m_color;
    Drawing m_draw;
};

} // namespace

QIcon RegisterIcons::link(const QColor &color)
{
    return QIcon(new DrawnIconEngine(color, linkPath));
}
