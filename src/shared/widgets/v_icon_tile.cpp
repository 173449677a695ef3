/*
 * Draws an icon on a small rounded tile, either as a widget or straight onto a painter. Both ways
 * meet in the static paint(), which turns tone and brightness into colours through resolve(),
 * draws the fill or the dashed outline, and then puts the icon in the middle. The setters only
 * store a value and ask for a repaint; no colour is cached, so the brightness in force at paint
 * time decides.
 */
#include "shared/widgets/v_icon_tile.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_dash_painter.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// From this edge up a tile counts as large and gets the larger corner radius.
constexpr int largeTileEdge = 40;
} // namespace

VIconTile::VIconTile(int edge, int iconEdge, VIconTileTone tone, QWidget *parent)
    : QWidget(parent), m_edge(edge), m_iconEdge(iconEdge), m_tone(tone)
{
    setFixedSize(edge, edge);
}

VIconTileColors VIconTile::resolve(VIconTileTone tone, Brightness brightness)
{
    const auto pick = [brightness](const QColor &light, const QColor &dark) {
        return AppColors::pick(brightness, light, dark);
    };
    // The switch has no default, so a compiler can warn about a tone left out. A value outside the
    // enum falls through to the paper colours below.
    switch (tone) {
    case VIconTileTone::paper:
        return {pick(AppColors::paper2, AppColors::darkCard), pick(AppColors::ink, AppColors::paper2), {}, false};
    case VIconTileTone::accentSoft:
        return {pick(AppColors::accentSoft, AppColors::accentSoftDark),
                pick(AppColors::accentDeep, AppColors::accentBright),
                {},
                false};
    case VIconTileTone::accentSolid:
        return {AppColors::accent, AppColors::white, {}, false};
    case VIconTileTone::inkSolid:
        return {pick(AppColors::ink, AppColors::darkLine), AppColors::white, {}, false};
    case VIconTileTone::warnSoft:
        return {pick(AppColors::warnSoft, AppColors::warnSoftDark),
                pick(AppColors::warn, AppColors::warnBright),
                {},
                false};
    case VIconTileTone::dangerSoft:
        return {pick(AppColors::dangerSoft, AppColors::dangerSoftDark),
                pick(AppColors::danger, AppColors::dangerBright),
                {},
                false};
    case VIconTileTone::infoSoft:
        return {pick(AppColors::infoSoft, AppColors::infoSoftDark),
                pick(AppColors::info, AppColors::infoBright),
                {},
                false};
    case VIconTileTone::dashed:
        return {AppColors::transparent, AppColors::muted, pick(AppColors::faint, AppColors::darkLine), true};
    }
    return resolve(VIconTileTone::paper, brightness);
}

qreal VIconTile::radiusFor(int edge)
{
    // The limit is inclusive: an edge of 40 gets the large radius, 39 the small one.
    return edge >= largeTileEdge ? AppRadius::largeTile : AppRadius::smallTile;
}

QString VIconTile::toneName(VIconTileTone tone)
{
    // Indexed by the enum's value, so the names must stay in the order of VIconTileTone, with one
    // for each tone.
    static const char *const names[] = {"paper",    "accentSoft", "accentSolid", "inkSolid",
                                        "warnSoft", "dangerSoft", "infoSoft",    "dashed"};
    return QStringLiteral("VIconTileTone.") + QLatin1String(names[int(tone)]);
}

void VIconTile::setEdge(int edge)
{
    m_edge = edge;
    // The size is fixed, so it has to be set again here; the corner radius follows by itself,
    // since paint() derives it from the width.
    setFixedSize(edge, edge);
    update();
}

void VIconTile::setIconEdge(int edge)
{
    m_iconEdge = edge;
    update();
}

void VIconTile::setTone(VIconTileTone tone)
{
    m_tone = tone;
    update();
}

void VIconTile::setIcon(const QIcon &icon)
{
    m_icon.icon = icon;
    update();
}

void VIconTile::setDsIcon(const std::optional<VIconData> &icon)
{
    m_icon.dsIcon = icon;
    update();
}

void VIconTile::paint(QPainter &painter, const QRectF &box, VIconTileTone tone, Brightness brightness,
                      const VIconSource &icon, int iconEdge)
{
    const VIconTileColors colors = resolve(tone, brightness);
    // The width is cut to a whole number first, so a box 39.9 wide still counts as 39 and gets the
    // small radius.
    const qreal radius = radiusFor(int(box.width()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline painter is given a size but no position, so the origin is moved to the tile's
    // corner and everything below works from (0, 0).
    painter.translate(box.topLeft());
    const QRectF local(QPointF(0, 0), box.size());
    if (colors.dashed) {
        VDashPainter::paintRoundedOutline(painter, box.size(), radius, colors.outline.value_or(AppColors::muted));
    } else {
        QPainterPath shape;
        shape.addRoundedRect(local, radius, radius);
        painter.fillPath(shape, colors.background);
    }
    // A 20 icon in a 40 by 40 tile covers 10 to 30 both ways. An icon edge larger than the tile is
    // not clipped here.
    QRectF iconBox(0, 0, iconEdge, iconEdge);
    iconBox.moveCenter(local.center());
    icon.paint(painter, iconBox, colors.foreground);
    painter.restore();
}

void VIconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_edge, m_edge), m_tone, AppTheme::brightnessOf(this), m_icon, m_iconEdge);
}

void VIconTile::changeEvent(QEvent *event)
{
    // A palette change is the cue to repaint, as the brightness may have changed with it.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
