/*
 * Tests the text button and the icon button from the choice of colours to painting and input. A
 * table of cases checks the function that turns a variant, an optional override colour and a
 * brightness into a set of colours; other tests render a button in a host and compare pixels with
 * that function's result. The rest covers when a button accepts clicks, what loading changes, how
 * a long caption is cut and how sizes and widths come out. A text button takes clicks only once it
 * has an action, so most rendering tests set an empty one first to get full opacity.
 */
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon_button.h"

#include "widget_host.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// None of the table's cases without an override expects this colour, so where it turns up in a
// result it came from the override.
const QColor override = AppColors::info;

// The expected colours are listed as fill, tint for hover and press, caption and outline. An empty
// override means that the variant's own colours apply.
struct SpecCase
{
    const char *name;
    VButtonVariant variant;
    std::optional<QColor> override;
    Brightness brightness;
    VButtonSpec expected;
};

class ButtonSpec : public ::testing::TestWithParam<SpecCase>
{
};

TEST_P(ButtonSpec, FollowsVariantOverrideAndBrightness)
{
    const SpecCase &c = GetParam();
    // Compares the whole set at once, so a wrong tint or outline fails a case just as a wrong fill
    // does.
    EXPECT_EQ(VButton::resolveSpec(c.variant, c.override, c.brightness), c.expected);
}

using V = VButtonVariant;
constexpr Brightness light = Brightness::Light;
constexpr Brightness dark = Brightness::Dark;

// Variants use the override differently. For primary and danger it replaces the fill and the
// outline while the tint stays, so "primaryOverride" keeps accentDeep; for outlined it colours
// only the caption; ink and accentOutlined ignore it.
INSTANTIATE_TEST_SUITE_P(
    VButtonTest, ButtonSpec,
    ::testing::Values(
        SpecCase{"primary",
                 V::primary,
                 {},
                 light,
                 {AppColors::accent, AppColors::accentDeep, AppColors::white, AppColors::accent}},
        SpecCase{"primaryOverride",
                 V::primary,
                 override,
                 dark,
                 {override, AppColors::accentDeep, AppColors::white, override}},
        SpecCase{"inkDark",
                 V::ink,
                 {},
                 dark,
                 {AppColors::darkLine, AppColors::darkLine, AppColors::white, AppColors::darkLine}},
        SpecCase{"inkIgnoresOverride",
                 V::ink,
                 override,
                 light,
                 {AppColors::ink, AppColors::ink, AppColors::white, AppColors::ink}},
        SpecCase{"outlinedLight",
                 V::outlined,
                 {},
                 light,
                 {AppColors::white, AppColors::paper, AppColors::ink, AppColors::line}},
        // In the dark the tint is the fill itself, so hover and press show nothing.
        SpecCase{"outlinedDark",
                 V::outlined,
                 {},
                 dark,
                 {AppColors::darkCard, AppColors::darkCard, AppColors::paper2, AppColors::darkLine}},
        SpecCase{"outlinedOverrideColoursCaption",
                 V::outlined,
                 AppColors::danger,
                 light,
                 {AppColors::white, AppColors::paper, AppColors::danger, AppColors::line}},
        SpecCase{"accentOutlinedIgnoresOverride",
                 V::accentOutlined,
                 override,
                 dark,
                 {AppColors::transparent, AppColors::accentSoft, AppColors::accentDeep, AppColors::accent}},
        SpecCase{"ghostDark",
                 V::ghost,
                 {},
                 dark,
                 {AppColors::transparent, AppColors::darkCard, AppColors::paper2, AppColors::transparent}},
        SpecCase{"dangerOverride",
                 V::danger,
                 override,
                 light,
                 {override, AppColors::dangerDeep, AppColors::white, override}},
        SpecCase{"warn", V::warn, {}, dark, {AppColors::warn, AppColors::warnDeep, AppColors::white, AppColors::warn}}),
    [](const auto &info) { return std::string(info.param.name); });

// Differs from the text button, where danger does take the override as its fill, as
// "dangerOverride" in the table shows.
TEST(VIconButtonTest, DangerAndWarnKeepTheirFillWhateverTheOverride)
{
    for (const V variant : {V::danger, V::warn})
        EXPECT_EQ(VIconButton::specFor(variant, override, light), VButton::resolveSpec(variant, {}, light));
    // The other variants take it as VButton does.
    EXPECT_EQ(VIconButton::specFor(V::ghost, override, dark).foreground, override);
}

// The parameter is the mode the host starts in.
class ButtonLook : public ::testing::TestWithParam<Brightness>
{
};

// The fill inside the padding and the outline at the edge, as painted, in both modes.
TEST_P(ButtonLook, PaintsTheVariantColoursOfTheMode)
{
    WidgetHost host(GetParam());
    auto *button = host.show(new VButton(QStringLiteral("Save"), V::outlined, VButtonSize::md));
    // Without an action the button would be painted at half opacity and the colours would not
    // match.
    button->setOnPressed([] {});
    button->setFixedWidth(120);
    // The new fixed width takes effect when the layout runs; activating it now gives the button
    // its final size before rendering.
    host.layout().activate();
    const VButtonSpec expected = VButton::resolveSpec(V::outlined, {}, GetParam());
    ASSERT_EQ(button->look(), expected);
    const QImage image = renderImage(*button);
    const int middle = image.height() / 2;
    // Column 5 at half height lies past the outline but before the caption, and away from the
    // rounded corners.
    EXPECT_TRUE(sameColor(pixelAt(image, 5, middle), expected.background));
    // The outline is blended with its surroundings at the very edge, hence the wide tolerance.
    EXPECT_TRUE(sameColor(pixelAt(image, 0, middle), expected.border, 40));
}

// A theme switch reaches the button as a palette change and recolours it.
TEST_P(ButtonLook, FollowsAThemeSwitch)
{
    WidgetHost host(GetParam());
    auto *button = host.show(new VButton(QStringLiteral("Save"), V::ink, VButtonSize::md));
    button->setOnPressed([] {});
    // Starting in each mode and switching to the other covers both directions of the change.
    const Brightness other = GetParam() == light ? dark : light;
    host.setBrightness(other);
    const QImage image = renderImage(*button);
    EXPECT_TRUE(sameColor(pixelAt(image, 5, image.height() / 2), VButton::resolveSpec(V::ink, {}, other).background));
}

INSTANTIATE_TEST_SUITE_P(VButtonTest, ButtonLook, ::testing::Values(light, dark),
                         [](const auto &info) { return info.param == light ? "light" : "dark"; });

TEST(VButtonTest, WithoutAnActionItIsDisabledAtHalfOpacityAndRefusesClicks)
{
    WidgetHost host;
    auto *button = host.show(new VButton(QStringLiteral("Save"), V::primary, VButtonSize::md));
    // Counts the signal itself, so a click that got through would be noticed even though no action
    // is set yet.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    const QImage image = renderImage(*button);
    // Half of 255 is 127.5, so 128 with a little room for rounding.
    EXPECT_NEAR(pixelAt(image, 5, image.height() / 2).alpha(), 128, 2);

    int presses = 0;
    // Setting an action is enough to enable the button; nothing else is called.
    button->setOnPressed([&presses] { ++presses; });
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(button, Qt::LeftButton);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    // One press each from the mouse, the space bar and the return key.
    EXPECT_EQ(presses, 3);
    // Full opacity now. The height of the earlier image is reused, as gaining an action does not
    // change the size.
    EXPECT_EQ(pixelAt(renderImage(*button), 5, image.height() / 2).alpha(), 255);
}

TEST(VButtonTest, LoadingShowsOnlyTheSpinnerAndRefusesClicks)
{
    WidgetHost host;
    auto *button = host.show(new VButton(QStringLiteral("Sign in"), V::primary, VButtonSize::md));
    int presses = 0;
    button->setOnPressed([&presses] { ++presses; });
    // Taken before loading starts, as the width with the caption.
    const int idleWidth = button->sizeHint().width();

    button->setLoading(true);
    EXPECT_FALSE(button->isEnabled());
    // The spinner's box is one caption size wide, inside the padding.
    const VButtonDims dims = VButtonDims::of(VButtonSize::md);
    // The caption no longer counts towards the width: a caption size of 14 with a padding of 16
    // would give 14 + 2 * 16 = 46.
    EXPECT_EQ(button->sizeHint().width(), int(dims.fontSize + 2 * dims.paddingX));
    EXPECT_LT(button->sizeHint().width(), idleWidth);
    QTest::mouseClick(button, Qt::LeftButton);
    // click() is tried as well as the mouse and the keyboard, because code can call it without an
    // input event; it does nothing on a disabled button.
    button->click();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(presses, 0);

    button->setLoading(false);
    // The action set before loading is kept, so the button is enabled again without setting it a
    // second time.
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

// A caption too long for the button is cut, never drawn into the padding or wrapped onto a
// second line; with an icon too.
TEST(VButtonTest, ALongCaptionStaysOnOneLineInsideThePadding)
{
    for (const bool withIcon : {false, true}) {
        WidgetHost host;
        auto *button =
            host.show(new VButton(QStringLiteral("Synchronise every pending change now"), V::primary, VButtonSize::md));
        button->setOnPressed([] {});
        if (withIcon)
            button->setDsIcon(VIcons::sync);
        // Much narrower than the caption needs, so the caption has to be cut.
        button->setFixedWidth(110);
        host.layout().activate();
        // A caption wrapped onto a second line would show as a height different from the hint for
        // one line.
        EXPECT_EQ(button->height(), button->sizeHint().height());
        const QImage image = renderImage(*button);
        const int padding = int(VButtonDims::of(VButtonSize::md).paddingX);
        const int radius = int(VButtonDims::of(VButtonSize::md).radius);
        // Rows within the corner radius are left out, since near the sides they may fall outside
        // the rounded shape.
        for (int y = radius; y < image.height() - radius; ++y) {
            // Two columns in each side's padding, one near the outline and one just beside the
            // caption's area. With a padding of 16 and a width of 110 they are 2, 14, 95 and 107;
            // each must show the plain fill.
            for (const int x : {2, padding - 2, image.width() - padding + 1, image.width() - 3})
                ASSERT_TRUE(sameColor(pixelAt(image, x, y), AppColors::accent, 8))
                    << "caption drawn into the padding at " << x << "," << y << (withIcon ? " (icon)" : "");
        }
    }
}

TEST(VButtonTest, SizesGrowFromSmallToLarge)
{
    int previous = 0;
    for (const VButtonSize size : {VButtonSize::sm, VButtonSize::md, VButtonSize::lg}) {
        VButton button(QStringLiteral("Pay"), V::primary, size);
        const int height = button.sizeHint().height();
        // The hint must respect the size's minimum height, and the check after it asks for strict
        // growth, so two sizes of equal height fail.
        EXPECT_GE(height, int(VButtonDims::of(size).minHeight));
        EXPECT_GT(height, previous);
        previous = height;
    }
}

TEST(VButtonTest, FullWidthTakesTheWidthOfferedOtherwiseItsOwn)
{
    WidgetHost host;
    auto *own = new VButton(QStringLiteral("Pay"), V::primary, VButtonSize::md);
    auto *full = new VButton(QStringLiteral("Pay"), V::primary, VButtonSize::md);
    full->setFullWidth(true);
    // Both buttons share one layout with the same 400 pixels on offer, so the difference in width
    // comes from the full width setting alone.
    host.layout().addWidget(own);
    host.show(full, 400);
    EXPECT_EQ(full->width(), 400);
    // The other button stays at its preferred width instead of being stretched by the layout.
    EXPECT_EQ(own->width(), own->sizeHint().width());
}

// Unlike the text button, an icon button is enabled from the start, so its look says nothing about
// whether an action is set.
TEST(VIconButtonTest, WithoutAnActionItKeepsTheEnabledLookButDoesNothing)
{
    WidgetHost host;
    auto *button = host.show(new VIconButton(VIcons::settings, QStringLiteral("Settings"), V::outlined));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Settings"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Settings"));
    EXPECT_EQ(button->size(), QSize(VIconButton::defaultEdge, VIconButton::defaultEdge));
    // A click without an action must pass without effect; the test goes on only if calling nothing
    // is handled.
    QTest::mouseClick(button, Qt::LeftButton);
    const QImage image = renderImage(*button);
    // An opaque white fill shows that the half opacity of a disabled text button is not applied
    // here.
    EXPECT_TRUE(sameColor(pixelAt(image, 5, image.height() / 2), AppColors::white));

    int presses = 0;
    button->setOnPressed([&presses] { ++presses; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

} // namespace
