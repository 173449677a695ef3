/*
 * Shows a VCard in a WidgetHost and checks its layout, its painted pixels and its response to
 * mouse and keys. The layout tests measure the content and action boxes against a 20 px inset, the
 * CardLook tests render the card in each brightness and sample pixels of the image, and the tap
 * tests count calls of a callback. Each test builds its own host and card, so nothing carries over
 * between them. The content is a blank widget throughout, which is why the sampled colours can be
 * taken as the card's own.
 */
#include "shared/widgets/v_card.h"

#include "shared/widgets/v_text.h"

#include "widget_host.h"

#include <QPushButton>
#include <QTest>

namespace {

// A content widget that paints nothing, so the card's own fill shows through it.
QWidget *blankChild(int height = 60)
{
    // Only the height is fixed. The width stays free, so a test can see how far the card stretches
    // its content.
    auto *child = new QWidget;
    child->setFixedHeight(height);
    return child;
}

TEST(VCardTest, WithoutTitleAndActionTheContentStandsAlone)
{
    WidgetHost host;
    QWidget *child = blankChild();
    auto *card = host.show(new VCard(child));
    // findChild() also finds hidden widgets: the row exists without a title or action and is
    // merely not shown.
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("cardCaptionRow"))->isVisible());
    // With 20 px of inset on each side the content is 40 px narrower than the card, and the height
    // is 20 + 60 + 20 = 100. A hidden row that still took its height or gap would break both
    // numbers.
    EXPECT_EQ(child->geometry(), QRect(20, 20, card->width() - 40, 60));
    EXPECT_EQ(card->height(), 100);
}

TEST(VCardTest, AnActionAloneStillShowsTheCaptionRowWithTheActionAtItsEnd)
{
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        WidgetHost host(Brightness::Light, direction);
        QWidget *child = blankChild();
        auto *card = new VCard(child);
        auto *action = new QPushButton(QStringLiteral("All"));
        card->setAction(action);
        host.show(card);
        auto *row = card->findChild<QWidget *>(QStringLiteral("cardCaptionRow"));
        ASSERT_TRUE(row->isVisible());
        // The row's height is read from the row and not written as a number, since it depends on
        // the button inside it.
        EXPECT_EQ(child->y(), 20 + row->height() + VCard::captionGap);
        // The action may be nested in the row, so its box is mapped to the card before it is
        // compared with the card's edges.
        const QRect actionBox(action->mapTo(card, QPoint(0, 0)), action->size());
        // QRect::right() is the last column inside the box, one less than left plus width. On a
        // card 400 px wide the expected 379 leaves columns 380 to 399, a full 20 px, free.
        if (direction == Qt::LeftToRight)
            EXPECT_EQ(actionBox.right(), card->width() - 21);
        else
            EXPECT_EQ(actionBox.left(), 20);
    }
}

TEST(VCardTest, TheTitleIsPlainMutedText)
{
    WidgetHost host;
    auto *card = new VCard(blankChild());
    // The tags are there on purpose: they must come back as typed in both the label and the
    // accessible name, not be read as markup.
    card->setTitle(QStringLiteral("<b>Recent</b> orders"));
    host.show(card);
    auto *title = card->findChild<VText *>(QStringLiteral("cardTitle"));
    ASSERT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("<b>Recent</b> orders"));
    EXPECT_EQ(title->resolvedStyle().color, AppColors::muted);
    EXPECT_EQ(card->accessibleName(), QStringLiteral("<b>Recent</b> orders"));
}

// Carries the brightness as its parameter and holds no state. Each TEST_P passes GetParam() both
// to the host and to the choice of expected colours.
class CardLook : public ::testing::TestWithParam<Brightness>
{
};

TEST_P(CardLook, SolidOutlineAroundTheCardFill)
{
    WidgetHost host(GetParam());
    auto *card = host.show(new VCard(blankChild()));
    const QColor fill = AppColors::pick(GetParam(), AppColors::white, AppColors::darkCard);
    const QColor border = AppColors::pick(GetParam(), AppColors::line, AppColors::darkLine);
    const QImage image = renderImage(*card);
    EXPECT_TRUE(sameColor(pixelAt(image, card->width() / 2, card->height() / 2), fill));
    // Both outline samples sit at the middle of an edge, out of reach of the rounded corners. The
    // tolerance of 30 accepts an edge pixel that is not exactly the token colour.
    EXPECT_TRUE(sameColor(pixelAt(image, 0, card->height() / 2), border, 30));
    EXPECT_TRUE(sameColor(pixelAt(image, card->width() / 2, 0), border, 30));
    // The corners are rounded away.
    EXPECT_EQ(pixelAt(image, 0, 0).alpha(), 0);
}

// Dashed, the outline alternates along the straight top edge; fill and corners stay.
TEST_P(CardLook, DashedKeepsTheFillAndBreaksTheOutline)
{
    WidgetHost host(GetParam());
    auto *card = host.show(new VCard(blankChild()));
    card->setDashed(true);
    const QColor fill = AppColors::pick(GetParam(), AppColors::white, AppColors::darkCard);
    const QColor border = AppColors::pick(GetParam(), AppColors::line, AppColors::darkLine);
    const QImage image = renderImage(*card);
    EXPECT_TRUE(sameColor(pixelAt(image, card->width() / 2, card->height() / 2), fill));
    EXPECT_EQ(pixelAt(image, 0, 0).alpha(), 0);
    int dashPixels = 0, gapPixels = 0;
    // The scan keeps 20 px away from either end so that the rounded corners are not counted as
    // gaps. A pixel that is neither close to the border colour nor below alpha 200 counts as
    // nothing, so the two sums need not add up to the width.
    for (int x = 20; x < card->width() - 20; ++x) {
        const QColor c = pixelAt(image, x, 0);
        if (sameColor(c, border, 30))
            ++dashPixels;
        else if (c.alpha() < 200)
            ++gapPixels; // only the edge of the fill reaches into the first row
    }
    // Both counts are needed: a solid outline would leave no gaps and a missing one no dashes.
    EXPECT_GT(dashPixels, 10);
    EXPECT_GT(gapPixels, 10);
}

TEST_P(CardLook, AGivenBorderColourWins)
{
    WidgetHost host(GetParam());
    auto *card = host.show(new VCard(blankChild()));
    card->setBorderColor(AppColors::accent);
    EXPECT_TRUE(sameColor(pixelAt(renderImage(*card), 0, card->height() / 2), AppColors::accent, 30));
}

// The lambda supplies the last part of each test's name. GoogleTest wants these names unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(VCardTest, CardLook, ::testing::Values(Brightness::Light, Brightness::Dark),
                         [](const auto &info) { return info.param == Brightness::Light ? "light" : "dark"; });

TEST(VCardTest, ATappableCardAnswersClicksAndKeys)
{
    WidgetHost host;
    auto *card = host.show(new VCard(blankChild()));
    int taps = 0;
    card->setOnTap([&taps] { ++taps; });
    EXPECT_EQ(card->cursor().shape(), Qt::PointingHandCursor);
    // This tests the bit and not the whole value, so a policy that also takes focus by click
    // passes.
    EXPECT_TRUE(card->focusPolicy() & Qt::TabFocus);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
    QTest::keyClick(card, Qt::Key_Return);
    QTest::keyClick(card, Qt::Key_Space);
    // One click, one Return and one Space make three taps, so a key that reported on both press
    // and release would show up here.
    EXPECT_EQ(taps, 3);
    // A press that ends outside the card is no tap.
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(card->width() + 20, 5));
    EXPECT_EQ(taps, 3);
}

TEST(VCardTest, WithoutAnActionTheCardIgnoresTaps)
{
    WidgetHost host;
    auto *card = host.show(new VCard(blankChild()));
    // A handler that fails the test is set first and then replaced by an empty one, so this covers
    // taking a handler away and not just never having had one. FAIL() returns from the function it
    // stands in, which works because the lambda returns void.
    card->setOnTap([] { FAIL() << "tapped"; });
    card->setOnTap({});
    EXPECT_EQ(card->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(card, Qt::LeftButton);
    QTest::keyClick(card, Qt::Key_Return);
}

} // namespace
