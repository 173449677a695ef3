/*
 * Checks the icon tile at two levels: the colours that resolve gives for a tone and mode, and the
 * pixels a shown tile paints with them. The rendering tests take their expected colours from
 * resolve, so they rely on the table of literal colours above them to pin those down. A last test
 * draws an icon source straight into an image, without a tile, to check tinting and which of two
 * icons wins.
 */
#include "shared/widgets/v_icon_tile.h"

#include "widget_host.h"

#include <QPainter>

namespace {

constexpr Brightness tileLight = Brightness::Light;
constexpr Brightness tileDark = Brightness::Dark;

// One row of the colour table. The expected value lists background, foreground, an optional
// outline and whether that outline is dashed; the filled tones leave the outline empty.
struct ToneCase
{
    VIconTileTone tone;
    Brightness brightness;
    VIconTileColors expected;
};

class TileTone : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P(TileTone, ResolvesToTheToneColoursOfTheMode)
{
    const ToneCase &c = GetParam();
    EXPECT_EQ(VIconTile::resolve(c.tone, c.brightness), c.expected);
}

using T = VIconTileTone;
INSTANTIATE_TEST_SUITE_P(
    VIconTileTest, TileTone,
    ::testing::Values(ToneCase{T::paper, tileLight, {AppColors::paper2, AppColors::ink, {}, false}},
                      ToneCase{T::paper, tileDark, {AppColors::darkCard, AppColors::paper2, {}, false}},
                      ToneCase{T::accentSoft, tileDark, {AppColors::accentSoftDark, AppColors::accentBright, {}, false}},
                      ToneCase{T::accentSolid, tileDark, {AppColors::accent, AppColors::white, {}, false}},
                      ToneCase{T::inkSolid, tileDark, {AppColors::darkLine, AppColors::white, {}, false}},
                      ToneCase{T::warnSoft, tileLight, {AppColors::warnSoft, AppColors::warn, {}, false}},
                      ToneCase{T::dangerSoft, tileDark, {AppColors::dangerSoftDark, AppColors::dangerBright, {}, false}},
                      ToneCase{T::infoSoft, tileLight, {AppColors::infoSoft, AppColors::info, {}, false}},
                      ToneCase{T::dashed, tileLight, {AppColors::transparent, AppColors::muted, AppColors::faint, true}},
                      ToneCase{T::dashed, tileDark, {AppColors::transparent, AppColors::muted, AppColors::darkLine, true}}),
    [](const auto &info) {
        // Cuts the enumeration's name off: "VIconTileTone.paper" becomes "paper", and the test is
        // named paper_light. GoogleTest does not accept a dot in such names.
        return VIconTile::toneName(info.param.tone).section('.', 1).toStdString() +
               (info.param.brightness == tileLight ? "_light" : "_dark");
    });

TEST(VIconTileTest, LargeTilesFromAnEdgeOf40GetTheLargerRadius)
{
    // 40 is the first edge with the larger radius and 39 the last with the smaller. The literals
    // 12 and 8 below fix the values, which the constants alone would not.
    EXPECT_EQ(VIconTile::radiusFor(40), AppRadius::largeTile);
    EXPECT_EQ(VIconTile::radiusFor(52), 12);
    EXPECT_EQ(VIconTile::radiusFor(39), AppRadius::smallTile);
    EXPECT_EQ(VIconTile::radiusFor(32), 8);
}

TEST(VIconTileTest, ToneNamesCarryTheEnumeration)
{
    EXPECT_EQ(VIconTile::toneName(T::accentSoft), QStringLiteral("VIconTileTone.accentSoft"));
    EXPECT_EQ(VIconTile::toneName(T::dashed), QStringLiteral("VIconTileTone.dashed"));
}

// Runs each rendering test once per mode, with the mode as the parameter.
class TileLook : public ::testing::TestWithParam<Brightness>
{
};

// A point inside the tile, clear of the outline and of a centred 16 icon.
constexpr int insideX = 6;
// In a tile of 40 a centred icon of 16 covers 12 to 27, so column 6 is left of it, and row 20
// keeps clear of the corners.
constexpr int insideY = 20;

TEST_P(TileLook, FilledTonesFillAndShowTheIconInTheForeground)
{
    WidgetHost host(GetParam());
    // The tile's edge comes first, then the icon's.
    auto *tile = host.show(new VIconTile(40, 16, T::accentSoft));
    tile->setDsIcon(VIcons::plus);
    const VIconTileColors colors = VIconTile::resolve(T::accentSoft, GetParam());
    const QImage image = renderImage(*tile);
    EXPECT_TRUE(sameColor(pixelAt(image, insideX, insideY), colors.background));
    // The plus crosses the centre.
    EXPECT_TRUE(sameColor(pixelAt(image, 20, 20), colors.foreground, 30));
}

TEST_P(TileLook, TheDashedToneHasNoFillOnlyADashedOutline)
{
    WidgetHost host(GetParam());
    auto *tile = host.show(new VIconTile(40, 16, T::dashed));
    const VIconTileColors colors = VIconTile::resolve(T::dashed, GetParam());
    const QImage image = renderImage(*tile);
    // Alpha 0 and not merely a matching colour: whatever lies behind the tile must show through.
    EXPECT_EQ(pixelAt(image, insideX, insideY).alpha(), 0);
    int dash = 0, gap = 0;
    // Walks 12 pixels down the left edge, rows 14 to 25, between the rounded corners. Seeing at
    // least three dash and three gap pixels rules out both a solid outline and a missing one.
    for (int y = 14; y < 26; ++y)
        (sameColor(pixelAt(image, 0, y), *colors.outline, 40) ? dash : gap)++;
    EXPECT_GT(dash, 2);
    EXPECT_GT(gap, 2);
}

TEST_P(TileLook, WithoutAnIconTheTileStandsEmpty)
{
    WidgetHost host(GetParam());
    auto *tile = host.show(new VIconTile(40, 16, T::inkSolid));
    const QImage image = renderImage(*tile);
    // The centre is where an icon would be drawn, so background here shows that nothing stands in
    // for it.
    EXPECT_TRUE(sameColor(pixelAt(image, 20, 20), VIconTile::resolve(T::inkSolid, GetParam()).background));
}

INSTANTIATE_TEST_SUITE_P(VIconTileTest, TileLook, ::testing::Values(tileLight, tileDark),
                         [](const auto &info) { return info.param == tileLight ? "light" : "dark"; });

// A toolkit icon is drawn in the tile's foreground, whatever its own colours; an icon of the
// line set is drawn instead when both are given.
TEST(VIconSourceTest, TintsToolkitIconsAndPrefersTheLineSet)
{
    // Red occurs in none of the expected results, so the accent colour can only come from tinting.
    QPixmap red(16, 16);
    red.fill(Qt::red);
    const QIcon toolkit(red);
    // The icon box covers 4 to 19 of a 24 pixel image, which leaves a margin where stray paint
    // would show.
    const auto draw = [](const VIconSource &source) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        source.paint(painter, QRectF(4, 4, 16, 16), AppColors::accent);
        return image;
    };
    const QImage tinted = draw({toolkit, std::nullopt});
    EXPECT_TRUE(sameColor(pixelAt(tinted, 12, 12), AppColors::accent));
    EXPECT_EQ(pixelAt(tinted, 2, 2).alpha(), 0);
    // Comparing whole images shows that the toolkit icon leaves no trace once a line icon is
    // given.
    EXPECT_EQ(draw({toolkit, VIcons::plus}), draw({QIcon(), VIcons::plus}));
    EXPECT_TRUE(VIconSource{}.isEmpty());
}

} // namespace
