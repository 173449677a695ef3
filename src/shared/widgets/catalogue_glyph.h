#pragma once

#include <QColor>
#include <QWidget>

// Whether a catalogue record reached the server: the icon set's cloud with a tick in it, or
// struck through, in the set's style (round-capped strokes on its 24 by 24 grid).
class CatalogueGlyph : public QWidget
{
    Q_OBJECT

public:
    enum class Kind {
        // A cloud with a tick: the record reached the server.
        cloudDone,
        // A struck-through cloud: not yet.
        cloudOff,
    };

    CatalogueGlyph(Kind kind, int size, const QColor &color, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return {m_size, m_size}; }

    static void paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    int m_size;
    QColor m_color;
};
