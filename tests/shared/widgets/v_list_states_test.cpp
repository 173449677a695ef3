/*
 * Checks which of four pages a list shows: loading, error, empty or the caller's rows. The page
 * follows from the status and count passed to show, and also from what was on screen before and
 * whether rows are kept during a read. The table cases therefore call show twice, once to set the
 * scene and once for the step under test. The second test covers the object names derived from the
 * list's name and the retry button, which depends on a callback.
 */
#include "shared/widgets/v_list_states.h"

#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_error_state.h"

#include "widget_host.h"

#include <QLabel>
#include <QTest>

// The page a list screen shows for its model's status and row count.

namespace {

using View = VListStates::View;

// One transition: the state shown before, the state shown next and the page expected after it.
struct StateCase
{
    const char *name;
    // Whether rows already on screen stay there while a new read is loading. It does not keep them
    // through an error.
    bool keepRows;
    // What was on screen before, as a status and a count.
    ListStatus before;
    int beforeCount;
    ListStatus status;
    int count;
    View view;
};

TEST(VListStates, eachStatusAndCountShowsItsPage)
{
    // Loading keeps the rows only when the option is on, rows were shown before and the count is
    // still above zero. With 3 rows before and 3 now they stay; with a count of 0 now, or an empty
    // page before, the loading page appears.
    const StateCase cases[] = {
        {"loading", false, ListStatus::loading, 0, ListStatus::loading, 0, View::loading},
        {"rows", false, ListStatus::loading, 0, ListStatus::rows, 3, View::rows},
        {"no rows", false, ListStatus::loading, 0, ListStatus::rows, 0, View::empty},
        {"an error drops the rows", true, ListStatus::rows, 3, ListStatus::error, 0, View::error},
        {"a new read of shown rows", false, ListStatus::rows, 3, ListStatus::loading, 3, View::loading},
        {"kept rows while a new read loads", true, ListStatus::rows, 3, ListStatus::loading, 3, View::rows},
        {"kept rows, but none", true, ListStatus::rows, 3, ListStatus::loading, 0, View::loading},
        {"nothing to keep from the empty page", true, ListStatus::rows, 0, ListStatus::loading, 0, View::loading},
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(c.name);
        WidgetHost host;
        auto *rows = new QWidget;
        auto *states = host.show(new VListStates(u"things"_qs, rows));
        states->setKeepsRowsWhileLoading(c.keepRows);
        // The previous state must go through show as well, since the next result depends on it.
        // The option is set before both calls.
        states->show(c.before, c.beforeCount);
        // The error text is passed for every status, though only the error page is expected to
        // show it.
        EXPECT_EQ(states->show(c.status, c.count, u"no such table: things"_qs), c.view);
        EXPECT_EQ(states->view(), c.view);
        // The pages have different classes, so the casts give the conditional a common pointer
        // type.
        QWidget *page = c.view == View::loading ? states->loadingPage()
                        : c.view == View::error ? static_cast<QWidget *>(states->errorState())
                        : c.view == View::empty ? static_cast<QWidget *>(states->emptyState())
                                                : rows;
        EXPECT_TRUE(page->isVisible());
        // Checks the other three pages too, so a page left visible from the first call is caught.
        for (QWidget *other : {states->loadingPage(), static_cast<QWidget *>(states->errorState()),
                               static_cast<QWidget *>(states->emptyState()), rows})
            if (other != page) {
                EXPECT_FALSE(other->isVisible());
            }
        if (c.view == View::error) {
            EXPECT_EQ(states->errorText()->text(), u"no such table: things"_qs);
        }
    }
}

TEST(VListStates, thePagesAreNamedAfterTheListAndRetryNeedsAnAction)
{
    WidgetHost host(Brightness::Light, Qt::RightToLeft);
    // The first argument is the prefix of the object names checked below, by which other code can
    // find the pages.
    auto *states = new VListStates(u"stockList"_qs, new QWidget, &host.window());
    host.show(states);
    EXPECT_EQ(states->loadingPage()->objectName(), u"stockListLoading"_qs);
    EXPECT_EQ(states->errorState()->objectName(), u"stockListError"_qs);
    EXPECT_EQ(states->errorText()->objectName(), u"stockListErrorText"_qs);
    EXPECT_EQ(states->emptyState()->objectName(), u"stockListEmpty"_qs);
    EXPECT_EQ(states->retryButton()->label(), u"إعادة المحاولة"_qs);

    states->show(ListStatus::error, 0, u"disk I/O error"_qs);
    EXPECT_FALSE(states->retryButton()->isVisible()) << "nothing to retry with";
    int retries = 0;
    // Set while the error page is already showing: the button must appear without another call to
    // show.
    states->setOnRetry([&retries] { ++retries; });
    ASSERT_TRUE(states->retryButton()->isVisible());
    QTest::mouseClick(states->retryButton(), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
}

} // namespace
