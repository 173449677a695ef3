/*
 * Checks how subscription types, customer subscriptions and subscription invoices get from
 * scripted replies into their tables. The fixture's id maps last for the whole test, and
 * clearForFullPull() empties them where a test wants links to be found in the tables instead. A
 * link that cannot be resolved is stored as empty text and does not hold the row back; a later
 * pull can fill it. The last test feeds in refused, broken and unreadable replies, which must
 * neither throw nor leave rows behind.
 */
#include "core/auth/log_capture.h"
#include "core/db/date_time.h"
#include "core/sync/pull/people_pulls.h"
#include "core/sync/pull/pull_readers.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

const QString kTypes = u"/subscriptions/types"_qs;
const QString kSubscriptions = u"/subscriptions"_qs;
const QString kSubscriptionInvoices = u"/subscriptions/invoices"_qs;

class SubscriptionPullTest : public ::testing::Test, public PullFixture
{
protected:
    void SetUp() override
    {
        // The context can only be made once the fixture's base is ready, hence the optional. Every
        // pull of a test then shares this one context. The contact added below is the only one
        // that subscriptions can link to at the start.
        ctx.emplace(context());
        await(db().transaction([](SqlConnection &c) {
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"c7"_qs}, {u"server_id"_qs, u"7"_qs}});
        }));
    }
    EntityPull::Outcome types() { return await(PeoplePulls::subscriptionTypes(*ctx)); }
    EntityPull::Outcome subscriptions() { return await(PeoplePulls::customerSubscriptions(*ctx)); }
    EntityPull::Outcome invoices() { return await(PeoplePulls::subscriptionInvoices(*ctx)); }
    std::optional<PullContext> ctx;
};

// Expected dates go through PullReaders, so a comparison with at() shows which date reached which
// column and does not test the reader itself. The text must be a date the reader accepts, because
// the result is dereferenced without a check.
qint64 at(const char *text)
{
    return PullReaders::parseDate(QString::fromLatin1(text))->toUnixSeconds();
}

} // namespace

TEST_F(SubscriptionPullTest, aTypeRecordFillsItsColumnsAndNumbersSentAsTextAreRead)
{
    struct Case
    {
        json record;
        QString row; // name|name_ar|description|amount|cycle|days|schema|account|active|sort
    };
    // Record 1 sends its name per language and some numbers as text. Record 2 has a plain name,
    // which leaves name_ar empty but not NULL, and shows that the text "1" does not make a type
    // active. Record 3 shows that the number 1 does, and that an unreadable amount becomes 0.0
    // while unreadable cycle days become NULL. Objects and arrays in custom_fields_schema are
    // stored as compact JSON text.
    const std::vector<Case> cases{
        {{{"id", 1},
          {"name", {{"en", "Gym"}, {"ar", "نادي"}}},
          {"description", "Monthly gym"},
          {"default_amount", "12.5"},
          {"default_billing_cycle", "yearly"},
          {"default_cycle_days", 365},
          {"custom_fields_schema", {{"plate", "text"}}},
          {"revenue_account_id", 55},
          {"is_active", true},
          {"sort_order", "3"}},
         uR"(Gym|نادي|Monthly gym|12.5|yearly|365|{"plate":"text"}|55|1|3)"_qs},
        {{{"id", 2}, {"name", "Plain"}, {"is_active", "1"}, {"custom_fields_schema", json::array({"a"})}},
         uR"(Plain||NULL|0.0|monthly|NULL|["a"]|NULL|0|0)"_qs},
        {{{"id", 3}, {"is_active", 1}, {"default_amount", "lots"}, {"default_cycle_days", "thirty"}},
         u"||NULL|0.0|monthly|NULL|NULL|NULL|1|0"_qs},
    };
    // Two entries that cannot be stored, a bare string and an object without an id, come before
    // the good ones, so the pull has to step over them to reach the rest.
    json list = json::array({"not a record", {{"name", "no id"}}});
    for (const Case &c : cases)
        list.push_back(c.record);
    reply(kTypes, {{"types", list}});
    LogCapture log;
    const EntityPull::Outcome outcome = types();
    EXPECT_EQ(outcome.written, 3) << "the unreadable records are skipped, the rest written";
    // The ids in the cases must run 1, 2, 3 in order, since row i is looked up by server id i + 1.
    // The query adds the synced column at the end, which is why "|1" is appended to each expected
    // row.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(one(u"SELECT name || '|' || coalesce(name_ar, 'NULL') || '|' || coalesce(description, 'NULL') || "
                      "'|' || default_amount || '|' || default_billing_cycle || '|' || coalesce(default_cycle_days, "
                      "'NULL') || '|' || coalesce(custom_fields_schema, 'NULL') || '|' || coalesce(revenue_account_id, "
                      "'NULL') || '|' || is_active || '|' || sort_order || '|' || synced FROM subscription_types "
                      "WHERE server_id = ?"_qs,
                      {QString::number(i + 1)}),
                  cases[i].row + u"|1"_qs)
            << i;
    EXPECT_TRUE(log.contains(u"DataSync: synced 3 subscription types"_qs));
    EXPECT_EQ(requests(kTypes).front().query, QString()) << "the whole list, asked without parameters";
    // The pull must also leave the new local id in the maps, under the server id as text, so that
    // it can be found there without a query.
    EXPECT_EQ(maps.subscriptionTypes.value(u"1"_qs),
              one(u"SELECT id FROM subscription_types WHERE server_id = '1'"_qs));
}

TEST_F(SubscriptionPullTest, aRecordPulledAgainUpdatesItsRow)
{
    reply(kTypes, {{"data", json::array({{{"id", 7}, {"name", "Old"}}})}});
    types();
    // Setting updated_at to 0 makes the later check meaningful: a value above 0 can then only come
    // from the second pull.
    exec(u"UPDATE subscription_types SET updated_at = 0"_qs);
    // The id comes as the number 7 first and as the text "7" now. Both must mean the same record,
    // so a single row is expected. The list also sits under "data" here, where the test above uses
    // "types".
    reply(kTypes, {{"data", json::array({{{"id", "7"}, {"name", "New"}, {"default_cycle_days", 14}}})}});
    types();
    EXPECT_EQ(column(u"SELECT name || '|' || default_cycle_days || '|' || (updated_at > 0) FROM subscription_types"_qs),
              QStringList{u"New|14|1"_qs});
}

TEST_F(SubscriptionPullTest, aSubscriptionLinksItsTypeAndContactOrHoldsTheEmptyText)
{
    // The type is written straight into the table and not pulled, so nothing has put it in the
    // maps and the link has to be found through the table.
    exec(u"INSERT INTO subscription_types (id, server_id, name) VALUES ('t1', '1', 'Gym')"_qs);
    // Subscription 10 fills every column, with its amounts partly as text. Subscription 11 refers
    // to type 404 and contact 8, which do not exist here, and has an unreadable start date. Its
    // custom_fields is already text and is stored as sent, without another layer of JSON quoting.
    reply(kSubscriptions, {{"subscriptions", json::array({{{"id", 10},
                                                           {"subscription_number", "SUB-10"},
                                                           {"subscription_type_id", 1},
                                                           {"contact_id", "7"},
                                                           {"amount", "99.5"},
                                                           {"billing_cycle", "weekly"},
                                                           {"cycle_days", 7},
                                                           {"start_date", "2026-01-01"},
                                                           {"end_date", "2026-12-31T00:00:00Z"},
                                                           {"next_billing_date", "2026-01-08"},
                                                           {"status", "paused"},
                                                           {"auto_renew", 1},
                                                           {"custom_fields", {{"plate", "ABC"}}},
                                                           {"total_billed", 10},
                                                           {"total_paid", "5"},
                                                           {"notes", "VIP"}},
                                                          {{"id", 11},
                                                           {"subscription_type_id", 404},
                                                           {"contact_id", 8},
                                                           {"custom_fields", "as sent"},
                                                           {"start_date", "someday"}}})}});
    const qint64 before = DateTime::now().toUnixSeconds();
    subscriptions();
    EXPECT_EQ(one(u"SELECT subscription_number || '|' || subscription_type_id || '|' || contact_id || '|' || amount "
                  "|| '|' || billing_cycle || '|' || cycle_days || '|' || start_date || '|' || end_date || '|' || "
                  "next_billing_date || '|' || status || '|' || auto_renew || '|' || custom_fields || '|' || "
                  "total_billed || '|' || total_paid || '|' || notes FROM customer_subscriptions WHERE server_id = "
                  "'10'"_qs),
              QStringList({u"SUB-10"_qs, u"t1"_qs, u"c7"_qs, u"99.5"_qs, u"weekly"_qs, u"7"_qs,
                           QString::number(at("2026-01-01")), QString::number(at("2026-12-31T00:00:00Z")),
                           QString::number(at("2026-01-08")), u"paused"_qs, u"1"_qs, uR"({"plate":"ABC"})"_qs,
                           u"10.0"_qs, u"5.0"_qs, u"VIP"_qs})
                  .join(u'|'));
    // The brackets make an empty link visible as []. If a link were NULL, the whole text would be
    // NULL and the check would fail, so this also tells empty text from NULL. The start and next
    // billing dates fall back to the time of the pull, while a missing end date stays NULL.
    EXPECT_EQ(one(u"SELECT '[' || subscription_type_id || '][' || contact_id || ']|' || (start_date >= ?) || '|' || "
                  "(next_billing_date >= ?) || '|' || coalesce(end_date, 'NULL') || '|' || status || '|' || "
                  "auto_renew || '|' || custom_fields || '|' || amount FROM customer_subscriptions WHERE server_id = "
                  "'11'"_qs,
                  {before, before}),
              u"[][]|1|1|NULL|active|0|as sent|0.0"_qs);

    // The contact arrives; the next pull fills the link.
    exec(u"INSERT INTO contacts (id, server_id, name) VALUES ('c8', '8', 'Late')"_qs);
    // Contact 8 was unknown during the first pull. With the maps emptied, its link has to come
    // from the contacts row just added.
    maps.clearForFullPull();
    reply(kSubscriptions, {{"subscriptions", json::array({{{"id", 11}, {"contact_id", 8}}})}});
    subscriptions();
    EXPECT_EQ(one(u"SELECT contact_id FROM customer_subscriptions WHERE server_id = '11'"_qs), u"c8"_qs);
    EXPECT_EQ(one(u"SELECT count(*) FROM customer_subscriptions"_qs), u"2"_qs);
}

TEST_F(SubscriptionPullTest, anInvoiceFindsItsSubscriptionInTheTableAfterTheMapsWereEmptied)
{
    // The subscription has empty links itself, the state an unresolved pull leaves behind. An
    // invoice only needs its server id, 10, to be matched to s1.
    exec(u"INSERT INTO customer_subscriptions (id, server_id, subscription_number, subscription_type_id, contact_id, "
         "amount, start_date, next_billing_date) VALUES ('s1', '10', 'SUB-10', '', '', 1, 0, 0)"_qs);
    maps.clearForFullPull();
    // Invoice 1 sends one voucher id as a number and one as text; this test adds no vouchers, and
    // both are expected as the server's own ids. Invoice 2 has nothing but an unknown
    // subscription, so it shows the fallbacks: an empty link, both dates at the time of the pull,
    // status pending, and NULL for the voucher and the payment time.
    reply(kSubscriptionInvoices, {{"invoices", json::array({{{"id", 1},
                                                 {"invoice_number", "INV-1"},
                                                 {"subscription_id", 10},
                                                 {"billing_date", "2026-02-01"},
                                                 {"due_date", "2026-02-15"},
                                                 {"amount", 99.5},
                                                 {"status", "paid"},
                                                 {"voucher_id", 301},
                                                 {"payment_voucher_id", "302"},
                                                 {"paid_at", "2026-02-10T12:00:00Z"}},
                                                {{"id", 2}, {"subscription_id", 404}}})}});
    const qint64 before = DateTime::now().toUnixSeconds();
    invoices();
    EXPECT_EQ(one(u"SELECT invoice_number || '|' || subscription_id || '|' || billing_date || '|' || due_date || '|' "
                  "|| amount || '|' || status || '|' || voucher_id || '|' || payment_voucher_id || '|' || paid_at || "
                  "'|' || synced FROM subscription_invoices WHERE server_id = '1'"_qs),
              QStringList({u"INV-1"_qs, u"s1"_qs, QString::number(at("2026-02-01")), QString::number(at("2026-02-15")),
                           u"99.5"_qs, u"paid"_qs, u"301"_qs, u"302"_qs, QString::number(at("2026-02-10T12:00:00Z")),
                           u"1"_qs})
                  .join(u'|'));
    EXPECT_EQ(one(u"SELECT '[' || subscription_id || ']|' || (billing_date >= ?) || '|' || (due_date >= ?) || '|' || "
                  "status || '|' || coalesce(voucher_id, 'NULL') || '|' || coalesce(paid_at, 'NULL') FROM "
                  "subscription_invoices WHERE server_id = '2'"_qs,
                  {before, before}),
              u"[]|1|1|pending|NULL|NULL"_qs);
}

TEST_F(SubscriptionPullTest, everyFailureIsLoggedAndThePullCompletes)
{
    struct Case
    {
        const char *name;
        std::function<void()> script;
        QString line; // empty: none of the three lines
    };
    // 404 and 403 are reported as "not available" with their status, whereas a 500 counts as a
    // failed sync. An HTML page, even with blanks in front, and a null list produce neither
    // message.
    const std::vector<Case> cases{
        {"refused",
         [this] {
             reply(kTypes, {{"message", "no"}}, 404);
         },
         u"DataSync: subscription_types not available (404)"_qs},
        {"forbidden",
         [this] {
             reply(kTypes, {{"message", "no"}}, 403);
         },
         u"DataSync: subscription_types not available (403)"_qs},
        {"server error",
         [this] {
             reply(kTypes, {{"message", "down"}}, 500);
         },
         u"DataSync: subscription_types sync failed: "_qs},
        {"web page", [this] { replyRaw(kTypes, "  <html>maintenance</html>"); }, {}},
        {"no list",
         [this] {
             reply(kTypes, {{"data", nullptr}});
         },
         {}},
    };
    for (const Case &c : cases) {
        c.script();
        // A new capture for each case keeps the lines of an earlier case from satisfying the check
        // of a later one.
        LogCapture log;
        EXPECT_NO_THROW(types()) << c.name;
        const QStringList lines = log.lines();
        if (c.line.isEmpty()) {
            EXPECT_TRUE(lines.filter(u"subscription_types not available"_qs).isEmpty()) << c.name;
            EXPECT_TRUE(lines.filter(u"sync failed"_qs).isEmpty()) << c.name;
        } else {
            // filter() looks for a part of the line, so the expected text may stop at "sync
            // failed: " and leave out the error details that follow.
            EXPECT_FALSE(lines.filter(c.line).isEmpty()) << c.name;
        }
    }
    // Counted once after the loop, this covers all five replies together.
    EXPECT_EQ(one(u"SELECT count(*) FROM subscription_types"_qs), u"0"_qs);
}
