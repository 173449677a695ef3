/*
 * Draws a cloud outline with a tick or a slash, at any size. The shape is built in icon grid units
 * and paint() scales it to the box it is given. paint() is static and restores the painter, so
 * other widgets can draw the glyph without creating one.
 */
#include "shared/widgets/catalogue_glyph.h"

#include "core/theme/design_constants.h"
#include "shared/widgets/v_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal grid = VIcons::grid;

QPainterPath pathOf(CatalogueGlyph::Kind kind)
{
    QPainterPath p, dots;
    // The builder fills two paths, but only p gets the mark and is returned.
    VIcons::build(VIcons::cloud, p, dots);
    if (kind == CatalogueGlyph::Kind::cloudDone) {
        p.moveTo(9, 13.5);
        p.lineTo(11.2, 15.7);
        p.lineTo(15.5, 11.4);
    } else {
        p.moveTo(3, 3);
        p.lineTo(21, 21);
    }
    return p;
}
} // namespace

CatalogueGlyph::CatalogueGlyph(Kind kind, int size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_size(size), m_color(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CatalogueGlyph::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void CatalogueGlyph::paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &color)
{
    // The width alone sets the scale, so the box is expected to be square. A box 18 wide on the
    // grid of 24 gives 0.75; dividing the pen width by that cancels the scaling.
    const qreal scale = box.width() / grid;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(scale, scale);
    // One visual width at every size, as the design system's icons.
    QPen pen(color, AppStroke::icon / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pathOf(kind));
    painter.restore();
}

void CatalogueGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, m_kind, QRectF(0, 0, m_size, m_size), m_color);
}
