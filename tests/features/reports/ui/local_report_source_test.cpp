/*
 * Drives a small report widget through local computation and server pulls, checking which figures
 * reach its label and what its source chip says. A test scripts a reply on the loopback server,
 * starts a pull by a mouse press or a direct call, and waits for the pull to end before reading
 * the outcome. The kept local figures belong to the fixture, not to the widget, so they outlive a
 * screen destroyed in mid-pull. A reply has to be scripted before the pull that uses it, and the
 * loader's total and failure flag set before the refresh that reads them.
 */
#include "features/reports/ui/widgets/local_report_source.h"

#include "catalogue_writes.h"
#include "core/utils/strict_members.h"
#include "features/reports/ui/widgets/pull_from_server_button.h"
#include "features/reports/ui/widgets/report_source_indicator.h"
#include "loopback_server.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

using json = nlohmann::ordered_json;

struct Figures
{
    double total = 0;
};

const QString reportPath = u"/report/trial-balance"_qs;

// The failure callback for StrictMembers::number. It throws instead of returning, so a reply with
// a bad total ends as a failed pull and no Figures are built from it.
[[noreturn]] void refuse(const std::string &what)
{
    throw std::runtime_error(what);
}

// The smallest local report: its total, computed by a loader the test steers, or pulled.
class FakeReportScreen : public QWidget
{
public:
    FakeReportScreen(AppScope &scope, KeptReportFigures<Figures> &local)
        : frame(new LocalReportFrame(u"Fake"_qs, u"fake"_qs, this)), label(new QLabel)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(frame);
        frame->setContent(label);
        // Emplaced last because the source takes the finished frame, and its show callback writes
        // to the label. The request, the conversion and the display are separate steps, so a
        // conversion that throws leaves the label as it was.
        source.emplace(
            scope, frame, local, [](ServerReportClient &client) { return client.get(reportPath); },
            [](const json &data) { return Figures{StrictMembers::number(data, "total", refuse)}; },
            [this](const Figures &figures) { label->setText(QString::number(figures.total)); });
    }

    LocalReportFrame *frame;
    QLabel *label;
    // Declared as a member, it is destroyed before the QWidget base deletes the frame and label it
    // works on.
    std::optional<LocalReportSource<Figures>> source;
};

class LocalReportSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Paused before the sign-in, so that the new session does not set off syncing beside the
        // scripted requests.
        scope.appScope().syncEngine().pause();
        server.signInDemo(scope);
        screen = std::make_unique<FakeReportScreen>(scope.appScope(), local);
        screen->resize(600, 500);
        screen->show();
        // Every test starts from a finished local computation, with 10 on the label.
        ASSERT_TRUE(waitUntil([&] { return screen->frame->view() == LocalReportFrame::View::content; }));
    }

    // A delay holds the reply back, which gives the test time to act while the pull is still
    // running.
    void reply(const json &body, int delayMs = 0, int status = 200)
    {
        ScriptedReply scripted = ScriptedReply::json(u"/api/v1"_qs + reportPath, status, body);
        scripted.delayMs = delayMs;
        server.server().script(scripted);
    }
    LocalReportSource<Figures> &source() { return *screen->source; }
    void pressPull() { QTest::mouseClick(screen->frame->pullButton()->button(), Qt::LeftButton); }
    // Also true before any pull, so it only means something once one has started. Waiting on it
    // right after a pull works because isPulling() turns true within the call.
    bool settled() { return !source().isPulling(); }
    int requests() { return int(server.server().requestsTo(u"/api/v1"_qs + reportPath).size()); }

    // The order matters: the server is built on the scope, and the screen, declared last, is
    // destroyed before the kept figures it refers to.
    TestScope scope;
    LoopbackServer server{scope};
    double localTotal = 10;
    bool localFails = false;
    // Reads both members when it runs, so a change made by a test shows at the next computation,
    // not before.
    KeptReportFigures<Figures> local{[this](CachedValue<Figures>::Run) -> QCoro::Task<Figures> {
        if (localFails)
            throw std::runtime_error("disk I/O error");
        co_return Figures{localTotal};
    }};
    std::unique_ptr<FakeReportScreen> screen;
};

TEST_F(LocalReportSourceTest, APressedPullShowsTheServersFiguresOnceAndTheChipSaysSo)
{
    // The 200 ms keep the pull in flight during the second press and the direct call. The old
    // computed_at makes the age count in days, and only the ending is compared because the number
    // grows with the real clock.
    reply(json{{"data", {{"total", 42.5}}}, {"computed_at", "2020-01-01T00:00:00Z"}}, 200);
    pressPull();
    EXPECT_TRUE(source().isPulling());
    EXPECT_TRUE(screen->frame->pullButton()->button()->isHidden());
    // A second press, however it comes, sends nothing more.
    pressPull();
    (void)source().pull();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(source().source(), ReportSource::server);
    EXPECT_EQ(screen->label->text(), u"42.5"_qs);
    ReportSourceIndicator *chip = screen->frame->sourceIndicator();
    EXPECT_EQ(chip->text(), u"المصدر: السيرفر"_qs);
    EXPECT_TRUE(chip->freshness().endsWith(u" يوم"_qs)) << chip->freshness().toStdString();
    EXPECT_FALSE(screen->frame->pullButton()->button()->isHidden());

    // Tapped, the chip goes back to the local figures; tapped again it does nothing.
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(source().source(), ReportSource::local);
    EXPECT_EQ(screen->label->text(), u"10"_qs);
    EXPECT_EQ(chip->text(), u"المصدر: محلي"_qs);
    EXPECT_EQ(chip->freshness(), QString());
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(source().source(), ReportSource::local);
}

TEST_F(LocalReportSourceTest, AFailedPullKeepsTheFiguresShownAndSaysSo)
{
    struct Case
    {
        const char *what;
        std::function<void()> script;
    };
    // One failure for each stage: the status, the shape of the body, the type of a member, and the
    // connection itself.
    const std::vector<Case> cases{
        {"503", [&] { reply(json{{"message", "down"}}, 0, 503); }},
        {"a bare list", [&] { reply(json::array({1, 2})); }},
        {"a total that is text", [&] { reply(json{{"total", "12"}}); }},
        {"a dropped connection",
         [&] {
             ScriptedReply dropped = ScriptedReply::raw(u"/api/v1"_qs + reportPath, 200, {});
             dropped.kind = ScriptedReply::Kind::closeConnection;
             server.server().script(dropped);
         }},
    };
    // The server's figures first: a failure keeps them too.
    reply(json{{"total", 7}});
    (void)source().pull();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    for (const Case &c : cases) {
        // Without this, the bar left by the previous case would satisfy the check for this one.
        VSnackBar::clear(screen.get());
        c.script();
        (void)source().pull();
        ASSERT_TRUE(waitUntil([&] { return settled(); })) << c.what;
        EXPECT_EQ(source().source(), ReportSource::server) << c.what;
        EXPECT_EQ(screen->label->text(), u"7"_qs) << c.what;
        VSnackBar *bar = VSnackBar::shown(screen.get());
        ASSERT_TRUE(bar) << c.what;
        EXPECT_EQ(bar->text(), u"تعذر السحب — يعرض البيانات المحلية"_qs);
    }
}

TEST_F(LocalReportSourceTest, APullThatEndsAfterRefreshStillShowsItsFigures)
{
    localTotal = 11;
    reply(json{{"total", 9}}, 300);
    (void)source().pull();
    // The refresh must come after the request has arrived, so that the local 11 is shown first and
    // the held reply then replaces it with 9.
    ASSERT_TRUE(waitUntil([&] { return requests() == 1; }));
    QTest::mouseClick(screen->frame->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->label->text() == u"11"_qs; }));
    EXPECT_EQ(source().source(), ReportSource::local);
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(source().source(), ReportSource::server);
    EXPECT_EQ(screen->label->text(), u"9"_qs);
}

TEST_F(LocalReportSourceTest, APullEndingAfterTheScreenClosedChangesNothing)
{
    reply(json{{"total", 9}}, 200);
    (void)source().pull();
    ASSERT_TRUE(waitUntil([&] { return requests() == 1; }));
    QPointer<QWidget> window = screen->window();
    screen.reset();
    // Until the slow reply has come and gone.
    QElapsedTimer timer;
    timer.start();
    // Keeps events running past the 200 ms reply, so that anything it still did to the destroyed
    // screen would happen within this test.
    waitUntil([&] { return timer.elapsed() > 500; });
    EXPECT_EQ(local.value()->total, 10);
}

TEST_F(LocalReportSourceTest, AFailedComputationShowsTheErrorAndRetryComputesAgain)
{
    localFails = true;
    QTest::mouseClick(screen->frame->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->frame->view() == LocalReportFrame::View::error; }));
    EXPECT_EQ(screen->frame->errorText()->text(), u"Error: disk I/O error"_qs);
    localFails = false;
    // Differs from the first 10, so the label proves a new computation and not the old figures
    // shown again.
    localTotal = 12;
    QTest::mouseClick(screen->frame->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->frame->view() == LocalReportFrame::View::content; }));
    EXPECT_EQ(screen->label->text(), u"12"_qs);
}

} // namespace
