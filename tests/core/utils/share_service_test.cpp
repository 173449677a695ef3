/*
 * Checks how ShareService hands files to the host set on it, and what the caller sees when the
 * host is missing, fails or is replaced. Each test takes the service from its own scope, sets a
 * FakeShareHost where it needs one and awaits the share. The fake records requests in shared,
 * fails when failure is set, and keeps a share waiting while hold is true.
 */
#include "core/utils/share_service.h"

#include "fake_share_host.h"
#include "test_scope.h"

#include "core/app_scope.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ShareServiceTest : ::testing::Test
{
    ShareService &service() { return scope.appScope().service<ShareService>(); }
    TestScope scope;
};

TEST_F(ShareServiceTest, withoutAHostNothingIsHandedOverAndTheCallerLearnsWhy)
{
    EXPECT_THROW(service().requireHost(), NoShareHost);
    try {
        // The refusal must also come out of the awaited task, not just out of requireHost.
        await(service().share(u"/tmp/statement.pdf"_qs, u"application/pdf"_qs, u"Statement"_qs));
        FAIL() << "a share without a host went through";
    } catch (const NoShareHost &e) {
        EXPECT_STREQ(e.what(), "No way to share files is available");
    }
}

TEST_F(ShareServiceTest, theHostGetsTheFileItsTypeAndSubjectAndItsFailureReachesTheCaller)
{
    auto host = std::make_shared<FakeShareHost>();
    service().setHost(host);

    await(service().share(u"/tmp/contacts.csv"_qs, u"text/csv"_qs, u"Contacts Export"_qs));
    ASSERT_EQ(host->shared.size(), 1u);
    EXPECT_EQ(host->shared[0].path, u"/tmp/contacts.csv"_qs);
    EXPECT_EQ(host->shared[0].mimeType, u"text/csv"_qs);
    EXPECT_EQ(host->shared[0].subject, u"Contacts Export"_qs);

    host->failure = u"The disk is full."_qs;
    EXPECT_THROW(await(service().share(u"/tmp/contacts.csv"_qs, u"text/csv"_qs, u"Contacts Export"_qs)),
                 std::runtime_error);
}

TEST_F(ShareServiceTest, severalFilesReachTheHostInOneShareWithTheirSubjectAndText)
{
    auto host = std::make_shared<FakeShareHost>();
    service().setHost(host);
    ShareRequest request{{{u"/tmp/a.jsonl"_qs, u"application/x-ndjson"_qs}, {u"/tmp/b.json"_qs, u"application/json"_qs}},
                         u"Export"_qs,
                         u"Two files."_qs};
    // The request is moved away here, so the checks below compare with literals.
    await(service().share(std::move(request)));
    ASSERT_EQ(host->shared.size(), 1u);
    ASSERT_EQ(host->shared[0].files.size(), 2u);
    EXPECT_EQ(host->shared[0].files[1].path, u"/tmp/b.json"_qs);
    EXPECT_EQ(host->shared[0].files[1].mimeType, u"application/json"_qs);
    EXPECT_EQ(host->shared[0].subject, u"Export"_qs);
    EXPECT_EQ(host->shared[0].text, u"Two files."_qs);
}

TEST_F(ShareServiceTest, aHostReplacedWhileItSharesLivesUntilItsShareIsDone)
{
    auto first = std::make_shared<FakeShareHost>();
    first->hold = true;
    const std::weak_ptr<FakeShareHost> watched = first;
    service().setHost(first);
    QCoro::Task<void> sharing = service().share(u"/tmp/a.pdf"_qs, u"application/pdf"_qs, u"a"_qs);
    // The share has started before anything awaits it, so the host is in use when it is replaced.
    ASSERT_EQ(first->waiting, 1);
    // With the test's own pointer gone, the service and the running share are left as owners, and
    // the next setHost takes away the service's part.
    first.reset();

    service().setHost(std::make_shared<FakeShareHost>());
    ASSERT_FALSE(watched.expired()) << "the share in progress holds its host";
    // The temporary pointer from lock dies with this statement, so it does not keep the host alive
    // for the last check.
    watched.lock()->hold = false;
    await(std::move(sharing));
    EXPECT_TRUE(watched.expired()) << "and lets it go once done";
}

} // namespace
