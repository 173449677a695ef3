#include "shared/widgets/v_snack_bar.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_sheet.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>

using namespace std::chrono_literals;

namespace {
class VSnackBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(1000, 700);
        window.show();
        inner = new QWidget(&window);
    }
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

    QPointer<VSnackBar> old = first;
    VSnackBar *second = VSnackBar::show(&window, u"Error: disk full"_qs, VSnackBarKind::error, 3s);
    EXPECT_EQ(VSnackBar::shown(inner), second);
    EXPECT_EQ(visibleBars(), QList<VSnackBar *>{second});
    EXPECT_EQ(second->text(), u"Error: disk full");
    EXPECT_EQ(second->duration(), 3s);
    EXPECT_TRUE(waitUntil([&] { return old.isNull(); })) << "the removed bar is deleted";

    VSnackBar::clear(inner);
    EXPECT_EQ(VSnackBar::shown(inner), nullptr);
    EXPECT_TRUE(visibleBars().isEmpty());
    EXPECT_EQ(VSnackBar::show(nullptr, u"nowhere"_qs), nullptr);
}

TEST_F(VSnackBarTest, itIsFilledByKindInEitherThemeAndSitsAtTheBottomWithinItsWidth)
{
    for (Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        window.setPalette(AppTheme::of(brightness).palette());
        const AppTheme &theme = AppTheme::of(brightness);
        EXPECT_EQ(VSnackBar::show(inner, u"Saved"_qs)->fill(), theme.snackBarBackground());
        EXPECT_EQ(VSnackBar::show(inner, u"Failed"_qs, VSnackBarKind::error)->fill(), theme.colorScheme.error);
    }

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
        EXPECT_EQ(box.left(), window.width() - 1 - box.right()) << "centred at " << c.windowWidth;
        EXPECT_EQ(box.bottom() + 1, window.height() - VSnackBar::margin) << c.windowWidth;
        EXPECT_GT(box.height(), 30);
    }
}

TEST_F(VSnackBarTest, itLeavesWhenItsTimeIsUpAndStaysAboveASheetOpenedAfterIt)
{
    QElapsedTimer clock;
    clock.start();
    QPointer<VSnackBar> bar = VSnackBar::show(inner, u"Order #1a2b3c4d"_qs, VSnackBarKind::normal, 150ms);
    VSheet *sheet = VSheet::open(&window, new QWidget);
    ASSERT_TRUE(waitUntil([&] { return window.children().indexOf(sheet) >= 0; }));
    EXPECT_TRUE(waitUntil([&] { return bar && window.children().indexOf(bar) > window.children().indexOf(sheet); }))
        << "lifted above the sheet";
    EXPECT_TRUE(waitUntil([&] { return bar.isNull(); }));
    EXPECT_GE(clock.elapsed(), 150);
    sheet->close();
}
