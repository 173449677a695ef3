/*
 * Drives an accordion row, and the card that groups rows, inside a WidgetHost. No test waits for
 * an animation: it sets the transition's time by hand, lets the layout catch up and then reads
 * heights, visibility and the chevron's turn. Where motion is not switched on, the same change has
 * to be complete as soon as the click returns. The remaining tests sample painted pixels and
 * geometry.
 */
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_grouped_card.h"

#include "core/theme/app_motion.h"

#include "../widgets/widget_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QVariantAnimation>

namespace {
constexpr int editorHeight = 80;

// The height is fixed at 80 pixels so that a test can tell from the body's height whether the
// whole editor is showing.
QWidget *editor()
{
    auto *w = new QWidget;
    w->setFixedHeight(editorHeight);
    return w;
}

FilterAccordionRow::Options options(bool expanded, std::function<void()> onTap = {}, bool isLast = false)
{
    FilterAccordionRow::Options o;
    o.title = QStringLiteral("Customer");
    o.summary = QStringLiteral("Ahmad");
    o.expanded = expanded;
    o.onTap = std::move(onTap);
    o.body = editor();
    o.isLast = isLast;
    return o;
}

// Lets the posted layout requests run, so the row and its window take their new heights.
void relayout(WidgetHost &host)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Recomputes the host's layout at once, so that geometry read after this call is current.
    host.layout().activate();
}

// Setting the time to the full duration applies the end value and stops the animation, so whatever
// waits for its end runs as well. A null animation returns from this helper only; the calling test
// records the failure and goes on.
void runToEnd(QVariantAnimation *animation)
{
    ASSERT_NE(animation, nullptr);
    animation->setCurrentTime(animation->duration());
}
} // namespace

TEST(FilterAccordionRowTest, OpeningGrowsTheBodyFromNothingAndTurnsTheChevronDown)
{
    // Asks for motion, so that the change runs as transitions the test can step through.
    AppMotion::Override motion(true);
    WidgetHost host;
    auto *row = host.show(new FilterAccordionRow(options(false)));
    const int collapsedHeight = row->height();
    EXPECT_FALSE(row->body()->isVisible());
    EXPECT_DOUBLE_EQ(row->chevronTurn(), 0.0);

    row->setExpanded(true);
    ASSERT_NE(row->sizeTransition(), nullptr);
    EXPECT_EQ(row->sizeTransition()->duration(), int(FilterAccordionRow::expandDuration.count()));
    EXPECT_EQ(row->chevronTransition()->duration(), int(FilterAccordionRow::chevronDuration.count()));
    EXPECT_TRUE(row->body()->isVisible());
    relayout(host);
    // One pixel of slack is allowed, since the body is already visible while its height is still
    // next to nothing.
    EXPECT_LE(row->body()->height(), 1) << "the body starts closed";

    row->sizeTransition()->setCurrentTime(row->sizeTransition()->duration() / 2);
    relayout(host);
    // The halfway height is only held between zero and the final height, so the test does not
    // depend on the easing curve.
    const int halfway = row->body()->height();
    EXPECT_GT(halfway, 0);

    runToEnd(row->sizeTransition());
    runToEnd(row->chevronTransition());
    relayout(host);
    EXPECT_TRUE(row->body()->isVisible());
    EXPECT_GE(row->body()->height(), editorHeight) << "the whole editor shows once open";
    EXPECT_LT(halfway, row->body()->height());
    // In whole pixels this means at least the collapsed height plus the full 80 of the editor.
    EXPECT_GT(row->height(), collapsedHeight + editorHeight - 1);
    EXPECT_DOUBLE_EQ(row->chevronTurn(), 1.0);
}

TEST(FilterAccordionRowTest, ClosingShrinksTheBodyAwayAndHidesIt)
{
    AppMotion::Override motion(true);
    WidgetHost host;
    auto *row = host.show(new FilterAccordionRow(options(true)));
    EXPECT_TRUE(row->body()->isVisible()) << "built open, with no transition";
    EXPECT_EQ(row->sizeTransition(), nullptr);
    EXPECT_DOUBLE_EQ(row->chevronTurn(), 1.0);

    row->setExpanded(false);
    EXPECT_TRUE(row->body()->isVisible()) << "still shrinking";
    // The body may be hidden only when the size transition ends. No relayout is needed here,
    // because visibility and the chevron are checked and not heights.
    runToEnd(row->sizeTransition());
    runToEnd(row->chevronTransition());
    EXPECT_FALSE(row->body()->isVisible());
    EXPECT_DOUBLE_EQ(row->chevronTurn(), 0.0);
}

TEST(FilterAccordionRowTest, WithMotionOffATapOpensAndTheScreenClosesAtOnce)
{
    WidgetHost host;
    FilterAccordionRow *row = nullptr;
    // The callback captures the variable by reference, so row is declared first and filled by the
    // time a click can arrive. Each tap flips the current state, so the second click closes what
    // the first one opened.
    row = host.show(new FilterAccordionRow(options(false, [&] { row->setExpanded(!row->isExpanded()); })));
    QTest::mouseClick(row->header(), Qt::LeftButton);
    EXPECT_TRUE(row->isExpanded());
    EXPECT_TRUE(row->body()->isVisible());
    EXPECT_DOUBLE_EQ(row->chevronTurn(), 1.0);
    QTest::mouseClick(row->header(), Qt::LeftButton);
    EXPECT_FALSE(row->body()->isVisible());
}

TEST(FilterAccordionRowTest, TheDividerStartsUnderTheTitleOnTheStartSide)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        WidgetHost host(Brightness::Light, direction);
        auto *row = host.show(new FilterAccordionRow(options(false)));
        QWidget *divider = row->findChild<QWidget *>(QStringLiteral("filterAccordionDivider"));
        ASSERT_NE(divider, nullptr);
        const QImage image = renderImage(*divider);
        const bool rtl = direction == Qt::RightToLeft;
        // Samples five pixels in from each edge, with the sides swapped for right to left. In an
        // image 300 wide, start is x = 5 and end 295 from left to right, and the other way round
        // from right to left.
        const int start = rtl ? image.width() - 5 : 5;
        const int end = rtl ? 5 : image.width() - 5;
        EXPECT_EQ(pixelAt(image, start, 0).alpha(), 0) << "the indent stays empty, rtl " << rtl;
        EXPECT_TRUE(sameColor(pixelAt(image, end, 0), AppColors::line)) << "rtl " << rtl;
    }
    WidgetHost host;
    // A row marked as the last one has no divider at all.
    auto *last = host.show(new FilterAccordionRow(options(false, {}, true)));
    EXPECT_EQ(last->findChild<QWidget *>(QStringLiteral("filterAccordionDivider")), nullptr);
}

TEST(FilterGroupedCardTest, RowsSpanTheCardAndOtherContentKeepsARowsRoomFromTheOutline)
{
    WidgetHost host;
    auto *row = new FilterAccordionRow(options(false));
    auto *plain = new QWidget;
    plain->setFixedHeight(20);
    auto *card = host.show(new FilterGroupedCard({row, plain}));
    EXPECT_EQ(row->x(), 1) << "inside the hairline outline";
    // One pixel of outline on each side takes two off the card's width.
    EXPECT_EQ(row->width(), card->width() - 2);
    const QRect inCard(plain->mapTo(card, QPoint(0, 0)), plain->size());
    // QRect::right() is the last column inside the rectangle, so in a card 300 wide the last
    // column is 299 and content kept 16 clear may reach 283. The bottom edge is counted the same
    // way with 12.
    EXPECT_GE(inCard.left(), 16);
    EXPECT_LE(inCard.right(), card->width() - 1 - 16);
    EXPECT_LE(inCard.bottom(), card->height() - 1 - 12);
}
