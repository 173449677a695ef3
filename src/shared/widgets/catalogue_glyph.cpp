#include "shared/widgets/catalogue_glyph.h"

#include "core/theme/design_constants.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
constexpr qreal grid = 24;

QPainterPath wrenchPath()
{
    QPainterPath p;
    // The jaw: an open ring at the top right, then the handle down to the bottom left.
    p.moveTo(14.7, 6.3);
    p.arcTo(QRectF(13.2, 2.0, 9.0, 9.0), 200, -300);
    p.lineTo(17.7, 9.3);
    p.lineTo(6.0, 21.0);
    p.arcTo(QRectF(2.0, 17.0, 4.2, 4.2), 225, -180);
    p.lineTo(14.7, 6.3);
    return p;
}

QPainterPath pathOf(CatalogueGlyph::Kind kind)
{
    QPainterPath p;
    switch (kind) {
    case CatalogueGlyph::Kind::tag:
        p.moveTo(3, 12.6);
        p.lineTo(3, 4.5);
        p.quadTo(3, 3, 4.5, 3);
        p.lineTo(12.6, 3);
        p.lineTo(21, 11.4);
        p.quadTo(21.9, 12.4, 21, 13.4);
        p.lineTo(13.4, 21);
        p.quadTo(12.4, 21.9, 11.4, 21);
        p.closeSubpath();
        p.addEllipse(QPointF(7.8, 7.8), 1.4, 1.4);
        break;
    case CatalogueGlyph::Kind::wrench:
        p = wrenchPath();
        break;
    case CatalogueGlyph::Kind::tools:
        p = wrenchPath();
        // A screwdriver across it.
        p.moveTo(3.5, 3.5);
        p.lineTo(6.5, 3.5);
        p.lineTo(9.5, 8.5);
        p.lineTo(8.5, 9.5);
        p.lineTo(3.5, 6.5);
        p.closeSubpath();
        p.moveTo(9, 9);
        p.lineTo(13.5, 13.5);
        p.moveTo(13.5, 15.5);
        p.lineTo(18, 20);
        p.lineTo(20, 18);
        p.lineTo(15.5, 13.5);
        break;
    case CatalogueGlyph::Kind::cloudDone:
    case CatalogueGlyph::Kind::cloudOff:
        p.moveTo(7, 19);
        p.arcTo(QRectF(2, 10, 9, 9), 270, -180);
        p.arcTo(QRectF(6, 4, 12, 12), 160, -150);
        p.arcTo(QRectF(14.5, 9.5, 8, 9.5), 90, -180);
        p.closeSubpath();
        if (kind == CatalogueGlyph::Kind::cloudDone) {
            p.moveTo(9, 13.5);
            p.lineTo(11.2, 15.7);
            p.lineTo(15.5, 11.4);
        } else {
            p.moveTo(3, 3);
            p.lineTo(21, 21);
        }
        break;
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

QIcon CatalogueGlyph::icon(Kind kind, const QColor &color)
{
    QIcon icon;
    for (int edge : {24, 48, 96}) {
        QPixmap pixmap(edge, edge);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // Thicker strokes on the larger pixmaps, so the icon keeps its weight when scaled down.
        painter.scale(edge / grid, edge / grid);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, AppStroke::icon, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(pathOf(kind));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void CatalogueGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, m_kind, QRectF(0, 0, m_size, m_size), m_color);
}
