#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/sync/sync_engine.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The order in which the slot's services went.
std::vector<std::string> gone;

// A service kept for the scope; counts how often it was made.
struct Counter
{
    explicit Counter(AppScope &) { ++made; }
    ~Counter() { gone.push_back("counter"); }
    static inline int made = 0;
    int value = 0;
};

// Asks the slot for another service while it is made and still uses it when it goes.
struct CounterReader
{
    explicit CounterReader(AppScope &scope) : counter(scope.service<Counter>()) {}
    ~CounterReader() { gone.push_back("reader saw " + std::to_string(counter.value)); }
    Counter &counter;
};

// What one sign-in's service holds: the tenant it was made under.
struct TenantNote
{
    static constexpr bool dependsOnSignIn = true;
    explicit TenantNote(AppScope &scope) : tenant(scope.authNotifier().state().tenantDomain.value_or(QString())) {}
    QString tenant;
};

class AppScopeServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Counter::made = 0;
        gone.clear();
        // The made-up shops below are never reached: a sign-in must not start a cycle.
        scope.appScope().syncEngine().pause();
    }
    void signIn(const char *tenant)
    {
        await(scope.appScope().authNotifier().setAuth(QString::fromLatin1(tenant), QStringLiteral("token")));
    }

    TestScope scope;
};
} // namespace

TEST_F(AppScopeServices, aServiceIsMadeOnFirstUseAndKeptAcrossSignIns)
{
    AppScope &app = scope.appScope();
    EXPECT_EQ(Counter::made, 0) << "nothing is made before it is asked for";
    Counter &first = app.service<Counter>();
    first.value = 7;
    signIn("shop-a.example");
    await(app.authNotifier().logout());
    Counter &again = app.service<Counter>();
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.value, 7);
    EXPECT_EQ(Counter::made, 1);
}

TEST(AppScopeServicesEnd, aServiceGoesBeforeTheServicesItWasMadeFrom)
{
    Counter::made = 0;
    gone.clear();
    {
        TestScope own;
        own.appScope().service<CounterReader>().counter.value = 3;
        EXPECT_EQ(&own.appScope().service<CounterReader>().counter, &own.appScope().service<Counter>());
        EXPECT_EQ(Counter::made, 1);
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"reader saw 3", "counter"}));
}

TEST_F(AppScopeServices, aSignInServiceIsMadeAgainAfterASignOutOrASignInToAnotherTenant)
{
    AppScope &app = scope.appScope();
    signIn("shop-a.example");
    std::shared_ptr<TenantNote> held = app.service<TenantNote>();
    EXPECT_EQ(held->tenant, u"shop-a.example"_qs);
    EXPECT_EQ(app.service<TenantNote>(), held) << "kept while the sign-in stays";
    await(app.authNotifier().updateToken(QStringLiteral("renewed")));
    EXPECT_EQ(app.service<TenantNote>(), held) << "a renewed token is the same sign-in";
    signIn("shop-a.example");
    EXPECT_EQ(app.service<TenantNote>(), held) << "signed in again to the same tenant";

    signIn("shop-b.example");
    std::shared_ptr<TenantNote> next = app.service<TenantNote>();
    EXPECT_NE(next, held);
    EXPECT_EQ(next->tenant, u"shop-b.example"_qs);
    EXPECT_EQ(held->tenant, u"shop-a.example"_qs) << "whoever still holds the old one keeps it whole";

    // Once its holder lets go, the old one is gone: the slot kept nothing of it.
    std::weak_ptr<TenantNote> old = held;
    held.reset();
    EXPECT_TRUE(old.expired());

    await(app.authNotifier().logout());
    EXPECT_EQ(app.service<TenantNote>()->tenant, QString());
}
