/*
 * Opens sheets over a window of 400 by 800 and checks where the panel comes to rest, how it gets
 * there and whether a drag changes its height. The animation is moved by hand to its end, so no
 * test waits for real time. Expected positions and heights all follow from the window's height of
 * 800.
 */
#include "shared/widgets/v_sheet.h"

#include "core/theme/app_motion.h"

#include "widget_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVariantAnimation>

namespace {
// A shown window of a phone's size to open sheets over.
struct Window
{
    Window()
    {
        widget.resize(400, 800);
        widget.show();
    }
    QWidget widget;
};

QLabel *content(const QString &text = QStringLiteral("Sheet"), int height = 200)
{
    auto *label = new QLabel(text);
    label->setFixedHeight(height);
    return label;
}

} // namespace

TEST(VSheetTest, ThePanelSlidesUpFromBelowTheWindowIntoPlace)
{
    // Motion is turned on for this test's scope. The next test sets no override and expects the
    // entrance not to run.
    AppMotion::Override motion(true);
    Window window;
    VSheet *sheet = VSheet::open(&window.widget, content());
    ASSERT_EQ(sheet->entrance()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(sheet->entrance()->duration(), int(VSheet::entranceDuration.count()));
    // The height is taken before the slide to show that the panel moves into place and does not
    // grow.
    const int panelHeight = sheet->panel()->height();
    EXPECT_GE(sheet->panel()->y(), 800 - 1) << "it starts below the window";

    // Setting the time to the full duration finishes the animation at once, which also stops it.
    sheet->entrance()->setCurrentTime(sheet->entrance()->duration());
    EXPECT_EQ(sheet->entrance()->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(sheet->entranceProgress(), 1.0);
    EXPECT_EQ(sheet->panel()->height(), panelHeight);
    EXPECT_EQ(sheet->panel()->geometry().bottom(), 800 - 1) << "it ends resting on the window's bottom";
    sheet->close();
}

TEST(VSheetTest, WithMotionOffThePanelIsInPlaceAtOnce)
{
    Window window;
    VSheet *sheet = VSheet::open(&window.widget, content());
    EXPECT_NE(sheet->entrance()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(sheet->panel()->geometry().bottom(), 800 - 1);
    sheet->close();
}

TEST(VSheetTest, ADraggableSheetOpensAtItsShareAndStaysInsideItsRange)
{
    Window window;
    VSheet *sheet = VSheet::openDraggable(&window.widget, content(), {0.4, 0.7, 0.95});
    EXPECT_DOUBLE_EQ(sheet->panelFraction(), 0.7);
    // 0.7 of 800 px is 560.
    EXPECT_EQ(sheet->panel()->height(), 560);

    struct Case
    {
        int dy;
        qreal fraction;
    };
    // Up is taller: 80 px of an 800 px window is a tenth.
    for (const Case c : {Case{-80, 0.8}, Case{-2000, 0.95}, Case{2000, 0.4}, Case{160, 0.4}, Case{-40, 0.45}}) {
        // The drags add up on one sheet: 0.7 plus 80/800 gives 0.8, then the range holds it at
        // 0.95 and at 0.4. The last drag adds 40/800 to 0.4 and gives 0.45, so the distance
        // dragged past a limit is not carried over.
        dragVertically(sheet->panel(), QPoint(200, 10), c.dy);
        EXPECT_NEAR(sheet->panelFraction(), c.fraction, 1e-9) << "after a drag of " << c.dy;
        EXPECT_EQ(sheet->panel()->height(), int(800 * sheet->panelFraction()));
        EXPECT_EQ(sheet->panel()->geometry().bottom(), 800 - 1);
    }
    // A press on content that does not take it drags the sheet too.
    dragVertically(sheet->content(), QPoint(10, 10), -2000);
    EXPECT_DOUBLE_EQ(sheet->panelFraction(), 0.95);
    sheet->close();
}

TEST(VSheetTest, ASheetOfItsContentsHeightCannotBeDragged)
{
    Window window;
    VSheet *sheet = VSheet::open(&window.widget, content());
    const QRect before = sheet->panel()->geometry();
    dragVertically(sheet->panel(), QPoint(200, 10), -300);
    EXPECT_EQ(sheet->panel()->geometry(), before);
    sheet->close();
}
