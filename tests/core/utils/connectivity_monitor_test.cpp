/*
 * Checks how link reports become an online or offline answer. Reports are set on a fake source or
 * sent through a test scope, StreamLog records what the monitor's signal carries, and the tests
 * compare that with the latest value or with a direct question. The last test asks the platform's
 * own source, whose answer depends on the machine, so it checks only the answer's shape.
 */
#include "core/utils/connectivity_monitor.h"

#include "fake_connectivity_source.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QObject>

#include <vector>

namespace {

// Every value the monitor's stream gave, in order.
class StreamLog
{
public:
    explicit StreamLog(ConnectivityMonitor &monitor)
    {
        // With m_context as the receiver the connection ends when the log is destroyed, so the
        // lambda is not called with a dangling this.
        QObject::connect(&monitor, &ConnectivityMonitor::changed, &m_context,
                         [this](bool online) { values.push_back(online); });
    }

    std::vector<bool> values;

private:
    QObject m_context;
};

} // namespace

TEST(ConnectivityMonitor, beforeAnyReportTheLatestValueIsOnlineWhileAskingAnswersFromThePlatform)
{
    // Shared with the source, so the test can still change the links after the source has moved
    // into the monitor.
    auto links = std::make_shared<FakeConnectivitySource::Links>();
    links->now = ConnectivityReport{LinkKind::none};
    ConnectivityMonitor monitor(std::make_unique<FakeConnectivitySource>(links));

    // The platform already says none, but nothing has been reported yet, so the assumed value
    // stands.
    EXPECT_TRUE(monitor.latestOnline());
    EXPECT_FALSE(await(monitor.isOnline()));

    // Asked afresh each time, not answered from what was seen before.
    links->now = ConnectivityReport{LinkKind::wifi};
    EXPECT_TRUE(await(monitor.isOnline()));
    // One check for each isOnline(); latestOnline() adds none.
    EXPECT_EQ(links->checks, 2);
    EXPECT_TRUE(monitor.latestOnline());
}

TEST(ConnectivityMonitor, aReportIsOnlineWhenAnyKindIsOtherThanNone)
{
    struct Case
    {
        const char *name;
        ConnectivityReport report;
        bool online;
    };
    const Case cases[] = {
        {"wifi and none", {LinkKind::wifi, LinkKind::none}, true},
        {"none and mobile", {LinkKind::none, LinkKind::mobile}, true},
        {"vpn alone", {LinkKind::vpn}, true},
        {"none alone", {LinkKind::none}, false},
        {"none twice", {LinkKind::none, LinkKind::none}, false},
        {"empty", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestScope scope;
        ConnectivityMonitor &monitor = scope.appScope().connectivityMonitor();
        // Connected before the report is sent, as a signal does not reach receivers that come
        // later.
        StreamLog log(monitor);

        scope.reportLinks(c.report);

        // One value exactly, even when the report agrees with the online state assumed at the
        // start.
        EXPECT_EQ(log.values, std::vector<bool>{c.online});
        EXPECT_EQ(monitor.latestOnline(), c.online);
        EXPECT_EQ(await(monitor.isOnline()), c.online);
    }
}

TEST(ConnectivityMonitor, equalReportsInARowAreDroppedButEqualValuesAreNot)
{
    struct Case
    {
        const char *name;
        std::vector<ConnectivityReport> reports;
        std::vector<bool> values;
    };
    // Reports are compared whole, not by the answer they give: wifi and ethernet differ, so true
    // comes twice, and none differs from an empty report though both mean offline. In the last
    // case the third report repeats the second, so three reports give two values.
    const Case cases[] = {
        {"wifi then ethernet without a gap", {{LinkKind::wifi}, {LinkKind::ethernet}}, {true, true}},
        {"the same report twice", {{LinkKind::wifi}, {LinkKind::wifi}}, {true}},
        {"a link lost and back", {{LinkKind::wifi}, {LinkKind::none}, {LinkKind::wifi}}, {true, false, true}},
        {"none then an empty report", {{LinkKind::none}, {}}, {false, false}},
        {"a second link added",
         {{LinkKind::wifi}, {LinkKind::wifi, LinkKind::vpn}, {LinkKind::wifi, LinkKind::vpn}},
         {true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestScope scope;
        ConnectivityMonitor &monitor = scope.appScope().connectivityMonitor();
        StreamLog log(monitor);

        for (const ConnectivityReport &report : c.reports)
            scope.reportLinks(report);

        EXPECT_EQ(log.values, c.values);
        EXPECT_EQ(monitor.latestOnline(), c.values.back());
    }
}

TEST(PlatformConnectivitySource, checkAnswersWithNoneAloneOrWithLinksOnly)
{
    auto source = makePlatformConnectivitySource();
    ConnectivityReport links;
    EXPECT_NO_THROW(links = await(source->check()));

    // Being offline has to be said with a none entry, not with an empty report.
    ASSERT_FALSE(links.isEmpty());
    // "none" means no link at all, so it never stands next to a link.
    if (links.contains(LinkKind::none)) {
        EXPECT_EQ(links, ConnectivityReport{LinkKind::none});
    }
}
