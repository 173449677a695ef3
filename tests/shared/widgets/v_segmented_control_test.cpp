/*
 * Checks a segmented control's layout, picking and painting in both reading directions. The
 * interaction tests go through a small owner that records what the control reports and hands the
 * value back with setValue, so they can compare both the report and the resulting selection.
 * Layout is read through segmentRect, and the painting tests use the same rectangles to choose
 * which pixels of a rendered image to compare. Each loop pass builds a new host and control, so no
 * selection carries over.
 */
#include "shared/widgets/v_segmented_control.h"

#include "widget_host.h"

#include <gtest/gtest.h>

#include <QStyle>
#include <QTest>

namespace {

// A control over cash, bank and receivable whose owner takes every change it reports, as the
// return form does.
struct SegmentsShop
{
    // The host is built in the initializer list because the body needs it to show the control. The
    // callback captures this, so the struct must stay where it was built for as long as the
    // control can report.
    explicit SegmentsShop(Qt::LayoutDirection direction, const QString &start = u"cash"_qs)
        : host(Brightness::Light, direction)
    {
        control =
            host.show(new VSegmentedControl(
                          {{u"cash"_qs, u"Cash"_qs}, {u"bank"_qs, u"Bank"_qs}, {u"receivable"_qs, u"Receivable"_qs}},
                          [this](const QString &value) {
                              reported << value;
                              // Called from inside the report, setValue must not report again, or
                              // the list would hold the same value twice.
                              control->setValue(value);
                          }),
                      360);
        // Selecting the start value must stay silent too: a start at bank followed by Right
        // expects a list holding receivable alone.
        control->setValue(start);
    }

    WidgetHost host;
    VSegmentedControl *control = nullptr;
    QStringList reported;
};

TEST(VSegmentedControl, theFirstSegmentStartsSelectedAndSegmentsShareTheWidthInTheirOrder)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        WidgetHost host(Brightness::Light, direction);
        auto *control =
            host.show(new VSegmentedControl({{u"a"_qs, u"A"_qs}, {u"b"_qs, u"B"_qs}, {u"c"_qs, u"C"_qs}}, {}), 360);
        EXPECT_EQ(control->value(), u"a"_qs);
        const QRect a = control->segmentRect(u"a"_qs), b = control->segmentRect(u"b"_qs),
                    c = control->segmentRect(u"c"_qs);
        // The widths must use up the whole control. A width that does not divide by three leaves a
        // remainder, hence the tolerance of one pixel in the next check.
        EXPECT_EQ(a.width() + b.width() + c.width(), control->width());
        EXPECT_NEAR(a.width(), b.width(), 1);
        if (direction == Qt::LeftToRight) {
            EXPECT_EQ(a.left(), 0);
            EXPECT_LT(b.left(), c.left());
        } else {
            // QRect::right() is the last column inside the rectangle, so in a control 360 px wide
            // the right edge is 359.
            EXPECT_EQ(a.right(), control->width() - 1) << "the first segment sits at the right edge";
            EXPECT_GT(b.left(), c.left());
        }
        // A value that no segment has gives a null rectangle.
        EXPECT_TRUE(control->segmentRect(u"none"_qs).isNull());
    }
}

TEST(VSegmentedControl, aTapOnASegmentReportsItsValue)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        SegmentsShop shop(direction);
        // Where the user sees "Receivable": the right third in English, the left third in Arabic.
        const int x = direction == Qt::LeftToRight ? shop.control->width() - 20 : 20;
        // The point is measured from the control's edge and not taken from segmentRect, so hit
        // testing and rectangles that were mirrored wrongly in the same way could not hide each
        // other.
        QTest::mouseClick(shop.control, Qt::LeftButton, {}, QPoint(x, VSegmentedControl::height / 2));
        EXPECT_EQ(shop.reported, QStringList{u"receivable"_qs});
        EXPECT_EQ(shop.control->value(), u"receivable"_qs);
        // Receivable is selected by now, so a right click that picked cash would add a second
        // entry to the list.
        QTest::mouseClick(shop.control, Qt::RightButton, {}, shop.control->segmentRect(u"cash"_qs).center());
        EXPECT_EQ(shop.reported.size(), 1) << "only the primary button picks";
    }
}

TEST(VSegmentedControl, theArrowKeysMoveAlongTheSegmentsAsTheyAreDrawn)
{
    // The keys follow what is on screen: in right to left, cash is drawn rightmost, so Right from
    // bank reaches cash. A null reported value means that nothing is reported and the start stays
    // selected, which covers both ends, where the selection does not wrap, and the Up key.
    struct Case
    {
        Qt::LayoutDirection direction;
        const char16_t *start;
        Qt::Key key;
        const char16_t *reported; // nothing past either end
    } cases[] = {
        {Qt::LeftToRight, u"bank", Qt::Key_Right, u"receivable"},
        {Qt::LeftToRight, u"bank", Qt::Key_Left, u"cash"},
        {Qt::LeftToRight, u"cash", Qt::Key_Left, nullptr},
        {Qt::LeftToRight, u"receivable", Qt::Key_Right, nullptr},
        {Qt::RightToLeft, u"bank", Qt::Key_Right, u"cash"},
        {Qt::RightToLeft, u"bank", Qt::Key_Left, u"receivable"},
        {Qt::RightToLeft, u"cash", Qt::Key_Right, nullptr},
        {Qt::RightToLeft, u"receivable", Qt::Key_Left, nullptr},
        {Qt::LeftToRight, u"bank", Qt::Key_Up, nullptr},
    };
    for (const Case &c : cases) {
        const QString start = QString::fromUtf16(c.start);
        SCOPED_TRACE(start.toStdString() + (c.direction == Qt::LeftToRight ? " ltr " : " rtl ") +
                     std::to_string(c.key));
        // A new shop for each case starts with an empty list, so the comparison sees this one key
        // press.
        SegmentsShop shop(c.direction, start);
        QTest::keyClick(shop.control, c.key);
        EXPECT_EQ(shop.reported, c.reported ? QStringList{QString::fromUtf16(c.reported)} : QStringList{});
        EXPECT_EQ(shop.control->value(), c.reported ? QString::fromUtf16(c.reported) : start);
    }
}

TEST(VSegmentedControl, onlyTheSelectedSegmentIsFilled)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        SegmentsShop shop(direction, u"bank"_qs);
        const QColor fill = AppTheme::of(Brightness::Light).colorScheme.secondaryContainer;
        const QImage image = renderImage(*shop.control);
        // The sample is 6 px in from the segment's left edge, at mid-height, to keep away from the
        // label's ink. A sample on a letter would give the text colour whatever the fill.
        auto inside = [&](const QString &value) {
            const QRect box = shop.control->segmentRect(value);
            return pixelAt(image, box.left() + 6, box.center().y());
        };
        EXPECT_TRUE(sameColor(inside(u"bank"_qs), fill));
        EXPECT_FALSE(sameColor(inside(u"cash"_qs), fill));
        EXPECT_FALSE(sameColor(inside(u"receivable"_qs), fill));
    }
}

TEST(VSegmentedControl, anUnselectedSegmentShowsItsIconAndTheSelectedOneItsCheckInstead)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        // The same two segments with and without icons; only what the icons change may differ.
        auto render = [direction](bool icons) {
            WidgetHost host(Brightness::Light, direction);
            auto *control = host.show(
                new VSegmentedControl({{u"desc"_qs, u"Best"_qs, icons ? std::optional(VIcons::arrowUp) : std::nullopt},
                                       {u"asc"_qs, u"Least"_qs, icons ? std::optional(VIcons::arrowDown) : std::nullopt}},
                                      {}),
                360);
            return std::pair{renderImage(*control), control->segmentRect(u"asc"_qs)};
        };
        const auto [plain, unselected] = render(false);
        const auto [withIcons, sameBox] = render(true);
        // The two copies below can be compared only if the icons leave the segment's rectangle as
        // it was.
        ASSERT_EQ(unselected, sameBox);
        // The first segment starts selected, and it takes the leading half. In an image 360 px
        // wide that is x 0 to 179, which visualRect mirrors to 180 to 359 for right to left.
        const QRect selected = QRect(QPoint(0, 0), plain.size()).intersected(
            QStyle::visualRect(direction, plain.rect(), QRect(0, 0, plain.width() / 2, plain.height())));
        EXPECT_EQ(plain.copy(selected), withIcons.copy(selected)) << "the selected segment shows its check only";
        EXPECT_NE(plain.copy(unselected), withIcons.copy(unselected)) << "the other shows its icon";
    }
}

} // namespace
