#include "shared/widgets/v_form_scaffold.h"

#include "shared/widgets/v_icon_button.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QWidget>

namespace {

// A screen's back chevron points to the start edge of the layout it is shown in, whether the
// screen was made in that direction or in the other one and moved there (a screen kept while the
// language changes, or made before its window took the language).
TEST(VScreenBarTest, BackChevronPointsToTheStartEdgeOfTheLayoutItIsShownIn)
{
    struct Case
    {
        Qt::LayoutDirection madeIn;
        Qt::LayoutDirection shownIn;
    };
    const Case cases[] = {{Qt::LeftToRight, Qt::LeftToRight},
                          {Qt::RightToLeft, Qt::RightToLeft},
                          {Qt::LeftToRight, Qt::RightToLeft},
                          {Qt::RightToLeft, Qt::LeftToRight}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "made " << (c.madeIn == Qt::RightToLeft ? "rtl" : "ltr") << ", shown "
                                        << (c.shownIn == Qt::RightToLeft ? "rtl" : "ltr"));
        QWidget madeWindow, shownWindow;
        madeWindow.setLayoutDirection(c.madeIn);
        shownWindow.setLayoutDirection(c.shownIn);
        auto *screen = new QWidget(&madeWindow);
        VScreenBar bar =
            buildScreenBar(screen, QStringLiteral("Count Items"), QStringLiteral("back"), QStringLiteral("title"));
        auto *column = new QHBoxLayout(screen);
        column->addLayout(bar.row);
        screen->setParent(&shownWindow);
        ASSERT_EQ(bar.back->layoutDirection(), c.shownIn);
        EXPECT_EQ(bar.back->dsIcon(), c.shownIn == Qt::RightToLeft ? VIcons::chevRight : VIcons::chevLeft);
    }
}

TEST(VScreenBarTest, AnIconSetOnABackButtonIsKept)
{
    QWidget screen;
    screen.setLayoutDirection(Qt::RightToLeft);
    VIconButton *back = VIconButton::back(QStringLiteral("Back"), &screen);
    EXPECT_EQ(back->dsIcon(), VIcons::chevRight);
    back->setDsIcon(VIcons::close);
    screen.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(back->dsIcon(), VIcons::close);
}

} // namespace
