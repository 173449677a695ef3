/*
 * Checks the helpers that widgets use to choose a layout by width, a text by direction and
 * messages by active language. Width and direction are asked through a child widget, whose window
 * supplies the answer.
 */
#include "shared/extensions/context_helpers.h"

#include "core/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <stdexcept>

TEST(ResponsiveContext, tabletFromSixHundredLogicalPixels)
{
    const struct
    {
        double width;
        bool tablet;
        double padding;
    } cases[] = {
        {600.0, true, 24.0}, {599.9, false, 16.0}, {1280.0, true, 24.0}, {400.0, false, 16.0}, {0.0, false, 16.0}};
    for (const auto &c : cases) {
        EXPECT_EQ(ResponsiveContext::isTabletWidth(c.width), c.tablet) << c.width;
        EXPECT_EQ(ResponsiveContext::contentPaddingFor(c.width), c.padding) << c.width;
    }
}

TEST(ResponsiveContext, aChildAnswersForItsWindowWidth)
{
    QWidget window;
    auto *child = new QWidget(&window);
    // At 100 pixels the child itself would be narrow, so a tablet answer can come only from the
    // window's 600.
    child->resize(100, 100);
    window.resize(600, 400);
    EXPECT_TRUE(ResponsiveContext::isTablet(child));
    EXPECT_EQ(ResponsiveContext::contentPadding(child), 24.0);
    window.resize(599, 400);
    EXPECT_FALSE(ResponsiveContext::isTablet(child));
    EXPECT_EQ(ResponsiveContext::contentPadding(child), 16.0);
}

TEST(ResponsiveContext, directionPicksTheTextOfAPair)
{
    QWidget window;
    auto *child = new QWidget(&window);
    window.setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(ResponsiveContext::isRtl(child)) << "a child inherits its window's direction";
    EXPECT_EQ(ResponsiveContext::localized(child, QStringLiteral("Variants"), QStringLiteral("المتغيرات")),
              QStringLiteral("المتغيرات"));
    window.setLayoutDirection(Qt::LeftToRight);
    EXPECT_FALSE(ResponsiveContext::isRtl(child));
    EXPECT_EQ(ResponsiveContext::localized(child, QStringLiteral("Variants"), QStringLiteral("المتغيرات")),
              QStringLiteral("Variants"));
}

TEST(ResponsiveContext, messagesBeforeALanguageIsSetAreAProgrammingError)
{
    // The active language is shared by the whole process, so it is cleared first in case an
    // earlier test set one, and again at the end.
    AppLocalizations::clearActive();
    EXPECT_THROW(ResponsiveContext::l10n(), std::logic_error);
    AppLocalizations::setActive(QStringLiteral("en"));
    EXPECT_EQ(ResponsiveContext::l10n().cancel(), QStringLiteral("Cancel"));
    AppLocalizations::clearActive();
}
