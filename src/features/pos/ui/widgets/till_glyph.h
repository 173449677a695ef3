#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

class QPainter;
class QRectF;
class QVariantAnimation;

// Line drawings the till needs beyond the design system's icon set, in its style: round-capped
// strokes on a 24 by 24 grid.
class TillGlyph
{
public:
    enum class Kind {
        // Three stacked sheets: the variants of a product.
        layers,
        // The same struck through: a product without variants to offer.
        layersOff,
        // A shop front with its awning: the empty catalogue.
        store,
    };

    static void paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &color);
    // The drawing as an icon for components that take one (empty states).
    static QIcon icon(Kind kind, const QColor &color = Qt::black);
};

// A small turning arc in the primary colour, shown while a list is read.
class TillSpinner : public QWidget
{
    Q_OBJECT

public:
    TillSpinner(int edge, qreal stroke, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_stroke;
    QVariantAnimation *m_turn;
};
