/*
 * Shows snack bars over a window and checks which one is up, how long it stays, its colour and
 * where it sits, alone and together with a sheet. Bars are asked for through an inner widget but
 * belong to the window, so a new one replaces the last. A bar leaves in two steps: shown() stops
 * returning it at once, while the object is deleted later. The tests therefore hold leaving bars
 * in a QPointer and wait for it to become null.
 */
#include "shared/widgets/v_snack_bar.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_sheet.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
class VSnackBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(1000, 700);
        window.show();
        // The window owns this child and deletes it. It stands for a widget somewhere inside the
        // window that asks for a bar.
        inner = new QWidget(&window);
    }
    // A replaced bar can still be a child of the window while it waits to be deleted, so counting
    // children would find two. Visibility tells the current one apart.
    QList<VSnackBar *> visibleBars() const
    {
        QList<VSnackBar *> bars;
        for (VSnackBar *bar : window.findChildren<VSnackBar *>())
            if (bar->isVisible())
                bars << bar;
        return bars;
    }

    QWidget window;
    QWidget *inner = nullptr;
};
} // namespace

TEST_F(VSnackBarTest, aNewBarRemovesTheOneShownAndTheWindowShowsOneAtATime)
{
    VSnackBar *first = VSnackBar::show(inner, u"Order #1a2b3c4d"_qs);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), &window) << "over the window, not the widget that asked";
    EXPECT_EQ(VSnackBar::shown(inner), first);
    EXPECT_EQ(first->duration(), VSnackBar::defaultDuration);

    // The QPointer turns null when the bar is destroyed, where the plain pointer would be left
    // dangling.
    QPointer<VSnackBar> old = first;
    VSnackBar *second = VSnackBar::show(&window, u"Saved"_qs, VSnackBarKind::normal, 3s);
    EXPECT_EQ(VSnackBar::shown(inner), second);
    EXPECT_EQ(visibleBars(), QList<VSnackBar *>{second});
    EXPECT_EQ(second->text(), u"Saved");
    EXPECT_EQ(second->duration(), 3s);
    EXPECT_TRUE(waitUntil([&] { return old.isNull(); })) << "the removed bar is deleted";

    VSnackBar::clear(inner);
    EXPECT_EQ(VSnackBar::shown(inner), nullptr);
    EXPECT_TRUE(visibleBars().isEmpty());
    // Without a widget there is no window to show a bar over, so show returns null.
    EXPECT_EQ(VSnackBar::show(nullptr, u"nowhere"_qs), nullptr);
}

TEST_F(VSnackBarTest, itIsFilledByKindInEitherThemeAndSitsAtTheBottomWithinItsWidth)
{
    for (Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        // The palette on the window is what carries the theme here; each bar shown afterwards must
        // take its fill from it.
        window.setPalette(AppTheme::of(brightness).palette());
        const AppTheme &theme = AppTheme::of(brightness);
        EXPECT_EQ(VSnackBar::show(inner, u"Saved"_qs)->fill(), theme.snackBarBackground());
        EXPECT_EQ(VSnackBar::show(inner, u"Failed"_qs, VSnackBarKind::error)->fill(), theme.colorScheme.error);
    }

    // A wide window caps the bar at maxWidth, while one of 400 px leaves a margin on both sides.
    struct Case
    {
        int windowWidth;
        int barWidth;
    } const cases[] = {{1000, VSnackBar::maxWidth}, {400, 400 - 2 * VSnackBar::margin}};
    for (const Case &c : cases) {
        window.resize(c.windowWidth, 700);
        VSnackBar *bar = VSnackBar::show(inner, u"A line long enough to wrap once the window is as narrow as a "
                                                u"phone, which it must do without losing a word"_qs);
        const QRect box = bar->geometry();
        EXPECT_EQ(box.width(), c.barWidth) << c.windowWidth;
        // QRect::right() and bottom() name the last pixel inside, so the gap on the right is width
        // - 1 - right, and bottom + 1 is the first row below the bar.
        EXPECT_EQ(box.left(), window.width() - 1 - box.right()) << "centred at " << c.windowWidth;
        EXPECT_EQ(box.bottom() + 1, window.height() - VSnackBar::margin) << c.windowWidth;
        EXPECT_GT(box.height(), 30);
    }
}

TEST_F(VSnackBarTest, itLeavesWhenItsTimeIsUpAndStaysAboveASheetOpenedAfterIt)
{
    QElapsedTimer clock;
    // The clock starts before the bar does, so the time measured at the end cannot come out
    // shorter than the bar's own 150 ms.
    clock.start();
    QPointer<VSnackBar> bar = VSnackBar::show(inner, u"Order #1a2b3c4d"_qs, VSnackBarKind::normal, 150ms);
    VSheet *sheet = VSheet::open(&window, new QWidget);
    // The order of children is the stacking order, last on top. The sheet opens above the bar, and
    // the bar has to move behind it in the list, from bar, sheet to sheet, bar.
    ASSERT_TRUE(waitUntil([&] { return window.children().indexOf(sheet) >= 0; }));
    EXPECT_TRUE(waitUntil([&] { return bar && window.children().indexOf(bar) > window.children().indexOf(sheet); }))
        << "lifted above the sheet";
    EXPECT_TRUE(waitUntil([&] { return bar.isNull(); }));
    EXPECT_GE(clock.elapsed(), 150);
    sheet->close();
}

// A refusal stays long enough to be read whatever time its screen asked for, and a tap takes it away.
TEST_F(VSnackBarTest, anErrorStaysAtLeastTheLongDurationUntilTapped)
{
    VSnackBar *refusal = VSnackBar::show(inner, u"Error: Closed"_qs, VSnackBarKind::error, 1s);
    ASSERT_NE(refusal, nullptr);
    // For an error the longer of the two times wins: 1s is raised to longDuration, while 20s is
    // kept. A normal bar keeps its 1s.
    EXPECT_EQ(refusal->duration(), VSnackBar::longDuration);
    EXPECT_EQ(VSnackBar::show(inner, u"Error: Closed"_qs, VSnackBarKind::error, 20s)->duration(), 20s);
    EXPECT_EQ(VSnackBar::show(inner, u"Saved"_qs, VSnackBarKind::normal, 1s)->duration(), 1s);

    QPointer<VSnackBar> tapped = VSnackBar::show(inner, u"Error: Closed"_qs, VSnackBarKind::error);
    QTest::mouseClick(tapped, Qt::LeftButton, {}, tapped->rect().center());
    EXPECT_EQ(VSnackBar::shown(inner), nullptr);
    EXPECT_TRUE(waitUntil([&] { return tapped.isNull(); }));
}

// A sheet's buttons sit at its foot: a bar shown over an open sheet, or before one opens, keeps
// clear of them, above a short panel and at the top of the window over a tall one.
TEST_F(VSnackBarTest, overAnOpenSheetItLeavesTheSheetsButtonsFree)
{
    // In a window 700 px high, content of 260 leaves room for the bar above the panel. Content of
    // 900 leaves none, so the bar has to go to the top.
    struct Case
    {
        const char *name;
        int contentHeight;
        bool shownBeforeTheSheet;
    } const cases[] = {{"short sheet", 260, false}, {"tall sheet", 900, false}, {"sheet opened after", 260, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.resize(400, 700);
        if (c.shownBeforeTheSheet)
            VSnackBar::show(inner, u"Error: Closed"_qs, VSnackBarKind::error);
        auto *content = new QWidget;
        content->setMinimumHeight(c.contentHeight);
        auto *column = new QVBoxLayout(content);
        column->addStretch();
        auto *save = new QPushButton(u"Save"_qs, content);
        column->addWidget(save);
        VSheet *sheet = VSheet::open(&window, content);
        // The button's place is final only when the entrance is over, so it is measured after
        // that.
        ASSERT_TRUE(waitUntil([&] { return sheet->entranceProgress() >= 1.0; }));
        if (!c.shownBeforeTheSheet)
            VSnackBar::show(inner, u"Error: the name is already used by another product"_qs, VSnackBarKind::error);
        QPointer<VSnackBar> bar = VSnackBar::shown(inner);
        ASSERT_NE(bar, nullptr);
        // The bar's geometry is in the window's coordinates, so the button is mapped there before
        // the two are compared.
        const QRect button(save->mapTo(&window, QPoint(0, 0)), save->size());
        EXPECT_TRUE(waitUntil([&] { return bar && !bar->geometry().intersects(button); }))
            << "bar at " << (bar ? bar->geometry().y() : -1) << ", Save at " << button.y();
        ASSERT_TRUE(bar);
        // A bar pushed out past the top of the window would clear the button as well, so its top
        // is checked too.
        EXPECT_GE(bar->geometry().top(), 0);
        sheet->close();
        VSnackBar::clear(inner);
        // The sheet is not gone as soon as it is closed. Waiting here keeps it from affecting
        // where the next case puts its bar.
        ASSERT_TRUE(waitUntil([&] { return window.findChildren<VSheet *>().isEmpty(); }));
    }
}
