#pragma once

#include "core/theme/app_colors.h"
#include "shared/widgets/v_icon_source.h"

#include <QWidget>

#include <optional>

class QPainter;

// The colour sets of an icon tile.
enum class VIconTileTone { paper, accentSoft, accentSolid, inkSolid, warnSoft, dangerSoft, infoSoft, dashed };

// The colours of a tile: its fill, the icon colour, the outline (only the dashed tone has one)
// and whether the outline is dashed.
struct VIconTileColors
{
    QColor background;
    QColor foreground;
    std::optional<QColor> outline;
    bool dashed = false;

    bool operator==(const VIconTileColors &) const = default;
};

// An icon centred on a tinted rounded square of `edge` logical pixels: corners of 12 from an
// edge of 40 up, 8 below. The dashed tone draws no fill, only a dashed outline. The icon is
// one of the line set (setDsIcon) or a toolkit icon (setIcon), the line set's winning; with
// neither the tile stands empty.
class VIconTile : public QWidget
{
    Q_OBJECT

public:
    VIconTile(int edge, int iconEdge, VIconTileTone tone, QWidget *parent = nullptr);

    static VIconTileColors resolve(VIconTileTone tone, Brightness brightness);
    static qreal radiusFor(int edge);
    // A tile `box` wide drawn without a widget, for painted rows.
    static void paint(QPainter &painter, const QRectF &box, VIconTileTone tone, Brightness brightness,
                      const VIconSource &icon, int iconEdge);
    // "VIconTileTone.accentSoft".
    static QString toneName(VIconTileTone tone);

    int edge() const { return m_edge; }
    void setEdge(int edge);
    int iconEdge() const { return m_iconEdge; }
    void setIconEdge(int edge);
    VIconTileTone tone() const { return m_tone; }
    void setTone(VIconTileTone tone);
    VIconSource iconSource() const { return m_icon; }
    void setIcon(const QIcon &icon);
    void setDsIcon(const std::optional<VIconData> &icon);

    QSize sizeHint() const override { return {m_edge, m_edge}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int m_edge;
    int m_iconEdge;
    VIconTileTone m_tone;
    VIconSource m_icon;
};
