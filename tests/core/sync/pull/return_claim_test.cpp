#include "core/sync/pull/purchase_pulls.h"
#include "core/sync/pull/sales_return_pull.h"
#include "pull_fixture.h"

#include <gtest/gtest.h>

// Returns are numbered on each device from its own table, so two tills that were offline at the
// same time hand out the same number. A return the server got from another device must not take
// over this device's unsent return of that number: the keys tell the two creations apart.

namespace {

using json = nlohmann::ordered_json;

struct Kind
{
    const char *name;
    const char *table;
    const char *list;
    const char *listKey;
};

class ReturnClaimTest : public ::testing::Test, public PullFixture
{
protected:
    void pull(const Kind &kind)
    {
        PullContext ctx = context();
        if (kind.table == std::string_view("sales_returns"))
            await(SalesReturnPull::run(ctx, clock()));
        else
            await(PurchasePulls::purchaseReturns(ctx, clock()));
    }
};

} // namespace

TEST_F(ReturnClaimTest, aReturnOfTheSameNumberIsClaimedOnlyWhenTheKeysDoNotDisagree)
{
    const Kind kinds[] = {{"sales", "sales_returns", "/sales-return/list", "sales_returns"},
                          {"purchase", "purchase_returns", "/purchase-return/list", "purchase_returns"}};
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString table = QString::fromLatin1(kind.table);
        exec(u"INSERT INTO "_qs + table +
             u" (id, return_number, return_date, status, total_amount, idempotency_key) VALUES "
             "('unsent', 'R-5', 0, 'draft', 10, 'k-mine'), "
             "('keyNotStored', 'R-6', 0, 'draft', 20, NULL), "
             "('recordWithoutKey', 'R-7', 0, 'draft', 30, 'k-seven')"_qs);
        reply(QString::fromLatin1(kind.list), {{kind.listKey,
                                                {// Another till's return 5, under its own key.
                                                 {{"id", 50},
                                                  {"return_number", "R-5"},
                                                  {"status", "approved"},
                                                  {"total_amount", 99},
                                                  {"idempotency_key", "k-other"}},
                                                 // This device could not store its key: the number still finds it.
                                                 {{"id", 60}, {"return_number", "R-6"}, {"idempotency_key", "k-six"}},
                                                 // A server that does not give keys back: the number finds it.
                                                 {{"id", 70}, {"return_number", "R-7"}}}}});
        pull(kind);
        EXPECT_EQ(
            column(u"SELECT id || '=' || IFNULL(server_id, '-') || '|' || status || '|' || total_amount FROM "_qs +
                   table + u" WHERE id IN ('unsent', 'keyNotStored', 'recordWithoutKey') ORDER BY id"_qs),
            (QStringList{u"keyNotStored=60|draft|20.0"_qs, u"recordWithoutKey=70|draft|30.0"_qs,
                         u"unsent=-|draft|10.0"_qs}))
            << "this device's return 5 keeps its own state and waits for its own create";
        EXPECT_EQ(one(u"SELECT status || '|' || total_amount FROM "_qs + table + u" WHERE server_id = '50'"_qs),
                  u"approved|99.0"_qs)
            << "the other till's return is a row of its own";
        EXPECT_EQ(one(u"SELECT COUNT(*) FROM "_qs + table), u"4"_qs);
    }
}
