#pragma once

#include <QColor>
#include <QWidget>

// The colour sets of the logo mark.
enum class VLogoTone { ink, accent, paper, white };

// The logo mark: a rounded square of `edge` logical pixels (corner radius 0.28 of the edge)
// with the product's initial centred on it. The letter scales with the mark. The mark is drawn
// in code; there is no image file behind it.
class VLogoDot : public QWidget
{
    Q_OBJECT

public:
    struct Colors
    {
        QColor background;
        QColor letter;
        bool operator==(const Colors &) const = default;
    };

    VLogoDot(int edge, VLogoTone tone, const QString &letter, QWidget *parent = nullptr);

    // The same in both modes.
    static Colors colorsOf(VLogoTone tone);
    // "VLogoTone.accent".
    static QString toneName(VLogoTone tone);
    static qreal radiusFor(int edge) { return 0.28 * edge; }
    static qreal letterSizeFor(int edge) { return 0.46 * edge; }
    static qreal letterSpacingFor(int edge) { return -0.01 * edge; }
    // The letter's font for a mark of this edge.
    static QFont letterFont(int edge);

    int edge() const { return m_edge; }
    void setEdge(int edge);
    VLogoTone tone() const { return m_tone; }
    void setTone(VLogoTone tone);
    QString letter() const { return m_letter; }
    void setLetter(const QString &letter);

    QSize sizeHint() const override { return {m_edge, m_edge}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_edge;
    VLogoTone m_tone;
    QString m_letter;
};
