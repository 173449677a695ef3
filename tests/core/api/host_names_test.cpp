/*
 * Checks which hosts are taken as tenant hosts and what URLs are built from hosts and ids. A host
 * is judged by its form and, when it carries a port, by whether it is loopback or lies under a
 * base domain with that port. The same notion of loopback decides between http and https in the
 * base URLs. The last test covers the ids joined into paths.
 */
#include "core/api/endpoints.h"
#include "core/api/host_names.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(HostNames, tenantHostsAreCheckedAsHostNames)
{
    struct Case
    {
        const char *host;
        bool valid;
    };
    // Without a base domain a port passes on loopback hosts alone, and it must be a real one: 8080
    // is taken, 99999 and an empty port are not. The cases ending in a newline matter because "$"
    // in a regular expression can also match just before a final newline.
    const Case cases[] = {
        {"shop1.veltano.app", true},      {"pos.example.org", true},
        {"my-store.veltano.app", true},   {"demo.localhost:8080", true},
        {"127.0.0.1:5000", true},         {"localhost:5000", true},
        {"shop.example.test:8443", false}, {"https://shop.example.test", false},
        {"shop.example.test/api", false},  {"user@shop.example.test", false},
        {"shop..example.test", false},     {"-shop.example.test", false},
        {"shop-.example.test", false},     {"shop example.test", false},
        {"shop.example.test?x=1", false},  {"", false},
        {"demo.localhost:99999", false},  {"demo.localhost:", false},
        {"shop\n.example.test", false},    {"shop.example.test\n", false},
        {"localhost:5000\n", false},      {"demo.localhost:80\n", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HostNames::isValidTenantHost(QString::fromLatin1(c.host)), c.valid) << c.host;
}

TEST(HostNames, aPortIsAcceptedOnTheBaseDomainThatCarriesIt)
{
    struct Case
    {
        const char *host;
        const char *baseDomain;
        bool valid;
    };
    // The port must equal that of the base domain, and the name must end at a label border:
    // "shop.nottest.example" ends with the text "test.example" but is not under it. Letter case is
    // ignored, and a host without a port still passes.
    const Case cases[] = {
        {"shop.test.example:8443", "test.example:8443", true},
        {"Shop.Test.Example:8443", "test.example:8443", true},
        {"test.example:8443", "test.example:8443", true},
        {"shop.test.example:9000", "test.example:8443", false},
        {"shop.other.example:8443", "test.example:8443", false},
        {"shop.nottest.example:8443", "test.example:8443", false},
        {"shop.test.example:8443", "test.example", false},
        {"shop.test.example", "test.example:8443", true},
        {"shop.test.example:8443\n", "test.example:8443", false},
        {"a b.test.example:8443", "test.example:8443", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HostNames::isValidTenantHost(QString::fromLatin1(c.host), QString::fromLatin1(c.baseDomain)), c.valid)
            << c.host << " under " << c.baseDomain;
}

TEST(HostNames, onlyLoopbackHostsGoOverPlainHttp)
{
    EXPECT_EQ(Endpoints::tenantBase(u"shop.example.test"_qs), u"https://shop.example.test/api/v1"_qs);
    EXPECT_EQ(Endpoints::tenantBase(u"demo.localhost:4000"_qs), u"http://demo.localhost:4000/api/v1"_qs);
    EXPECT_EQ(Endpoints::tenantBase(u"127.0.0.1:4000"_qs), u"http://127.0.0.1:4000/api/v1"_qs);
    EXPECT_EQ(Endpoints::centralBase(u"veltano.app"_qs), u"https://veltano.app/api/central"_qs);
    EXPECT_EQ(Endpoints::centralBase(u"localhost:4000"_qs), u"http://localhost:4000/api/central"_qs);
    // Starting with "localhost" is not enough; the name has to end there.
    EXPECT_FALSE(HostNames::isLoopback(u"localhost.example.test"_qs));
    EXPECT_FALSE(HostNames::isLoopback(u"128.0.0.1"_qs));
    EXPECT_TRUE(HostNames::isLoopback(u"127.8.9.10"_qs));
    EXPECT_TRUE(HostNames::isLoopback(u"[::1]:80"_qs));
}

TEST(Endpoints, pathsTakePlainIdsOnly)
{
    EXPECT_EQ(Endpoints::accountStatement(u"42"_qs), u"/accounts/42/statement"_qs);
    EXPECT_EQ(Endpoints::contactStatement(u"7b1c-aa"_qs), u"/contacts/7b1c-aa/statement"_qs);
    EXPECT_EQ(Endpoints::purchaseReturnApprove(u"9"_qs), u"/purchase-returns/9/approve"_qs);
    EXPECT_EQ(Endpoints::purchaseReturnReverse(u"9"_qs), u"/purchase-returns/9/reverse"_qs);
    EXPECT_EQ(Endpoints::salesReturnApprove(u"%LOCAL_3f2a-11%"_qs), u"/sales-returns/%LOCAL_3f2a-11%/approve"_qs);
    EXPECT_EQ(Endpoints::salesReturnReverse(u"12"_qs), u"/sales-returns/12/reverse"_qs);
    // Joined as it stands, the first id would give "/accounts/1/../../users/statement", which
    // resolves to "/users/statement". "?" and "#" would cut the path short, and "%2F" is an
    // encoded slash.
    for (const char *bad : {"1/../../users", "5?delete=1", "", "a b", "%LOCAL_x/y%", "%2F", "7#frag"})
        EXPECT_THROW(Endpoints::accountStatement(QString::fromLatin1(bad)), std::invalid_argument) << bad;
}
