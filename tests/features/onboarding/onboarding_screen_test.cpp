/*
 * Runs the onboarding in English and Arabic and checks its labels, page turns, finish signal and
 * page indicator. Onboarding sets the language and layout direction for the whole process, then
 * builds the screen, and its destructor puts both back so that one case can't colour the next.
 * Page moves take no time here, which lets the tests read the current page right after a click,
 * key or swipe. Direction is the recurring theme: the same logical step forward is a leftward drag
 * in English and a rightward one in Arabic.
 */
#include "features/onboarding/ui/screens/onboarding_screen.h"

#include "core/l10n/app_localizations.h"
#include "features/onboarding/ui/widgets/onboarding_page_content.h"
#include "features/onboarding/ui/widgets/page_view.h"
#include "features/onboarding/ui/widgets/worm_page_indicator.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Language
{
    // Used both to activate the messages and to label a failing round of a loop over languages.
    QString code;
    Qt::LayoutDirection direction;
    QString skip, next, getStarted, firstTitle;
};

const Language english{u"en"_qs, Qt::LeftToRight, u"Skip"_qs, u"Next"_qs, u"Get Started"_qs, u"Easy POS"_qs};
const Language arabic{u"ar"_qs, Qt::RightToLeft, u"تخطي"_qs, u"التالي"_qs, u"ابدأ الآن"_qs, u"نقطة بيع سهلة"_qs};

// The onboarding as the interface shows it after a language was chosen: that language's
// messages active and the application laid out in its direction.
class Onboarding
{
public:
    explicit Onboarding(const Language &language) : m_language(language)
    {
        // Language and direction come before the screen is constructed, so it is built under them
        // from the start; that is also why the screen is held by pointer and not as a plain
        // member.
        AppLocalizations::setActive(language.code);
        QApplication::setLayoutDirection(language.direction);
        m_screen = std::make_unique<OnboardingScreen>(m_scope.appScope());
        // With no duration a page move is over when the event returns, and the tests need no
        // waiting.
        m_screen->setPageMoveMs(0);
        m_screen->resize(400, 800);
        m_screen->show();
        // Attached after construction, so the count covers what the test does and not the set-up.
        m_finished = std::make_unique<QSignalSpy>(m_screen.get(), &OnboardingScreen::finished);
    }
    ~Onboarding()
    {
        // The screen goes first, while its language is still active, and only then are the
        // process-wide settings restored.
        m_screen.reset();
        AppLocalizations::clearActive();
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    OnboardingScreen &screen() { return *m_screen; }
    QPushButton *skip() { return m_screen->findChild<QPushButton *>(u"onboardingSkip"_qs); }
    QPushButton *next() { return m_screen->findChild<QPushButton *>(u"onboardingNext"_qs); }
    PageView *pages() { return m_screen->findChild<PageView *>(u"onboardingPages"_qs); }
    int finishedCount() const { return int(m_finished->count()); }
    QString shownTitle()
    {
        // The cast is unchecked: it relies on the pages of this view being OnboardingPageContent
        // widgets.
        return static_cast<OnboardingPageContent *>(pages()->page(screen().currentPage()))->title();
    }

    // Drags across the pages by `share` of their width towards the reading direction's end
    // (the way that brings the next page in).
    void swipe(qreal share)
    {
        PageView *view = pages();
        const int y = view->height() / 2;
        // The sign turns a logical share into a screen direction. In a view 400 wide, 0.4 gives
        // -160 in English, a drag from x 200 to 40, and +160 in Arabic, from 200 to 360. A
        // negative share goes the other way and asks for the previous page.
        const int distance = int(view->width() * share) * (m_language.direction == Qt::LeftToRight ? -1 : 1);
        // Starting in the middle leaves half the width on either side, which is why the shares
        // used stay within 0.5.
        const QPoint from(view->width() / 2, y);
        const QPoint to(from.x() + distance, y);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        // A stop halfway makes the drag arrive in two steps, as a finger's would, instead of one
        // jump.
        QTest::mouseMove(view, QPoint(from.x() + distance / 2, y));
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    }

private:
    Language m_language;
    // Declared before the screen, so the scope outlives it when members are destroyed.
    TestScope m_scope;
    std::unique_ptr<OnboardingScreen> m_screen;
    std::unique_ptr<QSignalSpy> m_finished;
};

} // namespace

TEST(OnboardingScreen, speaksTheChosenLanguageWithSkipAtTheTopEnd)
{
    for (const Language &language : {english, arabic}) {
        SCOPED_TRACE(language.code.toStdString());
        Onboarding onboarding(language);
        EXPECT_EQ(onboarding.skip()->text(), language.skip);
        EXPECT_EQ(onboarding.next()->text(), language.next);
        EXPECT_EQ(onboarding.shownTitle(), language.firstTitle);
        const QRect skip = onboarding.skip()->geometry();
        // The centre is compared with the middle of the screen: the top end is the right side in
        // English and the left side in Arabic.
        const bool atRight = skip.center().x() > onboarding.screen().width() / 2;
        EXPECT_EQ(atRight, language.direction == Qt::LeftToRight);
        // Adding one allows equal tops: Skip may start level with the pages but not below their
        // upper edge.
        EXPECT_LT(skip.top(), onboarding.pages()->geometry().top() + 1);
    }
}

TEST(OnboardingScreen, nextWalksThePagesAndTheLastOneFinishes)
{
    for (const Language &language : {english, arabic}) {
        SCOPED_TRACE(language.code.toStdString());
        Onboarding onboarding(language);
        // Three clicks lead from page 0 to page 3, the last, where the button changes its label.
        for (int page = 1; page <= 3; ++page) {
            QTest::mouseClick(onboarding.next(), Qt::LeftButton);
            EXPECT_EQ(onboarding.screen().currentPage(), page);
            EXPECT_EQ(onboarding.next()->text(), page == 3 ? language.getStarted : language.next);
        }
        // Reaching the last page is not finishing; that takes one more click, which leaves the
        // page where it is.
        EXPECT_EQ(onboarding.finishedCount(), 0);
        QTest::mouseClick(onboarding.next(), Qt::LeftButton);
        EXPECT_EQ(onboarding.finishedCount(), 1);
        EXPECT_EQ(onboarding.screen().currentPage(), 3);
    }
}

TEST(OnboardingScreen, skipFinishesFromTheFirstPage)
{
    Onboarding onboarding(english);
    QTest::mouseClick(onboarding.skip(), Qt::LeftButton);
    EXPECT_EQ(onboarding.finishedCount(), 1);
    // Skip ends the onboarding directly and doesn't run through the remaining pages.
    EXPECT_EQ(onboarding.screen().currentPage(), 0);
}

TEST(OnboardingScreen, swipingTurnsPagesWithTheReadingDirection)
{
    for (const Language &language : {english, arabic}) {
        SCOPED_TRACE(language.code.toStdString());
        Onboarding onboarding(language);
        onboarding.swipe(0.1);
        EXPECT_EQ(onboarding.screen().currentPage(), 0) << "a short drag springs back";
        // The position is checked too, since the page number alone would also be 0 for a view left
        // stuck partway.
        EXPECT_EQ(onboarding.pages()->position(), 0.0);
        onboarding.swipe(0.4);
        EXPECT_EQ(onboarding.screen().currentPage(), 1);
        onboarding.swipe(-0.4);
        EXPECT_EQ(onboarding.screen().currentPage(), 0);
        onboarding.swipe(-0.4);
        EXPECT_EQ(onboarding.screen().currentPage(), 0) << "nothing before the first page";

        // From the last page a swipe back turns the label back to Next.
        for (int i = 0; i < 3; ++i)
            onboarding.swipe(0.5);
        // An assert, because the swipe back below means nothing unless the last page was reached.
        ASSERT_EQ(onboarding.screen().currentPage(), 3);
        EXPECT_EQ(onboarding.next()->text(), language.getStarted);
        onboarding.swipe(-0.5);
        EXPECT_EQ(onboarding.screen().currentPage(), 2);
        EXPECT_EQ(onboarding.next()->text(), language.next);
        // Swiping reaches the last page without finishing, whatever the label says; only the
        // buttons finish.
        EXPECT_EQ(onboarding.finishedCount(), 0);
    }
}

TEST(OnboardingScreen, arrowKeysTurnPagesWithTheReadingDirection)
{
    for (const Language &language : {english, arabic}) {
        SCOPED_TRACE(language.code.toStdString());
        Onboarding onboarding(language);
        // Forward is the arrow that points where reading goes: Right in English, Left in Arabic.
        const Qt::Key forward = language.direction == Qt::LeftToRight ? Qt::Key_Right : Qt::Key_Left;
        const Qt::Key back = forward == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
        QTest::keyClick(onboarding.pages(), forward);
        QTest::keyClick(onboarding.pages(), forward);
        // Two steps forward from page 0 and one back end on page 1, so a swapped pair of keys
        // can't pass.
        EXPECT_EQ(onboarding.screen().currentPage(), 2);
        QTest::keyClick(onboarding.pages(), back);
        EXPECT_EQ(onboarding.screen().currentPage(), 1);
    }
}

TEST(WormPageIndicator, theCurrentDotStretchesToTheNextAndLetsGoPastHalfway)
{
    // Dots of 8, 12 apart: the second dot starts at 20; halfway the worm covers both.
    const std::tuple<qreal, qreal, qreal> cases[] = {
        {0.0, 0, 8}, {0.25, 0, 18}, {0.5, 0, 28}, {0.75, 10, 28}, {1.0, 20, 28}, {3.0, 60, 68},
    };
    WormPageIndicator indicator(4);
    for (const auto &[position, from, to] : cases) {
        // The end moves in the first half of a step and the start in the second, each at double
        // speed over the 20 between dots. At 0.25 the end is 8 + 0.5 x 20 = 18 with the start
        // still 0; at 0.75 the end has arrived at 28 and the start is at 0.5 x 20 = 10.
        indicator.setPosition(position);
        const auto [start, end] = indicator.wormSpan();
        EXPECT_DOUBLE_EQ(start, from) << position;
        EXPECT_DOUBLE_EQ(end, to) << position;
    }
}

TEST(OnboardingScreen, theIndicatorFollowsThePagesWhileTheyMove)
{
    Onboarding onboarding(english);
    auto *indicator = onboarding.screen().findChild<WormPageIndicator *>(u"onboardingIndicator"_qs);
    PageView *view = onboarding.pages();
    const QPoint from(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // The button is still held, so the pages stand a quarter of the way to page 1 and the
    // indicator has to show that in-between position.
    QTest::mouseMove(view, from - QPoint(view->width() / 4, 0));
    EXPECT_DOUBLE_EQ(indicator->position(), view->position());
    // A range and not exactly 0.25, since the integer division of the width may drop a fraction of
    // a pixel.
    EXPECT_GT(indicator->position(), 0.2);
    EXPECT_LT(indicator->position(), 0.3);
    QTest::mouseRelease(view, Qt::LeftButton, {}, from - QPoint(view->width() / 4, 0));
    // A quarter of the width is enough to turn the page, where the tenth in the swipe test springs
    // back; the indicator lands on the whole page with it.
    EXPECT_DOUBLE_EQ(indicator->position(), 1.0);
}
