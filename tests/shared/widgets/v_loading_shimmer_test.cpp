/*
 * Checks the geometry, colours and animation of VLoadingShimmer. The layout tests ask shapesAt and
 * heightForWidth for plain numbers, without showing the widget. The colour tests set the time of
 * sweep() by hand, render the widget and read single pixels, so nothing waits on a real clock.
 * List shapes come in threes per row: square, title bar, subtitle bar, and the pixel tests rely on
 * index 1 being the first title.
 */
#include "shared/widgets/v_loading_shimmer.h"

#include "atom_rendering.h"

#include <gtest/gtest.h>

#include <QVariantAnimation>

using namespace atom_rendering;

namespace {

// Rows of 60 with gaps of 12 repeat every 72, so the square of row 2 is centred at 2 * 72 + 30 =
// 174. The title takes what the square and one gap leave of the width: 400 - 42 - 12 = 346.
TEST(VLoadingShimmerTest, AListOfFourRowsOfSixty)
{
    for (Qt::LayoutDirection direction : bothDirections) {
        WidgetHost host(Brightness::Light, direction);
        auto *list = new VLoadingShimmer(VShimmerType::list, 4, 60, &host.window());
        EXPECT_EQ(list->heightForWidth(400), 4 * 60 + 3 * 12);
        const auto shapes = list->shapesAt(400);
        ASSERT_EQ(shapes.size(), 12u);
        for (int row = 0; row < 4; ++row) {
            const QRectF square = shapes[std::size_t(row * 3)].rect;
            const QRectF title = shapes[std::size_t(row * 3 + 1)].rect;
            const QRectF subtitle = shapes[std::size_t(row * 3 + 2)].rect;
            EXPECT_EQ(square.size(), QSizeF(42, 42));
            EXPECT_EQ(title.height(), 14);
            EXPECT_EQ(subtitle.size(), QSizeF(120, 12));
            EXPECT_EQ(title.width(), 400 - 42 - 12);
            EXPECT_DOUBLE_EQ(square.center().y(), row * 72 + 30);
            // The square leads: left in English, right in Arabic; the bars follow it.
            if (direction == Qt::LeftToRight) {
                EXPECT_EQ(square.left(), 0);
                EXPECT_EQ(subtitle.left(), title.left());
            } else {
                // QRectF::right() is x plus width, so a square flush with the edge gives exactly
                // 400; the integer QRect would give 399.
                EXPECT_EQ(square.right(), 400);
                EXPECT_EQ(subtitle.right(), title.right());
                EXPECT_LT(title.right(), square.left());
            }
        }
    }
}

TEST(VLoadingShimmerTest, RowsAndCardsHaveTheirDefaultHeights)
{
    // Without a given height a list row is 72 high and a card 160. Six rows and five gaps make 432
    // + 60 = 492.
    VLoadingShimmer list(VShimmerType::list, 6);
    EXPECT_EQ(list.heightForWidth(300), 6 * 72 + 5 * 12);
    VLoadingShimmer card(VShimmerType::card, 1);
    EXPECT_EQ(card.heightForWidth(300), 160);
    ASSERT_EQ(card.shapesAt(300).size(), 1u);
    EXPECT_EQ(card.shapesAt(300).front().rect, QRectF(0, 0, 300, 160));
}

TEST(VLoadingShimmerTest, AGridHasTwoColumnsOfCellsTallerThanWide)
{
    // One gap of 12 leaves 400 for two columns of 200. A cell is then 200 / 0.85, about 235.29
    // high, so the second row starts near 247.29 and the whole height, about 729.88, is rounded up
    // to 730.
    VLoadingShimmer grid(VShimmerType::grid, 5);
    const auto shapes = grid.shapesAt(412);
    ASSERT_EQ(shapes.size(), 5u);
    const QRectF first = shapes[0].rect;
    EXPECT_EQ(first.width(), 200);
    EXPECT_DOUBLE_EQ(first.width() / first.height(), 0.85);
    EXPECT_EQ(shapes[1].rect.left(), 212);
    EXPECT_DOUBLE_EQ(shapes[2].rect.top(), first.height() + 12);
    // Three rows for five cells, and only as tall as they are.
    EXPECT_EQ(grid.heightForWidth(412), int(std::ceil(3 * first.height() + 2 * 12)));
}

// The brightest column of the skeleton's first row at a point of the sweep.
int brightestColumn(VLoadingShimmer &shimmer, int msIntoCycle, bool lighter)
{
    // Leaves the sweep at this time; callers that read pixels afterwards set their own.
    shimmer.sweep()->setCurrentTime(msIntoCycle);
    const QImage image = render(shimmer, QSize(600, shimmer.heightForWidth(600)));
    // Halfway down the first title bar, which is 14 high. Index 1 is a title in a list only, so
    // the helper needs a list shimmer.
    const int y = 14 / 2 + int(shimmer.shapesAt(600)[1].rect.top());
    // Both starting values lie outside the possible sums of 0 to 765, so the first opaque pixel
    // replaces them. A row with no opaque pixel returns -1.
    int best = -1, bestValue = lighter ? -1 : 256 * 3;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // The gap beside the square and softened edges are not fully opaque, and their colour
        // would distort the search.
        if (c.alpha() < 255)
            continue;
        const int value = c.red() + c.green() + c.blue();
        // The comparison is strict, so the leftmost of equally bright columns wins.
        if (lighter ? value > bestValue : value < bestValue) {
            bestValue = value;
            best = x;
        }
    }
    return best;
}

// The band runs from left to right whatever the reading direction, in the theme's colours.
TEST(VLoadingShimmerTest, TheBandSweepsLeftToRightOncePerPeriod)
{
    for (Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        for (Qt::LayoutDirection direction : bothDirections) {
            WidgetHost host(brightness, direction);
            auto *list = new VLoadingShimmer(VShimmerType::list, 2, std::nullopt, &host.window());
            host.show(list, 600);
            ASSERT_EQ(list->sweep()->state(), QAbstractAnimation::Running);
            EXPECT_EQ(list->sweep()->duration(), 1400);
            list->sweep()->setCurrentTime(700);
            EXPECT_DOUBLE_EQ(list->phase(), 0.5);

            // The dark theme's highlight is darker than its base.
            const bool lighter = brightness == Brightness::Light;
            // 420 and 980 of 1400 ms are phases 0.3 and 0.7. At width 600 the band's middle is
            // then near x = 120 and x = 480, both inside the title in either direction.
            const int early = brightestColumn(*list, 420, lighter);
            const int late = brightestColumn(*list, 980, lighter);
            EXPECT_LT(early, late);

            list->sweep()->setCurrentTime(0);
            const QImage atRest = render(*list, list->size());
            const QRectF title = list->shapesAt(list->width())[1].rect;
            const QPoint inTitle = title.center().toPoint();
            EXPECT_TRUE(sameColor(atRest.pixelColor(inTitle), VLoadingShimmer::baseColor(brightness), 1))
                << "between sweeps only the base colour shows";
            // The band's middle travels one and a half widths, starting a quarter width left of
            // the widget, and this solves that path for the time it reaches inTitle. At width 600
            // with the title's centre at 327, that is 1400 * (327 + 150) / 900 = 742 ms.
            list->sweep()->setCurrentTime(int(1400 * (inTitle.x() + list->width() * 0.25) / (list->width() * 1.5)));
            EXPECT_TRUE(sameColor(render(*list, list->size()).pixelColor(inTitle),
                                  VLoadingShimmer::highlightColor(brightness), 2))
                << "the band's middle is the highlight colour";
        }
    }
}

TEST(VLoadingShimmerTest, AnimatesOnlyWhileShown)
{
    // The sweep follows visibility: idle after construction, running once shown, and stopped again
    // by hide().
    WidgetHost host;
    auto *card = new VLoadingShimmer(VShimmerType::card, 1, std::nullopt, &host.window());
    EXPECT_NE(card->sweep()->state(), QAbstractAnimation::Running);
    host.show(card);
    EXPECT_EQ(card->sweep()->state(), QAbstractAnimation::Running);
    card->hide();
    EXPECT_NE(card->sweep()->state(), QAbstractAnimation::Running);
}

} // namespace
