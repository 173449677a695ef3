/*
 * Checks the icon set as geometry, as painted pixels and as a widget. Tests over the whole set
 * take their icons from VIcons::all(), so a new icon is covered without being listed, apart from
 * the dotted ones, which are named by hand. Path tests call build and look at the stroke and fill
 * outlines in units of a 24 grid, while pixel tests paint into a transparent image and read alpha
 * or colour. The widget tests cover direction, size, the choice of colour and conversion to QIcon
 * and QPixmap. The colour tests change a property of the application, so their fixture saves and
 * restores it.
 */
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"

#include "core/theme/app_theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <ostream>
#include <set>

// Test output names the icon rather than dumping its bytes.
void PrintTo(const VIconData &icon, std::ostream *os)
{
    *os << VIcons::name(icon).toStdString();
}

namespace {

// Comparisons with rgba() need an exact match, so they hold only on pixels that the icon covers
// completely.
const QColor ink = AppColors::accentDeep;

// The icon drawn at `size` into a transparent image with a margin of `margin` on every side.
QImage renderIcon(VIconData icon, int size, int margin = 0, const QColor &color = ink)
{
    // The margin is added outside the icon, so size 16 with a margin of 8 gives an image of 32 by
    // 32.
    QImage image(size + 2 * margin, size + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    VIcons::paint(painter, icon, QRectF(margin, margin, size, size), color);
    return image;
}

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

class EveryIcon : public ::testing::TestWithParam<std::tuple<VIconData, int>>
{
};

TEST_P(EveryIcon, PaintsInsideItsBox)
{
    const auto [icon, size] = GetParam();
    // Wide enough for paint beyond the box to land in the image and be counted; without a margin
    // it would be clipped and pass unseen.
    const int margin = 8;
    const QImage image = renderIcon(icon, size, margin);
    // Lines on the edge of the grid's band may bleed by a fraction of a pixel through their
    // round caps and antialiasing; nothing may reach further.
    const QRect allowed(margin - 1, margin - 1, size + 2, size + 2);
    // Any alpha above zero counts, so even faint antialiasing is noticed. For size 16 the allowed
    // area is columns and rows 7 to 24.
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (alphaAt(image, x, y) > 0)
                (allowed.contains(x, y) ? inside : outside)++;
    // At least 17 touched pixels at size 16, which a blank or nearly blank drawing does not reach.
    EXPECT_GT(inside, size) << "hardly anything drawn";
    EXPECT_EQ(outside, 0);
}

std::string iconCaseName(const ::testing::TestParamInfo<EveryIcon::ParamType> &info)
{
    // Gives names such as cart_16, so a failure tells both the icon and the size.
    return VIcons::name(std::get<0>(info.param)).toStdString() + "_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(VIconsTest, EveryIcon,
                         ::testing::Combine(::testing::ValuesIn(VIcons::all()), ::testing::Values(16, 48)),
                         iconCaseName);

// Checks on the paths need no size, so the parameter is the icon alone.
class EveryDrawing : public ::testing::TestWithParam<VIconData>
{
};

// Drawings keep to the 1 to 23 band of the grid, so strokes never touch the edge of the box.
TEST_P(EveryDrawing, StaysInTheBandOfTheGrid)
{
    QPainterPath stroke, fill;
    VIcons::build(GetParam(), stroke, fill);
    // These are the bounds of the path without the width of the pen. A drawing may have no stroke,
    // as grip does, and then the fill's bounds stand alone so that an empty rectangle at the
    // origin cannot take part.
    QRectF bounds = stroke.boundingRect();
    if (!fill.isEmpty())
        bounds = stroke.isEmpty() ? fill.boundingRect() : bounds.united(fill.boundingRect());
    // The slack of 1e-6 absorbs rounding in curves that end exactly on 1 or 23.
    const QRectF band(QPointF(1 - 1e-6, 1 - 1e-6), QPointF(23 + 1e-6, 23 + 1e-6));
    EXPECT_TRUE(band.contains(bounds)) << bounds.left() << " " << bounds.top() << " " << bounds.right() << " "
                                       << bounds.bottom();
}

INSTANTIATE_TEST_SUITE_P(VIconsTest, EveryDrawing, ::testing::ValuesIn(VIcons::all()),
                         [](const ::testing::TestParamInfo<VIconData> &info) {
                             return VIcons::name(info.param).toStdString();
                         });

TEST(VIconsTest, TheSetIsInItsFixedOrderWithNamesAndEquality)
{
    // Position and index must agree, so inserting an icon in the middle of the list without
    // renumbering fails here.
    const auto icons = VIcons::all();
    for (int i = 0; i < VIcons::count; ++i)
        EXPECT_EQ(icons[i].index(), i);
    EXPECT_EQ(icons.front(), VIcons::cart);
    EXPECT_EQ(icons.back(), VIcons::globe);
    EXPECT_EQ(VIcons::name(VIcons::chevLeft), QStringLiteral("chevLeft"));
    EXPECT_EQ(VIcons::name(VIcons::wifiOff), QStringLiteral("wifiOff"));
    EXPECT_EQ(VIcons::cart, VIconData(VIconData::Id::cart));
    EXPECT_NE(VIcons::cart, VIcons::invoice);
}

// A drawing copied from another icon and not changed would pass every other test.
TEST(VIconsTest, EveryIconLooksDifferent)
{
    std::set<QByteArray> seen;
    for (VIconData icon : VIcons::all()) {
        const QImage image = renderIcon(icon, 24);
        // Copies the pixels, so the key outlives the image. At 24 pixels of 4 bytes a row has no
        // padding, and equal bytes mean equal pictures.
        const QByteArray bytes(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
        // insert reports false when the same picture is already in the set; the message then names
        // the later of the two icons.
        EXPECT_TRUE(seen.insert(bytes).second) << VIcons::name(icon).toStdString();
    }
}

TEST(VIconsTest, OnlyTheDottedIconsFillAndGripOnlyFills)
{
    // Kept by hand: an icon that gains or loses a filled part has to be added or removed here.
    const std::set<VIconData::Id> dotted{VIconData::Id::cash, VIconData::Id::wifi, VIconData::Id::grip,
                                         VIconData::Id::wifiOff, VIconData::Id::info};
    for (VIconData icon : VIcons::all()) {
        QPainterPath stroke, fill;
        // build returns whether it put anything into the fill path, and the next check holds that
        // result against the path itself.
        EXPECT_EQ(VIcons::build(icon, stroke, fill), dotted.count(icon.id()) == 1) << VIcons::name(icon).toStdString();
        EXPECT_EQ(!fill.isEmpty(), dotted.count(icon.id()) == 1);
    }
    // Fresh paths, since the ones in the loop belong to single icons.
    QPainterPath stroke, fill;
    VIcons::build(VIcons::grip, stroke, fill);
    EXPECT_TRUE(stroke.isEmpty());
}

TEST(VIconsTest, DotsAreSolidInTheIconColour)
{
    const struct
    {
        VIconData icon;
        QPointF centre; // grid units
    } dots[] = {
        {VIcons::cash, {18, 11}},
        {VIcons::wifi, {12, 20}},
        {VIcons::wifiOff, {12, 20}},
        {VIcons::grip, {15, 18}},
    };
    for (const auto &dot : dots) {
        const QImage image = renderIcon(dot.icon, 48);
        // At size 48 a grid unit is 2 pixels, so the dot of cash at (18, 11) is read at (36, 22).
        const QPoint at = (dot.centre * 2).toPoint();
        EXPECT_EQ(image.pixel(at), ink.rgba()) << VIcons::name(dot.icon).toStdString();
    }
}

// The line keeps its width in logical pixels; only the geometry scales.
TEST(VIconsTest, StrokeWidthIsTheSameAtEverySize)
{
    for (int size : {16, 48}) {
        SCOPED_TRACE(size);
        const QImage image = renderIcon(VIcons::menu, size);
        // Size 16 gives a scale of 2/3, column 8 and rows 2 to 5, with the line at 4. Size 48
        // gives a scale of 2, column 24 and rows 6 to 17, with the line at 12. Both windows leave
        // out the icon's other lines.
        const qreal scale = size / 24.0;
        const int column = int(12 * scale);
        // The top line lies at grid y 6; add up its coverage across that column.
        qreal coverage = 0;
        // A line that falls between pixels is spread over more rows, but its alphas still add up
        // to its width.
        for (int y = int(3 * scale); y < int(9 * scale); ++y)
            coverage += alphaAt(image, column, y) / 255.0;
        // The same width is expected at both sizes; a line that scaled would be three times as
        // wide at 48 as at 16.
        EXPECT_NEAR(coverage, AppStroke::icon, 0.25);
    }
}

TEST(VIconsTest, StrokesAreInTheGivenColour)
{
    const QImage image = renderIcon(VIcons::plus, 48);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (alphaAt(image, x, y) == 255) {
                // Partly covered pixels are skipped, because premultiplied storage rounds their
                // colour and an exact comparison would fail.
                ++opaque;
                EXPECT_EQ(image.pixel(x, y), ink.rgba());
            }
    // Without this the test would pass on an image with no opaque pixel, having compared nothing.
    EXPECT_GT(opaque, 0);
}

// The leftmost column of a row that differs from the background (the top-left pixel), or -1.
int leftmostInk(const QImage &image, int row)
{
    // Compares with a background pixel instead of testing alpha, because a grabbed widget can have
    // an opaque background. The top-left pixel must therefore be free of ink.
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, row) != image.pixel(0, 0))
            return x;
    return -1;
}

// The icon gets its direction by inheriting it from the parent, as it would in a real layout. The
// parent also owns it and deletes it on return; the image is a copy and stays valid.
QImage grabIcon(VIconData icon, Qt::LayoutDirection direction)
{
    QWidget parent;
    parent.setLayoutDirection(direction);
    parent.resize(48, 48);
    VIcon *view = new VIcon(icon, 48, ink, &parent);
    return view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(VIconTest, DoesNotMirrorInRightToLeftLayouts)
{
    // Shapes that point or lean to one side, where mirroring would change the picture.
    for (VIconData icon : {VIcons::chevLeft, VIcons::chevRight, VIcons::arrowUp, VIcons::sync, VIcons::logout}) {
        SCOPED_TRACE(VIcons::name(icon).toStdString());
        EXPECT_EQ(grabIcon(icon, Qt::RightToLeft), grabIcon(icon, Qt::LeftToRight));
    }
    // chevLeft keeps its point on the left in Arabic: the middle row reaches further left than
    // its top row.
    const QImage chev = grabIcon(VIcons::chevLeft, Qt::RightToLeft);
    // Rules out -1, an empty row, which would otherwise satisfy the comparison below.
    ASSERT_GT(leftmostInk(chev, 24), 0);
    // Rows 24 and 12 are grid rows 12 and 6. The point must lie more than 8 pixels, 4 grid units,
    // further left than the upper end.
    EXPECT_LT(leftmostInk(chev, 24), leftmostInk(chev, 12) - 8);
}

TEST(VIconTest, IsASquareOfItsSize)
{
    VIcon icon(VIcons::cart, 20);
    EXPECT_EQ(icon.size(), QSize(20, 20));
    EXPECT_EQ(icon.sizeHint(), QSize(20, 20));
    // The widget must resize at once, without a layout or a show.
    icon.setIconSize(32);
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // Still 1.6 after the change from 20 to 32: the stroke does not follow the size.
    EXPECT_DOUBLE_EQ(icon.strokeWidth(), 1.6);
}

class VIconColourTest : public ::testing::Test
{
protected:
    // The property belongs to the one application object shared by the whole test run, so a colour
    // left behind would leak into later tests.
    void SetUp() override { m_saved = qApp->property(AppTheme::iconColorProperty); }
    void TearDown() override { qApp->setProperty(AppTheme::iconColorProperty, m_saved); }

private:
    QVariant m_saved;
};

TEST_F(VIconColourTest, GivenColourThenAmbientThenBlack)
{
    // An invalid QVariant removes a dynamic property, so the test starts without an ambient colour
    // whatever ran before.
    qApp->setProperty(AppTheme::iconColorProperty, QVariant());
    QWidget outer;
    // Has no colour of its own, so the search has to pass through it to reach the outer widget.
    QWidget inner(&outer);
    VIcon icon(VIcons::bell, 24, &inner);
    EXPECT_EQ(icon.resolvedColor(), AppColors::black);

    qApp->setProperty(AppTheme::iconColorProperty, AppColors::ink2);
    EXPECT_EQ(icon.resolvedColor(), AppColors::ink2);

    // An ancestor's colour wins over the application's, which is still set. The icon must notice
    // the change without being told.
    outer.setProperty(AppTheme::iconColorProperty, AppColors::accent);
    EXPECT_EQ(icon.resolvedColor(), AppColors::accent);

    icon.setColor(AppColors::danger);
    EXPECT_EQ(icon.resolvedColor(), AppColors::danger);

    // The painted pixels use the resolved colour.
    const QImage image = icon.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Both loops stop at the first exact match, which takes one fully covered pixel.
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x)
            found = image.pixel(x, y) == AppColors::danger.rgba();
    EXPECT_TRUE(found);
}

TEST(VIconTest, QIconDrawsAtEverySizeAndDimsWhenDisabled)
{
    const QIcon icon = VIcon::toIcon(VIcons::check, AppColors::accent);
    EXPECT_FALSE(icon.isNull());
    for (int size : {16, 32}) {
        const QImage normal = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage disabled =
            icon.pixmap(QSize(size, size), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(normal.size(), QSize(size, size));
        // The highest alpha in each image stands for the strength of the colour, wherever the
        // shape happens to be fully covered.
        int strongest = 0, strongestDisabled = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                strongest = std::max(strongest, qAlpha(normal.pixel(x, y)));
                strongestDisabled = std::max(strongestDisabled, qAlpha(disabled.pixel(x, y)));
            }
        EXPECT_EQ(strongest, 255);
        // Half of 255, with a tolerance of 2 for rounding: disabled icons are drawn at half
        // opacity.
        EXPECT_NEAR(strongestDisabled, 128, 2);
    }

    const QPixmap sharp = VIcon::toPixmap(VIcons::check, 24, AppColors::accent, 2.0);
    // The size is in device pixels: 24 logical pixels at a ratio of 2 make 48.
    EXPECT_EQ(sharp.size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);
}

} // namespace
