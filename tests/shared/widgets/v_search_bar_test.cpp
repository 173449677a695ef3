/*
 * Checks when the search bar reports its text, who owns its controller, how it looks with focus,
 * and that the shared search inputs limit their length. The bar's quiet-time timer is replaced by
 * one that runs on a Timeline, so a test types, advances time by exact amounts and compares the
 * texts collected in `reports`. The fixture's makeBar wires this up and shows the bar in a host
 * window.
 */
#include "shared/widgets/v_search_bar.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/search_text.h"
#include "shared/filters/ui/filter_text_condition_input.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_picker_frame.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include "wait_until.h"
#include "widget_host.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Time that moves only when the test says so, and the timers that run on it.
class Timeline
{
public:
    // Registers itself with the timeline while it lives and holds a reference to it, so the
    // timeline has to outlive its timers.
    class Timer : public VSearchBar::Timer
    {
    public:
        explicit Timer(Timeline &timeline) : m_timeline(timeline) { timeline.m_timers.push_back(this); }
        ~Timer() override { std::erase(m_timeline.m_timers, this); }

        // Starting again replaces both the due time and the callback, which is how another key
        // press pushes the report back.
        void start(std::chrono::milliseconds interval, std::function<void()> fire) override
        {
            m_due = m_timeline.m_now + interval.count();
            m_fire = std::move(fire);
            m_active = true;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

    private:
        // An enclosing class has no special access to a nested class's private members, and
        // advance() needs them.
        friend class Timeline;
        Timeline &m_timeline;
        qint64 m_due = 0;
        std::function<void()> m_fire;
        bool m_active = false;
    };

    std::unique_ptr<Timer> makeTimer() { return std::make_unique<Timer>(*this); }

    // Moves time on, firing every timer that falls due on the way, in order.
    void advance(qint64 ms)
    {
        // Each round fires the earliest due timer and then searches again, because a callback may
        // start, stop or remove timers. Advancing 400 from 0 with a timer due at 300 fires it with
        // the time at 300, and if it restarts itself for 50 it fires again at 350.
        const qint64 end = m_now + ms;
        for (;;) {
            Timer *next = nullptr;
            for (Timer *t : m_timers)
                if (t->m_active && t->m_due <= end && (!next || t->m_due < next->m_due))
                    next = t;
            if (!next)
                break;
            m_now = next->m_due;
            // Cleared before the callback, so that a restart from inside it is kept.
            next->m_active = false;
            next->m_fire();
        }
        m_now = end;
    }

private:
    qint64 m_now = 0;
    std::vector<Timer *> m_timers;
};

class VSearchBarTest : public ::testing::Test
{
protected:
    // Shows a bar whose reports land in `reports`. Without a given controller the bar makes its
    // own.
    VSearchBar *makeBar(VTextController *controller = nullptr)
    {
        auto *bar = new VSearchBar(controller);
        bar->setTimer(timeline.makeTimer());
        // No transitions, so tests can check the look right after an action.
        bar->setLookDuration(std::chrono::milliseconds(0));
        QObject::connect(bar, &VSearchBar::changed, [this](const QString &text) { reports.push_back(text); });
        host.show(bar);
        return bar;
    }

    // The bars in the host go first, then their timers' timeline.
    Timeline timeline;
    // Declared before the host, so it still exists while the bars are destroyed.
    std::vector<QString> reports;
    WidgetHost host;
};

TEST_F(VSearchBarTest, QuickTypingIsReportedOnceAfterTheQuietTime)
{
    // Keys come at 0, 100 and 200, and each restarts the 300 ms wait, so the report is due at 500.
    // Advancing 299 stops at 499, and the last millisecond brings it.
    VSearchBar *bar = makeBar();
    QTest::keyClick(bar->lineEdit(), 'a');
    timeline.advance(100);
    QTest::keyClick(bar->lineEdit(), 'b');
    timeline.advance(100);
    QTest::keyClick(bar->lineEdit(), 'c');
    timeline.advance(299);
    EXPECT_TRUE(reports.empty());
    timeline.advance(1);
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("abc")});
    timeline.advance(1000);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(VSearchBarTest, APauseLongerThanTheQuietTimeReportsEachPart)
{
    VSearchBar *bar = makeBar();
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("ab"));
    // The first report goes out at 300, and the next key at 400 starts a new wait that ends at
    // 700. The second report holds the whole text, not just the added letter.
    timeline.advance(400);
    QTest::keyClick(bar->lineEdit(), 'c');
    timeline.advance(300);
    EXPECT_EQ(reports, (std::vector<QString>{QStringLiteral("ab"), QStringLiteral("abc")}));
}

TEST_F(VSearchBarTest, ClearingReportsAtOnceAndAgainAfterTheQuietTime)
{
    VSearchBar *bar = makeBar();
    EXPECT_FALSE(bar->clearButton()->isVisible());
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("milk"));
    timeline.advance(300);
    ASSERT_TRUE(bar->clearButton()->isVisible());
    // Layout changes are applied later by the event loop; this applies them now, so the width read
    // next is current.
    bar->layout()->activate();
    const int inputWidthWithClear = bar->lineEdit()->width();

    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    EXPECT_EQ(reports, (std::vector<QString>{QStringLiteral("milk"), QString()}));
    EXPECT_TRUE(bar->lineEdit()->text().isEmpty());
    EXPECT_FALSE(bar->hasText());
    EXPECT_FALSE(bar->clearButton()->isVisible());
    bar->layout()->activate();
    // The 36 wide button gives way to the closing gap of 12.
    EXPECT_EQ(bar->lineEdit()->width(), inputWidthWithClear + 36 - 12);
    // Clearing also restarts the quiet time, so the empty text is reported a second time.
    timeline.advance(300);
    EXPECT_EQ(reports, (std::vector<QString>{QStringLiteral("milk"), QString(), QString()}));
}

TEST_F(VSearchBarTest, EnterOnlyEndsTheEditing)
{
    VSearchBar *bar = makeBar();
    host.window().activateWindow();
    // A field has keyboard focus only in an active window, so the focus checks below depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window(), kTestWaitMs));
    bar->lineEdit()->setFocus();
    ASSERT_TRUE(bar->lineEdit()->hasFocus());
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("tea"));
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    // Enter gives up the focus but does not hurry the report, which still waits its full 300 ms.
    EXPECT_FALSE(bar->lineEdit()->hasFocus());
    EXPECT_TRUE(reports.empty());
    timeline.advance(300);
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("tea")});
}

TEST_F(VSearchBarTest, TheFocusedBoxTurnsItsOutlineToTheAccent)
{
    VSearchBar *bar = makeBar();
    host.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window(), kTestWaitMs));
    // Activating the window may have focused the field, and the first checks need it at rest.
    bar->lineEdit()->clearFocus();
    const int spread = VSearchBar::glowSpread;
    // The glow takes the outermost glowSpread pixels, so the outline begins at that column, while
    // column 1 lies inside the glow. The bar is rendered afresh on each call.
    const auto outline = [&] { return pixelAt(renderImage(*bar), spread, bar->height() / 2); };
    EXPECT_TRUE(sameColor(outline(), AppColors::line, 40));
    EXPECT_EQ(pixelAt(renderImage(*bar), 1, bar->height() / 2).alpha(), 0) << "no glow at rest";
    bar->lineEdit()->setFocus();
    EXPECT_DOUBLE_EQ(bar->focusProgress(), 1.0);
    EXPECT_TRUE(sameColor(outline(), AppColors::accent, 40));
    EXPECT_GT(pixelAt(renderImage(*bar), 1, bar->height() / 2).alpha(), 0) << "the glow";
}

TEST_F(VSearchBarTest, ACallerChangeToItsControllerIsReportedLikeTyping)
{
    VTextController controller;
    VSearchBar *bar = makeBar(&controller);
    // The text is set without touching the line edit, yet it appears there and waits out the same
    // quiet time.
    controller.setText(QStringLiteral("rice"));
    EXPECT_EQ(bar->lineEdit()->text(), QStringLiteral("rice"));
    EXPECT_TRUE(bar->hasText());
    timeline.advance(300);
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("rice")});
}

TEST_F(VSearchBarTest, AGivenControllerOutlivesTheBarItsOwnDoesNot)
{
    VTextController given;
    // A QPointer turns null when its object is deleted, which shows that the bar's own controller
    // went with it.
    QPointer<VTextController> owned;
    {
        VSearchBar *withGiven = makeBar(&given);
        VSearchBar *withOwn = makeBar();
        owned = withOwn->controller();
        ASSERT_FALSE(owned.isNull());
        delete withGiven;
        delete withOwn;
    }
    EXPECT_TRUE(owned.isNull());
    // Setting text now would also reveal a connection still leading into the deleted bar.
    given.setText(QStringLiteral("still here"));
    EXPECT_EQ(given.text(), QStringLiteral("still here"));
}

TEST_F(VSearchBarTest, AReportStillPendingIsDroppedWithTheBar)
{
    VSearchBar *bar = makeBar();
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("x"));
    // The timer is destroyed with the bar and takes itself off the timeline, so advancing finds
    // nothing to fire.
    delete bar;
    timeline.advance(1000);
    EXPECT_TRUE(reports.empty());
}

TEST_F(VSearchBarTest, TheHintComesFromTheInterfaceLanguage)
{
    // The active language is shared by the whole program, so it is cleared before the test and
    // again after it, to keep Arabic out of other tests.
    AppLocalizations::clearActive();
    VSearchBar *bar = makeBar();
    EXPECT_EQ(bar->hint(), QStringLiteral("Search"));
    AppLocalizations::setActive(QStringLiteral("ar"));
    VSearchBar *arabic = makeBar();
    EXPECT_EQ(arabic->hint(), QStringLiteral("بحث"));
    // A hint set by the caller replaces the one from the language.
    arabic->setHint(QStringLiteral("Search products"));
    EXPECT_EQ(arabic->hint(), QStringLiteral("Search products"));
    AppLocalizations::clearActive();
}

} // namespace

namespace {
// The frame's search field, with no rows to choose.
class SearchLimitPicker : public VPickerFrame
{
public:
    SearchLimitPicker() : VPickerFrame({.namePrefix = u"limit"_qs, .searchable = true}) {}

protected:
    void choose(int) override {}
};
} // namespace

// A pasted page of text would make every list's LIKE pattern too complex for SQLite: each shared
// search input, and the kept search text a list shows again, stop at SearchText::maxLength.
TEST_F(VSearchBarTest, EverySharedSearchInputKeepsTheTextToTheSearchLimit)
{
    const QString pasted(100'000, u'a');
    // What must remain: the first maxLength characters. The pasted text has to be longer than that
    // for the test to mean anything.
    const QString kept(SearchText::maxLength, u'a');
    // Owned by the host's window, so it outlives the input that edits it.
    auto *filterText = new VTextController(&host.window());
    struct Case
    {
        const char *input;
        // Builds the input only when its turn comes, inside the loop's trace, and returns the line
        // edit to paste into.
        std::function<QLineEdit *()> make;
    };
    const Case cases[] = {
        {"search bar", [&]() -> QLineEdit * { return makeBar()->lineEdit(); }},
        {"picker search",
         [&]() -> QLineEdit * {
             auto *picker = new SearchLimitPicker;
             host.show(picker);
             return picker->searchField();
         }},
        {"filter text",
         [&]() -> QLineEdit * {
             auto *input = new FilterTextConditionInput(
                 filterText, TextFilter(), [](TextFilter) {}, u"Name"_qs);
             host.show(input);
             return input->field()->lineEdit();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        QLineEdit *edit = c.make();
        ASSERT_TRUE(edit);
        edit->setFocus();
        // insert() goes through the line edit's own input limits, as a paste does, whereas a
        // direct setText on a controller would take another path.
        edit->insert(pasted);
        EXPECT_EQ(edit->text(), kept);
    }
    // The controller the filter input was given must hold the shortened text too, not only the
    // visible field.
    EXPECT_EQ(filterText->text(), kept);

    // SearchText applies the limit by itself, with no input involved, and leaves a shorter text as
    // it is.
    SearchText search;
    search.setText(pasted);
    EXPECT_EQ(search.text(), kept);
    search.setText(u"tea"_qs);
    EXPECT_EQ(search.text(), u"tea"_qs);
}
