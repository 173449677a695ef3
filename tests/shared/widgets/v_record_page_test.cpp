/*
 * Checks how VRecordPage moves between loading, shown, missing and error as reads are answered.
 * RecordShop starts a read on a QPromise and hands the promise to the test, which answers it when
 * and in whatever order it likes. The page awaits the future, stores the record in the shop and
 * calls back, and the callback shows a label or the missing notice. The last test hands finished
 * widgets to showRecord directly, since it concerns scroll positions and not reads.
 */
#include "shared/widgets/v_record_page.h"

#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icons.h"
#include "widget_host.h"

#include <gtest/gtest.h>

#include <QCoroFuture>
#include <QFuture>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

// What one read answers: a record, none, or a failure.
struct Answer
{
    std::optional<QString> record;
    // An empty text means the read succeeded; a missing record is then still a success.
    QString failure;
};

// Turns a failure into an exception thrown out of the awaited task, the way a real read would
// fail. The future is taken by value so that the coroutine's own copy lasts while it is suspended.
QCoro::Task<std::optional<QString>> answerOf(QFuture<Answer> future)
{
    const Answer answer = co_await future;
    if (!answer.failure.isEmpty())
        throw std::runtime_error(answer.failure.toStdString());
    co_return answer.record;
}

// A screen's body over reads the test answers, in any order, when it likes. A record is shown as
// a label holding its text; none as the missing notice.
struct RecordShop
{
    RecordShop()
    {
        page = host.show(new VRecordPage(u"note"_qs, {}), 400);
        // The page's retry button comes back through here, so a retry adds another promise to
        // `reads`.
        page->setOnReload([this] { read(); });
    }

    // Starts a read and gives the promise that answers it.
    std::shared_ptr<QPromise<Answer>> read()
    {
        auto promise = std::make_shared<QPromise<Answer>>();
        // Started before the page sees the future, so the read counts as running until answer()
        // finishes it.
        promise->start();
        const QFuture<Answer> future = promise->future();
        page->read(
            record, [future] { return answerOf(future); },
            [this] {
                // Counts reads that delivered an answer, including "none"; dropped and failed
                // reads leave it unchanged.
                ++arrivals;
                // The page has already stored the result in `record` when this runs.
                if (!record) {
                    page->showMissing(u"noteMissing"_qs, u"No notes"_qs, VIcons::invoice);
                    return;
                }
                auto *label = new QLabel(*record);
                label->setObjectName(u"noteText"_qs);
                page->showRecord(label);
            });
        reads.push_back(promise);
        return promise;
    }

    // Answers a read and returns once the page has had the chance to react. It touches only the
    // promise, so it also works after the page is deleted.
    static void answer(QPromise<Answer> &promise, Answer answer)
    {
        promise.addResult(std::move(answer));
        promise.finish();
        // The read resumes once the toolkit has told it the future is done.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Empty whenever something other than a record's label is showing.
    QString shownText() const
    {
        auto *label = qobject_cast<QLabel *>(page->current());
        return label ? label->text() : QString();
    }
    bool showsSkeleton() const
    {
        // current() is tested first because the page may have nothing to show.
        return page->current() && page->current()->findChild<VLoadingShimmer *>(u"noteLoading"_qs);
    }

    WidgetHost host;
    VRecordPage *page = nullptr;
    std::optional<QString> record;
    int arrivals = 0;
    std::vector<std::shared_ptr<QPromise<Answer>>> reads;
};

TEST(VRecordPage, aReadShowsTheSkeletonThenTheRecordOrThatThereIsNone)
{
    // Both cases must count as one arrival: finding no record is an answer, not an error.
    for (const std::optional<QString> &stored :
         {std::optional<QString>(u"Pay the rent"_qs), std::optional<QString>()}) {
        SCOPED_TRACE(stored.value_or(u"(none)"_qs).toStdString());
        RecordShop shop;
        auto reading = shop.read();
        EXPECT_EQ(shop.page->state(), VRecordPage::State::loading);
        EXPECT_TRUE(shop.showsSkeleton());

        RecordShop::answer(*reading, {stored, {}});
        EXPECT_EQ(shop.arrivals, 1);
        EXPECT_EQ(shop.record, stored);
        if (stored) {
            EXPECT_EQ(shop.page->state(), VRecordPage::State::shown);
            EXPECT_EQ(shop.shownText(), *stored);
        } else {
            EXPECT_EQ(shop.page->state(), VRecordPage::State::missing);
            auto *missing = qobject_cast<VEmptyState *>(shop.page->current());
            ASSERT_NE(missing, nullptr);
            EXPECT_EQ(missing->objectName(), u"noteMissing"_qs);
            EXPECT_EQ(missing->title(), u"No notes"_qs);
        }
    }
}

TEST(VRecordPage, onlyTheNewestReadIsShownWhicheverAnswersFirst)
{
    for (const bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst ? "the older read answers first" : "the newer read answers first");
        RecordShop shop;
        auto older = shop.read();
        // Starting this read makes the older one stale at once, even though neither has been
        // answered.
        auto newer = shop.read();
        if (olderFirst) {
            RecordShop::answer(*older, {u"old"_qs, {}});
            EXPECT_EQ(shop.page->state(), VRecordPage::State::loading) << "the older answer is dropped";
            EXPECT_FALSE(shop.record);
        }
        RecordShop::answer(*newer, {u"new"_qs, {}});
        // A late answer from the older read must not overwrite the newer record, so there is still
        // one arrival.
        if (!olderFirst)
            RecordShop::answer(*older, {u"old"_qs, {}});
        EXPECT_EQ(shop.arrivals, 1);
        EXPECT_EQ(shop.record, u"new"_qs);
        EXPECT_EQ(shop.shownText(), u"new"_qs);
    }
}

TEST(VRecordPage, aReloadKeepsTheRecordShownUntilTheNextIsIn)
{
    RecordShop shop;
    RecordShop::answer(*shop.read(), {u"first"_qs, {}});
    // Used for comparing addresses only and never dereferenced, as the page may delete the widget
    // once it is replaced.
    QWidget *first = shop.page->current();

    auto reloading = shop.read();
    EXPECT_EQ(shop.page->state(), VRecordPage::State::shown);
    EXPECT_EQ(shop.page->current(), first) << "no skeleton over a shown record";
    EXPECT_EQ(shop.record, u"first"_qs);

    RecordShop::answer(*reloading, {u"second"_qs, {}});
    EXPECT_EQ(shop.shownText(), u"second"_qs);
    EXPECT_NE(shop.page->current(), first);
}

TEST(VRecordPage, aFailureShowsItsTextAndRetryReadsAgain)
{
    RecordShop shop;
    RecordShop::answer(*shop.read(), {u"kept"_qs, {}});
    // A failed reload drops the record it kept: what is on screen must not pass for current.
    RecordShop::answer(*shop.read(), {{}, u"no such table: notes"_qs});
    EXPECT_EQ(shop.page->state(), VRecordPage::State::error);
    EXPECT_EQ(shop.page->error(), u"no such table: notes"_qs);
    // The failure clears the shop's variable too, not just the screen.
    EXPECT_FALSE(shop.record);
    EXPECT_EQ(shop.page->current()->objectName(), u"noteError"_qs);
    auto *text = shop.page->findChild<QLabel *>(u"noteErrorText"_qs);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), u"no such table: notes"_qs);
    // The one arrival is the first read; the failed one never reached the callback.
    EXPECT_EQ(shop.arrivals, 1);

    auto *retry = shop.page->findChild<VButton *>(u"noteRetry"_qs);
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    // The first read, the failed reload and the one started by the retry.
    ASSERT_EQ(shop.reads.size(), 3u);
    // After an error there is no record left to keep on screen, so the retry shows the skeleton,
    // unlike a reload over a shown record.
    EXPECT_EQ(shop.page->state(), VRecordPage::State::loading);
    EXPECT_TRUE(shop.showsSkeleton());
    RecordShop::answer(*shop.reads.back(), {u"back"_qs, {}});
    EXPECT_EQ(shop.shownText(), u"back"_qs);
}

TEST(VRecordPage, anAnswerAfterThePageIsGoneIsDropped)
{
    RecordShop shop;
    auto reading = shop.read();
    // Deletes the page in the middle of the read. The promise and `record` belong to the shop and
    // live on, so a write by the resumed read would be noticed.
    delete shop.page;
    RecordShop::answer(*reading, {u"late"_qs, {}});
    EXPECT_EQ(shop.arrivals, 0);
    EXPECT_FALSE(shop.record) << "nothing is written into the screen the page belonged to";
}

// A record read again after a write elsewhere comes back as a page built anew: the reader stays
// where they were in it, and a shorter page scrolls as far as it goes.
TEST(VRecordPage, aRecordReadAgainOpensWhereTheReaderWasInTheOneItReplaces)
{
    WidgetHost host;
    auto *page = host.show(new VRecordPage(u"note"_qs, {}), 400);
    page->window()->resize(400, 300);
    // Looked up anew on each call, since showRecord replaces the scroll area and a kept pointer
    // would refer to the old one.
    auto scrolled = [&] { return page->current()->findChild<QScrollArea *>()->verticalScrollBar(); };
    auto showTall = [&](int height) {
        auto *scroll = new QScrollArea;
        auto *body = new QWidget;
        body->setMinimumHeight(height);
        scroll->setWidget(body);
        scroll->setWidgetResizable(true);
        // The scroll area is nested in a plain holder, so the page has to search the record's
        // children for it.
        auto *holder = new QWidget;
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(scroll);
        page->showRecord(holder);
        // Gives the new page time to be laid out; a scroll bar has no range to restore into before
        // that.
        QTest::qWait(1);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };

    showTall(3000);
    ASSERT_GT(scrolled()->maximum(), 1200);
    scrolled()->setValue(1200);
    showTall(3000);
    EXPECT_EQ(scrolled()->value(), 1200) << "the page built anew opens where the reader was";

    // A body of 900 cannot scroll as far as 1200, so the old position has to be cut to the new
    // maximum.
    showTall(900);
    EXPECT_EQ(scrolled()->value(), scrolled()->maximum()) << "a shorter page scrolls as far as it goes";
    // Without this, a page that could not scroll at all would pass the line above with 0 equal to
    // 0.
    EXPECT_GT(scrolled()->value(), 0);
}

} // namespace
