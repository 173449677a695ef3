/*
 * Lays out a page at three window widths in both directions and compares positions in window
 * coordinates: the content must not exceed its maximum width, must have equal space on both sides
 * and must share its start edge with the title.
 */
#include "shared/widgets/file_page.h"

#include "shared/extensions/context_helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

// The export and import screens keep one readable column; on a wide window it sits in the
// middle, with the title over the cards' start edge, in both directions.
TEST(FilePage, theColumnIsCentredWithTheTitleOverItsStartAtEveryWidth)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Set before the window is built, so that the window and everything in it take this
        // direction.
        QGuiApplication::setLayoutDirection(direction);
        for (const int width : {1280, 1366, 400}) {
            const std::string where = std::to_string(width) + (direction == Qt::RightToLeft ? " ar" : " en");
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *page = new FilePage(u"Export"_qs);
            page->column()->insertWidget(0, new QLabel(u"A card"_qs));
            layout->addWidget(page);
            window.resize(width, 800);
            window.show();
            // Lets the pending show and layout events run; positions read earlier could be stale.
            QCoreApplication::processEvents();

            const QRect content(page->content()->mapTo(&window, QPoint(0, 0)), page->content()->size());
            EXPECT_LE(content.width(), FilePage::maxContentWidth) << where;
            const int before = content.left();
            // QRect::right() is the last column inside the box, hence the extra 1. Content 800
            // wide at 240 in a window of 1280 ends at column 1039, which leaves 1280 - 1039 - 1 =
            // 240 after it.
            const int after = width - content.right() - 1;
            // An odd remainder cannot be split evenly, so a small difference is allowed.
            EXPECT_LE(std::abs(before - after), 2) << where << ": " << before << " before, " << after << " after";
            auto *title = page->findChild<QWidget *>(u"pageTitle"_qs);
            ASSERT_TRUE(title) << where;
            const QRect titleBox(title->mapTo(&window, QPoint(0, 0)), title->size());
            if (direction == Qt::LeftToRight)
                EXPECT_EQ(titleBox.left(), content.left()) << where;
            else
                EXPECT_EQ(titleBox.right(), content.right()) << where;
        }
    }
    // The direction belongs to the whole application, so it is put back for the tests that run
    // next.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}
