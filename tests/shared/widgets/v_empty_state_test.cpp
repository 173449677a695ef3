/*
 * Checks the placeholder for an empty list: when its button exists, which parts follow the mode,
 * and how much room it takes. Setters are called both before and after the widget is shown, and
 * heights are compared through heightForWidth, so a change has to reach the layout and not just
 * the stored values. Colours are read from the rendered tile, found by object name. The button
 * cases run as a parameterised test over the four combinations of label and action.
 */
#include "shared/widgets/v_empty_state.h"

#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_text.h"

#include "widget_host.h"

#include <QTest>

namespace {

// One combination of the two things the button depends on. The name becomes part of the test's
// name, so it holds no spaces.
struct ActionCase
{
    const char *name;
    bool label;
    bool action;
};

class EmptyStateAction : public ::testing::TestWithParam<ActionCase>
{
};

TEST_P(EmptyStateAction, TheButtonNeedsBothALabelAndAnAction)
{
    const ActionCase &c = GetParam();
    WidgetHost host;
    auto *empty = new VEmptyState(QStringLiteral("No products"));
    int calls = 0;
    if (c.label)
        empty->setActionLabel(QStringLiteral("Add product"));
    if (c.action)
        empty->setOnAction([&calls] { ++calls; });
    host.show(empty, 500);
    VButton *button = empty->actionButton();
    ASSERT_EQ(button != nullptr, c.label && c.action);
    // The child lookup shows that an unwanted button is absent from the widget tree and not merely
    // hidden.
    EXPECT_EQ(empty->findChild<VButton *>() != nullptr, c.label && c.action);
    // Three of the four combinations end here; the rest of the test needs a real button.
    if (!button)
        return;
    EXPECT_EQ(button->label(), QStringLiteral("Add product"));
    EXPECT_EQ(button->variant(), VButtonVariant::primary);
    EXPECT_EQ(button->buttonSize(), VButtonSize::sm);
    EXPECT_FALSE(button->isFullWidth());
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one call for one click, so the action is not connected twice.
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(VEmptyStateTest, EmptyStateAction,
                         ::testing::Values(ActionCase{"neither", false, false}, ActionCase{"labelOnly", true, false},
                                           ActionCase{"actionOnly", false, true}, ActionCase{"both", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(VEmptyStateTest, RemovingTheActionRemovesTheButtonAndItsRoom)
{
    WidgetHost host;
    auto *empty = new VEmptyState(QStringLiteral("No products"));
    host.show(empty, 500);
    // Measured before there is a button, as the height to come back to.
    const int bare = empty->heightForWidth(500);
    empty->setActionLabel(QStringLiteral("Add"));
    empty->setOnAction([] {});
    EXPECT_GT(empty->heightForWidth(500), bare);
    // An empty function counts as no action, so the button goes although the label is still set.
    empty->setOnAction({});
    EXPECT_EQ(empty->actionButton(), nullptr);
    // Equality shows that no spacing for the button is left behind.
    EXPECT_EQ(empty->heightForWidth(500), bare);
}

// The tile keeps its light colours in the dark; only the title follows the mode.
TEST(VEmptyStateTest, OnlyTheTitleFollowsTheMode)
{
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        WidgetHost host(brightness);
        auto *empty = host.show(new VEmptyState(QStringLiteral("Nothing here")), 500);
        auto *tile = empty->findChild<QWidget *>(QStringLiteral("emptyStateTile"));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->size(), QSize(VEmptyState::tileEdge, VEmptyState::tileEdge));
        const QImage image = renderImage(*tile);
        // Row and column 32 are where an icon would cross, so paper here means that none is drawn.
        EXPECT_TRUE(sameColor(pixelAt(image, 32, 32), AppColors::paper)) << "no icon, only the neutral tile";
        auto *title = empty->findChild<VText *>(QStringLiteral("emptyStateTitle"));
        // The title takes ink in the light mode and paper2 in the dark, while the tile above
        // expects paper in both.
        EXPECT_EQ(title->resolvedStyle().color, AppColors::pick(brightness, AppColors::ink, AppColors::paper2));
    }
}

TEST(VEmptyStateTest, TonesColourTheTileAndIcon)
{
    EXPECT_EQ(VEmptyState::colorsOf(VEmptyTone::neutral),
              (VEmptyState::ToneColors{AppColors::paper, AppColors::muted}));
    EXPECT_EQ(VEmptyState::colorsOf(VEmptyTone::danger),
              (VEmptyState::ToneColors{AppColors::dangerSoft, AppColors::danger}));
    EXPECT_EQ(VEmptyState::toneName(VEmptyTone::neutral), QStringLiteral("VEmptyTone.neutral"));

    // A dark host, yet the tile and icon are expected in the same warn colours that have no dark
    // variant here.
    WidgetHost host(Brightness::Dark);
    auto *empty = new VEmptyState(QStringLiteral("Out of stock"));
    empty->setTone(VEmptyTone::warn);
    empty->setDsIcon(VIcons::plus);
    host.show(empty, 500);
    const QImage image = renderImage(*empty->findChild<QWidget *>(QStringLiteral("emptyStateTile")));
    // Column 6 is near the tile's left edge, clear of the icon, so it shows the fill alone.
    EXPECT_TRUE(sameColor(pixelAt(image, 6, 32), AppColors::warnSoft));
    // The wider tolerance of 30 allows for antialiasing of the thin line.
    EXPECT_TRUE(sameColor(pixelAt(image, 32, 32), AppColors::warn, 30)) << "the plus crosses the centre";
}

TEST(VEmptyStateTest, TheCardIsAtMost360WideAndCentred)
{
    WidgetHost host;
    auto *empty = host.show(new VEmptyState(QStringLiteral("No orders")), 800);
    const QRect card = empty->card()->geometry();
    EXPECT_EQ(card.width(), VEmptyState::maxCardWidth);
    // With 800 available, 440 is left over and the card starts at 220.
    EXPECT_EQ(card.x(), (800 - 360) / 2);
    EXPECT_TRUE(empty->card()->isDashed());

    // Narrower than 360 plus the outer padding, the card takes what is left.
    WidgetHost narrow;
    auto *small = narrow.show(new VEmptyState(QStringLiteral("No orders")), 300);
    // The outer padding is 16 on either side, so 300 - 2 * 16 leaves 268. The y and height are
    // taken from the card itself, so only the horizontal placement is checked.
    EXPECT_EQ(small->card()->geometry(), QRect(16, small->card()->y(), 268, small->card()->height()));
}

TEST(VEmptyStateTest, CompactTakesLessRoomAboveAndBelow)
{
    // Neither widget is shown; heightForWidth has to work without a host.
    VEmptyState roomy(QStringLiteral("No vouchers"));
    VEmptyState compact(QStringLiteral("No vouchers"));
    // The two differ in this setting alone, so the height difference of 56 comes from padding: 28
    // above and 28 below.
    compact.setCompact(true);
    // 16 less outside and 12 less inside the card, above and below.
    EXPECT_EQ(roomy.heightForWidth(400) - compact.heightForWidth(400), 2 * (16 + 12));
    // QMargins takes left, top, right, bottom: 24 at the sides and 28 above and below.
    EXPECT_EQ(compact.card()->padding(), QMargins(24, 28, 24, 28));
}

TEST(VEmptyStateTest, TheMessageIsShownOnlyWhenGiven)
{
    WidgetHost host;
    auto *empty = host.show(new VEmptyState(QStringLiteral("No customers")), 400);
    // The message widget exists from the start and is only hidden while there is no text, so this
    // pointer stays in use after setMessage.
    auto *message = empty->findChild<VText *>(QStringLiteral("emptyStateMessage"));
    const int bare = empty->heightForWidth(400);
    EXPECT_FALSE(message->isVisible());
    empty->setMessage(QStringLiteral("Customers you add appear <here>."));
    EXPECT_TRUE(message->isVisible());
    // The angle brackets must come back unchanged, neither stripped nor escaped.
    EXPECT_EQ(message->text(), QStringLiteral("Customers you add appear <here>."));
    // The extra 8 asks for more than a small gap: the text itself must add height.
    EXPECT_GT(empty->heightForWidth(400), bare + 8);
}

} // namespace
