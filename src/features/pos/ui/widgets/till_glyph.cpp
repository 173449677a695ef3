/*
 * Draws the till's line glyphs from vector paths and turns an arc while something loads. The path
 * geometry is kept apart from its drawing: one function returns strokes in 24-unit coordinates,
 * another fits them to a box, and the icon engine goes through that second function, so widgets
 * and icons show the same shape. The spinner shares none of this; its animation runs between show
 * and hide, and each new value schedules a repaint that reads the current angle.
 */
#include "features/pos/ui/widgets/till_glyph.h"

#include "core/theme/app_theme.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVariantAnimation>

namespace {
constexpr qreal grid = 24;

QPainterPath pathOf(TillGlyph::Kind kind)
{
    QPainterPath p;
    switch (kind) {
    case TillGlyph::Kind::layers:
    case TillGlyph::Kind::layersOff:
        p.moveTo(12, 2);
        p.lineTo(22, 7);
        p.lineTo(12, 12);
        p.lineTo(2, 7);
        p.closeSubpath();
        // The two lower sheets are left open, showing just the front edges that stick out below
        // the top one.
        p.moveTo(2, 12);
        p.lineTo(12, 17);
        p.lineTo(22, 12);
        p.moveTo(2, 17);
        p.lineTo(12, 22);
        p.lineTo(22, 17);
        if (kind == TillGlyph::Kind::layersOff) {
            p.moveTo(3, 3);
            p.lineTo(21, 21);
        }
        break;
    case TillGlyph::Kind::store:
        // The awning, its scallops, then the walls with a door.
        p.moveTo(3, 9);
        p.lineTo(4.5, 3);
        p.lineTo(19.5, 3);
        p.lineTo(21, 9);
        p.closeSubpath();
        p.moveTo(3, 9);
        // Qt counts angles counter-clockwise, so each arc runs from its left end through the
        // bottom to its right end, where the next one starts.
        p.arcTo(QRectF(3, 7, 6, 5), 180, 180);
        p.arcTo(QRectF(9, 7, 6, 5), 180, 180);
        p.arcTo(QRectF(15, 7, 6, 5), 180, 180);
        p.moveTo(4.5, 11.5);
        p.lineTo(4.5, 21);
        p.lineTo(19.5, 21);
        p.lineTo(19.5, 11.5);
        p.moveTo(10, 21);
        p.lineTo(10, 15.5);
        p.lineTo(14, 15.5);
        p.lineTo(14, 21);
        break;
    }
    return p;
}

class GlyphEngine : public QIconEngine
{
public:
    GlyphEngine(TillGlyph::Kind kind, const QColor &color) : m_kind(kind), m_color(color) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        TillGlyph::paint(*painter, m_kind, QRectF(rect), m_color);
    }
    QIconEngine *clone() const override { return new GlyphEngine(m_kind, m_color); }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap has undefined content, so it is cleared before the strokes go on.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

private:
    TillGlyph::Kind m_kind;
    QColor m_color;
};
} // namespace

void TillGlyph::paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &color)
{
    // The drawing stays square and centred: a 48 by 24 box gives an edge of 24, shifted 12 to the
    // right.
    const qreal edge = std::min(box.width(), box.height());
    if (edge <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - edge / 2, box.center().y() - edge / 2);
    painter.scale(edge / grid, edge / grid);
    // The pen is measured in grid units after the scaling, so strokes thicken with the box.
    painter.setPen(QPen(color, AppStroke::icon, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pathOf(kind));
    painter.restore();
}

QIcon TillGlyph::icon(Kind kind, const QColor &color)
{
    // QIcon takes ownership of the engine.
    return QIcon(new GlyphEngine(kind, color));
}

TillSpinner::TillSpinner(int edge, qreal stroke, QWidget *parent)
    : QWidget(parent), m_stroke(stroke), m_turn(new QVariantAnimation(this))
{
    setFixedSize(edge, edge);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(1000);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void TillSpinner::showEvent(QShowEvent *)
{
    m_turn->start();
}

void TillSpinner::hideEvent(QHideEvent *)
{
    m_turn->stop();
}

void TillSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::of(this).colorScheme.primary, m_stroke, Qt::SolidLine, Qt::RoundCap));
    // Keeps the round stroke inside the widget: a stroke of 3 insets by 2.
    const qreal inset = m_stroke / 2 + 0.5;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // drawArc counts in sixteenths of a degree; the negated start makes the three-quarter arc turn
    // clockwise.
    painter.drawArc(box, int(-m_turn->currentValue().toDouble() * 16), 270 * 16);
}
