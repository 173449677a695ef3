/*
 * Checks the line breaking, mirroring and hidden-item handling of a wrap layout, using equal boxes
 * so that each expected position is plain arithmetic. Each test builds a container, lays it out at
 * a chosen width and reads the box geometries.
 */
#include "shared/widgets/v_wrap_layout.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {
// A container of `count` boxes of 100 by 30 in a wrap layout with gaps of 6.
struct Cloud
{
    Cloud(int count, Qt::LayoutDirection direction)
    {
        container.setLayoutDirection(direction);
        layout = new VWrapLayout(&container, 6, 6);
        for (int i = 0; i < count; ++i) {
            auto *box = new QWidget(&container);
            box->setFixedSize(100, 30);
            layout->addWidget(box);
            boxes.append(box);
        }
    }
    // The container is never shown, so the geometry is applied by hand instead of waiting for Qt
    // to activate the layout.
    void layOut(int width)
    {
        container.resize(width, layout->heightForWidth(width));
        layout->setGeometry(container.rect());
    }

    QWidget container;
    VWrapLayout *layout;
    QList<QWidget *> boxes;
};
} // namespace

TEST(VWrapLayoutTest, ItemsFillALineThenWrap)
{
    struct Case
    {
        int width;
        int perLine;
    };
    // Three boxes need 100 + 6 + 100 + 6 + 100 = 312.
    for (const Case c : {Case{312, 3}, Case{311, 2}, Case{1000, 5}, Case{50, 1}}) {
        Cloud cloud(5, Qt::LeftToRight);
        cloud.layOut(c.width);
        // Division rounded up: at 2 per line, (5 + 1) / 2 = 3 lines, so the height is 3 * 30 + 2 *
        // 6 = 102.
        const int lines = (5 + c.perLine - 1) / c.perLine;
        EXPECT_EQ(cloud.layout->heightForWidth(c.width), lines * 30 + (lines - 1) * 6) << "width " << c.width;
        for (int i = 0; i < 5; ++i) {
            const QRect g = cloud.boxes[i]->geometry();
            EXPECT_EQ(g.y(), (i / c.perLine) * 36) << "box " << i << " at width " << c.width;
            if (c.width >= 100) {
                EXPECT_EQ(g.x(), (i % c.perLine) * 106) << "box " << i << " at width " << c.width;
            }
        }
    }
}

TEST(VWrapLayoutTest, RightToLeftStartsEachLineAtTheRightEdge)
{
    Cloud cloud(4, Qt::RightToLeft);
    cloud.layOut(320);
    // QRect::right() is inclusive, so the last column of a 320 wide container is 319. Three boxes
    // take 312, which sends the fourth to the second line.
    EXPECT_EQ(cloud.boxes[0]->geometry().right(), 319);
    EXPECT_EQ(cloud.boxes[1]->geometry().right(), 319 - 106);
    EXPECT_EQ(cloud.boxes[3]->geometry().right(), 319) << "the second line starts at the right too";
    EXPECT_EQ(cloud.boxes[3]->geometry().y(), 36);
}

TEST(VWrapLayoutTest, HiddenItemsTakeNoPlace)
{
    Cloud cloud(3, Qt::LeftToRight);
    cloud.boxes[0]->hide();
    // Two boxes need 206 and three need 312, so the last box would wrap if the hidden one kept its
    // place.
    cloud.layOut(212);
    EXPECT_EQ(cloud.boxes[1]->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(cloud.boxes[2]->geometry().topLeft(), QPoint(106, 0));
    EXPECT_EQ(cloud.layout->heightForWidth(212), 30);
}
