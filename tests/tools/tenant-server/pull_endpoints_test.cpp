/*
 * Checks the pull side of the tenant server from two ends. The fixture's tests send requests
 * through the application's HTTP client to a loopback server, having first put records, roles or
 * deletions in place with known times, and compare the pages, totals and cursors that come back.
 * The DemoShop tests use no server: they seed a tenant in memory and read its push store directly.
 * Both ends lean on the same rule, that a client which keeps asking from the newest time it has
 * seen must miss no record.
 */
#include "change_log.h"
#include "core/api/http_client.h"
#include "demo_shop.h"
#include "loopback_server.h"
#include "pull_routes.h"
#include "push_store.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <nlohmann/json.hpp>

// The tenant server's side of the pull: the lists read what devices pushed, page by page and
// since a time, and the unified request names what changed and what was deleted.

namespace {

using json = nlohmann::ordered_json;

// A new fixture, and with it a new server and store, is made for each test. Ids therefore start
// from 1 again, and the tests rely on that when they write ids such as 1, 6 or 7 as plain numbers.
class PullEndpointsTest : public ::testing::Test
{
protected:
    PullEndpointsTest() { loopback.signInDemo(scope); }

    Answer call(const QByteArray &method, const QString &path, const json &body = nullptr, const QByteArray &key = {})
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!key.isEmpty())
            headers.append({"Idempotency-Key", key});
        return answerOf(scope.appScope().tenantHttpClient(), jsonRequest(method, path, body, headers));
    }
    Answer get(const QString &path) { return call("GET", path); }
    PushStore &store() { return loopback.server().pushStore(); }
    // The signed-in tenant's own log, so a test can record changes with times of its choosing and
    // read the times the server gave.
    ChangeLog &log() { return loopback.demoTenant().changes; }
    // The server ids of a list, in order.
    static std::vector<qint64> ids(const json &list)
    {
        // at() throws when a record has no id, so a malformed list fails the test instead of
        // giving a shorter result.
        std::vector<qint64> found;
        for (const json &r : list)
            found.push_back(r.at("id").get<qint64>());
        return found;
    }

    TestScope scope;
    // Built from scope, so it must stay declared after it: members are made in this order and
    // destroyed in reverse.
    LoopbackServer loopback{scope};
};

// Every node of a tree, parents before their children, each with the id of the node it sits under.
void flatten(const json &nodes, const json &parent, std::vector<std::pair<qint64, json>> &out)
{
    for (const json &n : nodes) {
        // Added before the recursion, which is what puts a parent ahead of its children. The
        // at("children") below also demands that a leaf carries a children array, even an empty
        // one.
        out.emplace_back(n.at("id").get<qint64>(), parent);
        flatten(n.at("children"), n.at("id"), out);
    }
}

} // namespace

TEST_F(PullEndpointsTest, aPushedProductComesBackWithItsServerIdTimeAndIdempotencyKey)
{
    const Answer created =
        call("POST", u"/product/store"_qs, {{"name", "Tea"}, {"product_code", "P-1"}}, "create-product-1");
    ASSERT_EQ(created.status, 201);
    // Sends one field and no key: the name and the idempotency key of the creation must both
    // survive it.
    const Answer updated = call("POST", u"/product/update"_qs, {{"id", 1}, {"selling_price", 4.5}});
    ASSERT_EQ(updated.status, 200);

    // offset is a page number that starts at 1, not a count of records to skip.
    const Answer listed = get(u"/product/list?limit=200&offset=1"_qs);
    EXPECT_EQ(listed.status, 200);
    ASSERT_EQ(listed.body["products"].size(), 1u);
    const json &product = listed.body["products"][0];
    EXPECT_EQ(product["id"], created.body["id"]);
    EXPECT_EQ(product["name"], "Tea");
    EXPECT_EQ(product["selling_price"], 4.5);
    EXPECT_EQ(product["idempotency_key"], "create-product-1");
    // The time of the last change made to it, as the change log tells it.
    EXPECT_EQ(product["updated_at"], ChangeLog::timeText(log().changes().back().at).toStdString());
    EXPECT_EQ(listed.body["total"], 1);
}

TEST_F(PullEndpointsTest, listsPageByPageNumberAndSinceATime)
{
    const auto at = [](const char *time) { return json(time); };
    // Gives ids 1 and 2 the first of March and ids 3, 4 and 5 the second; the untimed record below
    // becomes id 6. The expected lists in the cases are built on this.
    for (int i = 1; i <= 5; ++i)
        store().insert(u"product"_qs,
                       {{"name", QStringLiteral("p%1").arg(i).toStdString()},
                        {"updated_at", at(i <= 2 ? "2026-03-01T10:00:00.000Z" : "2026-03-02T10:00:00.000Z")}});
    // Records a test put in place without a time are older than any cursor.
    store().insert(u"product"_qs, {{"name", "untimed"}});
    // ids is the page itself, while total counts the matching records over all pages. Neither is
    // looked at when the status is not 200.
    struct Case
    {
        QString query;
        int status;
        std::vector<qint64> ids;
        qint64 total;
    };
    // Page n starts after (n - 1) * limit records: limit=2 with offset=3 skips four and gives 5
    // and 6. A page past the end is empty but keeps its total of 6. With a time the count is of
    // the records left, so from the second of March total is 3 and page two holds just id 5. The
    // time 13:00+03:00 is 10:00 UTC.
    const Case cases[] = {
        {u"limit=2&offset=1"_qs, 200, {1, 2}, 6},
        {u"limit=2&offset=3"_qs, 200, {5, 6}, 6},
        {u"limit=2&offset=4"_qs, 200, {}, 6},
        {u""_qs, 200, {1, 2, 3, 4, 5, 6}, 6},
        // At the cursor's own millisecond too, and an instant is the same in any offset.
        {u"limit=2&offset=1&updated_since=2026-03-02T10:00:00.000Z"_qs, 200, {3, 4}, 3},
        {u"limit=2&offset=2&updated_since=2026-03-02T13:00:00%2B03:00"_qs, 200, {5}, 3},
        // A device time in microseconds is read to its millisecond: the records of that
        // millisecond come again rather than never.
        {u"updated_since=2026-03-02T10:00:00.000999Z"_qs, 200, {3, 4, 5}, 3},
        {u"updated_since=2026-03-02T10:00:00.001Z"_qs, 200, {}, 0},
        {u"updated_since=2026-03-01T09:59:59.999999Z"_qs, 200, {1, 2, 3, 4, 5}, 5},
        // A "+" left unencoded reads as a blank, as a form decodes it.
        {u"updated_since=2026-03-02T13:00:00+03:00"_qs, 422, {}, 0},
        {u"limit=abc"_qs, 422, {}, 0},
        {u"limit=0"_qs, 422, {}, 0},
        {u"offset=0"_qs, 422, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const Answer a = get(u"/product/list?"_qs + c.query);
        EXPECT_EQ(a.status, c.status);
        // A refused request has no list to compare.
        if (c.status != 200)
            continue;
        EXPECT_EQ(ids(a.body["products"]), c.ids);
        EXPECT_EQ(a.body["total"], c.total);
    }
    EXPECT_EQ(call("POST", u"/product/list"_qs).status, 405);
}

TEST_F(PullEndpointsTest, contactsAndAccountsHaveTheirCollectionRoutes)
{
    // The device's own id, "local-1", is not taken as the server id; the answer carries a number
    // instead.
    const Answer made = call("POST", u"/contacts"_qs, {{"id", "local-1"}, {"name", "Amal"}, {"phone", "0500"}}, "c-1");
    ASSERT_EQ(made.status, 201);
    const qint64 id = made.body["id"].get<qint64>();
    // The same records as the older routes keep.
    EXPECT_EQ(call("POST", u"/contact/store"_qs, {{"name", "Badr"}}).body["id"], id + 1);
    // The id in the path picks the record. The "local-1" in the body must not replace the server
    // id, which the listing below confirms.
    EXPECT_EQ(call("PUT", u"/contacts/"_qs + QString::number(id), {{"id", "local-1"}, {"name", "Amal S"}}).status, 200);
    // A PUT to an unknown id is refused and does not create the contact; the listing still has
    // two.
    EXPECT_EQ(call("PUT", u"/contacts/99"_qs, {{"name", "x"}}).status, 404);

    const Answer listed = get(u"/contacts?limit=500&offset=1"_qs);
    ASSERT_EQ(listed.body["contacts"].size(), 2u);
    EXPECT_EQ(listed.body["contacts"][0]["name"], "Amal S");
    EXPECT_EQ(listed.body["contacts"][0]["id"], id);
    // The key given at creation stays on the record after a PUT sent without one.
    EXPECT_EQ(listed.body["contacts"][0]["idempotency_key"], "c-1");
    EXPECT_EQ(listed.body["contacts"][0]["version"], 1);

    // A deletion has two effects: the contact leaves the list, and its id appears among the
    // deletions so that devices can drop their copy.
    EXPECT_EQ(call("DELETE", u"/contacts/"_qs + QString::number(id)).status, 200);
    EXPECT_EQ(ids(get(u"/contacts"_qs).body["contacts"]), (std::vector<qint64>{id + 1}));
    // Deletions use the collection's name, "contacts", where the store files the records under
    // "contact".
    EXPECT_EQ(get(u"/sync/deletions"_qs).body["deletions"], (json{{{"entity_type", "contacts"}, {"entity_id", id}}}));

    const Answer account = call("POST", u"/accounts"_qs, {{"code", "1110"}, {"name", "Cash"}}, "a-1");
    ASSERT_EQ(account.status, 201);
    EXPECT_EQ(get(u"/accounts?limit=500&offset=1"_qs).body["accounts"][0]["idempotency_key"], "a-1");
    // Ids are counted per resource, so the first account is 1 although contacts were made before
    // it.
    EXPECT_EQ(call("PATCH", u"/accounts/1"_qs, {{"name", "Cash box"}}).status, 200);
    EXPECT_EQ(store().record(u"account"_qs, 1)->at("name"), "Cash box");
    // Without an id in the path there is nothing to update, so the collection answers 405.
    EXPECT_EQ(call("PUT", u"/accounts"_qs, {{"name", "x"}}).status, 405);
}

TEST_F(PullEndpointsTest, theAccountTreeNestsChildrenUnderParentsAndSurvivesBadParents)
{
    // The ids come out as 1 to 7 in the order of these inserts. The parent ids 6 and 7 written
    // below depend on that, so an account added in between would break the loops.
    const qint64 assets = store().insert(u"account"_qs, {{"code", "1000"}});
    const qint64 cash = store().insert(u"account"_qs, {{"code", "1110"}, {"parent_id", assets}});
    // The parent's id as text must be understood just as the number is.
    store().insert(u"account"_qs, {{"code", "1111"}, {"parent_id", std::to_string(cash)}});
    // No account 404 exists, so this one has to surface at the top level rather than vanish.
    const qint64 orphan = store().insert(u"account"_qs, {{"code", "9000"}, {"parent_id", 404}});
    // Two accounts that name each other, and one that names itself.
    const qint64 loopA = store().insert(u"account"_qs, {{"code", "7001"}, {"parent_id", 6}});
    // This is account 6, which closes the loop: 5 names 6 as its parent and 6 names 5.
    store().insert(u"account"_qs, {{"code", "7002"}, {"parent_id", loopA}});
    const qint64 self = store().insert(u"account"_qs, {{"code", "7003"}, {"parent_id", 7}});

    const Answer tree = get(u"/accounts/tree"_qs);
    ASSERT_EQ(tree.status, 200);
    const json &nodes = tree.body["accounts"];
    // Accounts without a usable parent come first in id order: 1, 4 for its unknown parent, 7 for
    // naming itself. The loop has no natural top, so it is opened at 5 and added last, with 6
    // beneath it.
    EXPECT_EQ(ids(nodes), (std::vector<qint64>{assets, orphan, self, loopA}));
    EXPECT_EQ(nodes[0]["children"][0]["id"], cash);
    EXPECT_EQ(nodes[0]["children"][0]["children"][0]["code"], "1111");
    // A leaf has an empty array, not a missing key; flatten reads children on each node.
    EXPECT_EQ(nodes[0]["children"][0]["children"][0]["children"], json::array());
    EXPECT_EQ(nodes[3]["children"][0]["code"], "7002");
    std::vector<std::pair<qint64, json>> flat;
    flatten(nodes, nullptr, flat);
    // A loop followed twice would give more than seven, and a loop dropped would give five.
    EXPECT_EQ(flat.size(), 7u) << "each account once";
}

TEST_F(PullEndpointsTest, aDeepChainOfAccountsIsListedWithEveryParentBeforeItsChild)
{
    qint64 parent = store().insert(u"account"_qs, {{"code", "0"}});
    // Three times the depth the tree may have, so the server has to cut the chain. It comes back
    // as three pieces at the top level, which is the count checked below.
    const int chain = PullRoutes::maxTreeDepth * 3;
    for (int i = 1; i < chain; ++i)
        parent = store().insert(u"account"_qs, {{"code", std::to_string(i)}, {"parent_id", parent}});

    const Answer tree = get(u"/accounts/tree"_qs);
    ASSERT_EQ(tree.status, 200);
    EXPECT_EQ(tree.body["accounts"].size(), 3u);
    std::vector<std::pair<qint64, json>> flat;
    flatten(tree.body["accounts"], nullptr, flat);
    ASSERT_EQ(flat.size(), std::size_t(chain));
    QSet<qint64> seen;
    for (const auto &[id, nestedUnder] : flat) {
        // Read from the store and not from the tree, because an account that starts a new piece
        // has a parent on record but sits under no node. The first account has none, which reads
        // as null.
        const json parentId = store().record(u"account"_qs, id)->value("parent_id", json());
        // The order must hold across the pieces too: a client that creates accounts as it reads
        // them can look up any parent at once.
        if (!parentId.is_null()) {
            EXPECT_TRUE(seen.contains(parentId.get<qint64>())) << id;
        }
        // A null here means top level, where the start of a later piece rightly differs from its
        // stored parent.
        if (!nestedUnder.is_null()) {
            EXPECT_EQ(nestedUnder, parentId);
        }
        seen.insert(id);
    }
}

TEST_F(PullEndpointsTest, rolesArePagedAndListedSinceATime)
{
    // Roles are kept on the tenant and not in the push store, so their times are set on the
    // objects themselves.
    ServerTenant &tenant = loopback.demoTenant();
    ASSERT_EQ(tenant.roles.size(), 3u);
    tenant.roles[0].updatedAt = QDateTime::fromString(u"2026-03-01T10:00:00.000Z"_qs, Qt::ISODateWithMs);
    tenant.roles[1].updatedAt = QDateTime::fromString(u"2026-03-05T10:00:00.000Z"_qs, Qt::ISODateWithMs);
    // An invalid QDateTime stands for a role with no time: it is in the full list but in no list
    // since a time.
    tenant.roles[2].updatedAt = QDateTime();

    const Answer first = get(u"/role/list?limit=2&offset=1"_qs);
    EXPECT_EQ(ids(first.body["role"]), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(first.body["total"], 3);
    EXPECT_EQ(first.body["role"][0]["name"], "Super Admin");
    EXPECT_EQ(first.body["role"][1]["modules"].size(), 4u);
    EXPECT_EQ(ids(get(u"/role/list?limit=2&offset=2"_qs).body["role"]), (std::vector<qint64>{3}));
    // Role 1 is older than the time and role 3 has none, which leaves role 2.
    const Answer delta = get(u"/role/list?limit=500&offset=1&updated_since=2026-03-02T00:00:00.000Z"_qs);
    EXPECT_EQ(ids(delta.body["role"]), (std::vector<qint64>{2}));
}

TEST_F(PullEndpointsTest, theUnifiedPullNamesWhatChangedSinceEachTimeAndTheDeletions)
{
    // The two times lie on either side of the second of March, when most of the records below
    // changed. The same record is therefore news to a client that sends the first and not to one
    // that sends the second.
    const std::string before = "2026-03-01T10:00:00.000Z";
    const std::string after = "2026-03-03T10:00:00.000Z";
    store().insert(u"product"_qs, {{"name", "old"}, {"updated_at", "2026-03-02T10:00:00.000Z"}});
    store().insert(u"product"_qs, {{"name", "new"}, {"updated_at", "2026-03-04T10:00:00.000Z"}});
    store().insert(u"contact"_qs, {{"name", "Amal"}, {"updated_at", "2026-03-02T10:00:00.000Z"}});
    store().insert(u"account"_qs, {{"code", "1110"}, {"updated_at", "2026-03-02T10:00:00.000Z"}});
    store().insert(u"hr/salary"_qs, {{"amount", 10}, {"updated_at", "2026-03-02T10:00:00.000Z"}});
    // Written straight to the log with a fixed time. No product 40 or contact 41 was ever stored,
    // since the pull needs just the log entry.
    log().record(u"products"_qs, u"deleted"_qs, 40,
                 QDateTime::fromString(u"2026-03-02T12:00:00.000Z"_qs, Qt::ISODateWithMs));
    log().record(u"contacts"_qs, u"deleted"_qs, 41,
                 QDateTime::fromString(u"2026-03-02T12:00:00.000Z"_qs, Qt::ISODateWithMs));
    // A known time for the roles lets the second request, which asks for them since April, expect
    // none.
    for (ServerRole &r : loopback.demoTenant().roles)
        r.updatedAt = QDateTime::fromString(u"2026-03-02T10:00:00.000Z"_qs, Qt::ISODateWithMs);

    const json body = {
        {"timestamps", {{"products", before}, {"contacts", after}, {"accounts", nullptr}, {"salaries", after}}},
        {"page_size", 1}};
    const Answer a = call("POST", u"/sync/unified-pull"_qs, body);
    ASSERT_EQ(a.status, 200);
    // Accounts have no time: listed whole. Contacts and salaries did not change since theirs.
    // Roles are no timestamp of the request: listed whole.
    const json &data = a.body["data"];
    // An entity with nothing to send is left out of data altogether, so the keys themselves are
    // the result. ordered_json keeps them in the order sent, which makes that order part of the
    // check.
    std::vector<std::string> named;
    for (auto it = data.begin(); it != data.end(); ++it)
        named.push_back(it.key());
    EXPECT_EQ(named, (std::vector<std::string>{"accounts", "products", "roles"}));
    EXPECT_EQ(data["products"]["items"].size(), 1u) << "a page of page_size";
    // Both products are counted though the page holds one; the same goes for the three roles.
    EXPECT_EQ(data["products"]["total"], 2);
    EXPECT_EQ(data["products"]["has_more"], true);
    // The newest time on the page, where the next page starts: the newer product is still to come.
    EXPECT_EQ(data["products"]["max_updated_at"], "2026-03-02T10:00:00.000Z");
    EXPECT_EQ(data["roles"]["items"][0]["name"], "Super Admin");
    EXPECT_EQ(data["roles"]["total"], 3);
    // The times to send next are repeated here, equal to the newest time of the page.
    EXPECT_EQ(a.body["meta"]["timestamps"]["products"], "2026-03-02T10:00:00.000Z");
    // The product deletion came after the products' time; the contact's before the contacts'.
    EXPECT_EQ(a.body["deletions"],
              (json{{{"entity_type", "products"}, {"entity_id", 40}, {"deleted_at", "2026-03-02T12:00:00.000Z"}}}));
    EXPECT_TRUE(a.body["sync_id"].is_string());

    // The server time is one a later change lands after.
    const QDateTime serverTime = ChangeLog::parseTime(QString::fromStdString(a.body["server_time"].get<std::string>()));
    EXPECT_TRUE(serverTime.isValid());
    // Recorded without a time, so the log stamps it now. It must be strictly later than
    // server_time even if both fall within one millisecond, or a client continuing from
    // server_time could not tell the change from those it already has.
    EXPECT_GT(log().record(u"products"_qs, u"updated"_qs, 1).at, serverTime);

    // Only the newer product changed since these times; no deletion came after them.
    const Answer quiet = call("POST", u"/sync/unified-pull"_qs,
                              {{"timestamps",
                                {{"products", after},
                                 {"accounts", after},
                                 {"contacts", after},
                                 {"salaries", after},
                                 {"roles", "2026-04-01T00:00:00Z"}}}});
    // Accounts and roles, listed whole the first time, now have a time of their own and drop out.
    EXPECT_EQ(quiet.body["data"].size(), 1u);
    EXPECT_TRUE(quiet.body["data"].contains("products")) << "the product newer than the time";
    EXPECT_EQ(quiet.body["deletions"], json::array());
}

TEST_F(PullEndpointsTest, aClientPagingTheUnifiedPullByItsTimesGetsEveryRecordInChangeOrder)
{
    // Changed out of id order, two in one millisecond.
    const char *times[] = {"2026-03-02T10:05:00.000Z", "2026-03-02T10:01:00.000Z", "2026-03-02T10:03:00.000Z",
                           "2026-03-02T10:03:00.000Z"};
    for (const char *at : times)
        store().insert(u"product"_qs, {{"name", "p"}, {"updated_at", at}});

    // In order of change the ids are 2 (10:01), 3 and 4 (both 10:03), then 1 (10:05). The first
    // page of three ends at 10:03. Asking from 10:03 gives 3 and 4 again and then 1, and nothing
    // is left after that.
    std::vector<std::vector<qint64>> pages;
    json cursor = "2026-03-01T00:00:00.000Z";
    // Two turns are enough; the bound ends the test if the cursor should stop moving.
    for (int n = 0; n < 5; ++n) {
        const Answer a =
            call("POST", u"/sync/unified-pull"_qs, {{"timestamps", {{"products", cursor}}}, {"page_size", 3}});
        ASSERT_EQ(a.status, 200);
        const json &products = a.body["data"]["products"];
        pages.push_back(ids(products["items"]));
        // The cursor is inclusive: the page's last time comes again on the next page.
        cursor = products["max_updated_at"];
        // Holds because the items come in order of change: in id order the newest time could sit
        // anywhere on the page, and going on from it would skip records.
        EXPECT_EQ(cursor, products["items"].back()["updated_at"]);
        if (!products["has_more"].get<bool>())
            break;
    }
    EXPECT_EQ(pages, (std::vector<std::vector<qint64>>{{2, 3, 4}, {3, 4, 1}}));
}

TEST_F(PullEndpointsTest, aUnifiedRequestOfTheWrongShapeIsRefused)
{
    // In turn: a body that is no object, times that are no object, a time that is a number, a time
    // that cannot be read, a page size given as text, and a page size of zero.
    const json bodies[] = {
        json::array(),
        {{"timestamps", json::array()}},
        {{"timestamps", {{"products", 17}}}},
        {{"timestamps", {{"products", "yesterday"}}}},
        {{"timestamps", json::object()}, {"page_size", "200"}},
        {{"timestamps", json::object()}, {"page_size", 0}},
    };
    for (const json &body : bodies) {
        SCOPED_TRACE(body.dump());
        EXPECT_EQ(call("POST", u"/sync/unified-pull"_qs, body).status, 422);
    }
    EXPECT_EQ(get(u"/sync/unified-pull"_qs).status, 405);
    // Null times are allowed, unlike the empty array above, and count as having no times at all.
    const Answer empty = call("POST", u"/sync/unified-pull"_qs, {{"timestamps", nullptr}});
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body["deletions"], json::array());
}

// A page of a walk answered otherwise than the others: the script names the page by its query.
TEST_F(PullEndpointsTest, aScriptCanAnswerOnePageOfAWalk)
{
    for (int i = 0; i < 3; ++i)
        store().insert(u"product"_qs, {{"name", "p"}});
    ScriptedReply html = ScriptedReply::raw(u"/api/v1/product/list"_qs, 200, "<html>maintenance</html>");
    // Matched as a whole parameter, wherever it stands in the query: offset=20 is not offset=2.
    html.query = u"offset=2"_qs;
    html.headers = {{"Content-Type", "text/html"}};
    // The script has to outlast its first use, as page two is asked for twice below.
    html.times = -1;
    loopback.server().script(html);

    EXPECT_EQ(ids(get(u"/product/list?limit=1&offset=1"_qs).body["products"]), (std::vector<qint64>{1}));
    const Answer second = get(u"/product/list?limit=1&offset=2"_qs);
    EXPECT_EQ(second.raw, "<html>maintenance</html>");
    // The page after the scripted one is still the real third page, so a walk can go on past the
    // broken answer.
    EXPECT_EQ(ids(get(u"/product/list?limit=1&offset=3"_qs).body["products"]), (std::vector<qint64>{3}));
    EXPECT_EQ(get(u"/product/list?offset=2&limit=1"_qs).raw, "<html>maintenance</html>") << "in any order";
    // Without its parameter, or with another value, the script stays out of the way.
    EXPECT_EQ(get(u"/product/list?limit=1&offset=20"_qs).status, 200);
    EXPECT_EQ(get(u"/product/list?limit=1"_qs).body["products"].size(), 1u);
}

TEST(DemoShop, changedOverItsMonthSoAClientPagingByTimeGetsEveryRecord)
{
    TenantState state;
    state.seedDemo();
    ServerTenant &tenant = *state.tenant(u"demo"_qs);
    // Taken before seeding, so that a slow seed cannot push the oldest record below the limit of
    // 31 days. The upper limit is read afresh for each record for the same reason.
    const QDateTime seeded = QDateTime::currentDateTimeUtc();
    DemoShop::seed(tenant);
    const PushStore &store = tenant.push;

    for (const QString &resource : store.resources()) {
        SCOPED_TRACE(resource.toStdString());
        // all holds the ids that carry a time, pulled whatever the paging below returns.
        QSet<qint64> all, pulled;
        QSet<QString> times;
        for (const json &rec : store.records(resource)) {
            if (!rec.contains("updated_at"))
                continue;
            all.insert(rec.at("id").get<qint64>());
            const QString at = QString::fromStdString(rec.at("updated_at").get<std::string>());
            times.insert(at);
            const QDateTime time = ChangeLog::parseTime(at);
            EXPECT_GE(time, seeded.addDays(-31)) << at.toStdString();
            EXPECT_LE(time, QDateTime::currentDateTimeUtc()) << at.toStdString();
        }
        // Equal times would shrink the set. With distinct times an inclusive cursor repeats one
        // record per page, so a page of ten always moves on by nine.
        EXPECT_EQ(times.size(), all.size()) << "each record its own time";

        // Pages of ten, each asked from the newest time of the one before.
        QDateTime cursor;
        for (int n = 0; n < 1000; ++n) {
            // Page 1 is asked for on each turn: the cursor does the moving, not the page number.
            // Of 25 timed records the turns give 1 to 10, 10 to 19 and 19 to 25.
            const PushStore::Listing page = store.list(resource, cursor, 10, 1, PushStore::Order::changeTime);
            for (const json &rec : page.page)
                pulled.insert(rec.at("id").get<qint64>());
            // total counts what lies from the cursor onwards, so ten or fewer means this page held
            // all the rest.
            if (page.total <= 10)
                break;
            cursor = page.newest;
        }
        // The first turn has no cursor and may bring untimed records too; the intersection leaves
        // them out of the count.
        EXPECT_EQ(pulled.intersect(all).size(), all.size());
    }
}

TEST(DemoShop, isAShopANewcomerCanSellFrom)
{
    TenantState state;
    state.seedDemo();
    ServerTenant &tenant = *state.tenant(u"demo"_qs);
    DemoShop::seed(tenant);
    const PushStore &store = tenant.push;

    const std::vector<json> products = store.records(u"product"_qs);
    EXPECT_GE(products.size(), 200u);
    EXPECT_LE(products.size(), 1000u);
    // One character of the Arabic block, U+0600 to U+06FF, is enough to match.
    static const QRegularExpression arabic(u"[\\x{0600}-\\x{06FF}]"_qs);
    // Sets, so a repeated value does not add to the size; the sizes are compared with the number
    // of products at the end.
    QSet<QString> codes, skus, namesEn;
    int services = 0, expired = 0, expiringSoon = 0;
    const QDate today = QDate::currentDate();
    for (const json &p : products) {
        SCOPED_TRACE(p.dump());
        if (p.at("item_type") == "service") {
            // A service has no stock, shelf or barcode: a name in both languages and a price.
            ++services;
            EXPECT_TRUE(arabic.match(QString::fromStdString(p.at("name").at("ar").get<std::string>())).hasMatch());
            EXPECT_GT(p.at("selling_price").get<double>(), 0.0);
            EXPECT_TRUE(p.at("category_id").is_null());
            codes.insert(QString::fromStdString(p.at("product_code").get<std::string>()));
            // No sku is asked of a service. Its code takes the place, or the skus would come out
            // fewer than the products.
            skus.insert(QString::fromStdString(p.at("product_code").get<std::string>()));
            namesEn.insert(QString::fromStdString(p.at("name").at("en").get<std::string>()));
            continue;
        }
        if (p.contains("expiry_date")) {
            // Days from today to the expiry date: -1 is expired, 0 to 30 is expiring soon, and 31
            // is neither. Something that expires today still counts as sellable.
            const qint64 left = today.daysTo(QDate::fromString(QString::fromStdString(p.at("expiry_date")), Qt::ISODate));
            expired += left < 0;
            expiringSoon += left >= 0 && left <= 30;
        }
        const QString code = QString::fromStdString(p.at("product_code").get<std::string>());
        // A barcode a scanner takes: thirteen digits with their check digit.
        ASSERT_EQ(code.size(), 13);
        // Weights 1 and 3 alternate over the first twelve digits. For 2000000000015 the sum is 2 +
        // 3 = 5, so the last digit is 10 - 5 = 5. The outer remainder turns 10 into 0 when the sum
        // ends in 0.
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += code.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
        EXPECT_EQ(code.at(12).digitValue(), (10 - sum % 10) % 10);
        codes.insert(code);
        skus.insert(QString::fromStdString(p.at("sku").get<std::string>()));
        namesEn.insert(QString::fromStdString(p.at("name").at("en").get<std::string>()));
        EXPECT_TRUE(arabic.match(QString::fromStdString(p.at("name").at("ar").get<std::string>())).hasMatch());
        EXPECT_GT(p.at("selling_price").get<double>(), p.at("purchase_price").get<double>());
        EXPECT_GT(p.at("purchase_price").get<double>(), 0.0);
        EXPECT_GE(p.at("quantity").get<double>(), 0.0);
        // The ids a product names must lead to real records. Category and brand are nested objects
        // with an id, the unit a plain unit_id.
        EXPECT_TRUE(store.record(u"category"_qs, p.at("category").at("id").get<qint64>()));
        EXPECT_TRUE(store.record(u"brand"_qs, p.at("brand").at("id").get<qint64>()));
        EXPECT_TRUE(store.record(u"unit"_qs, p.at("unit_id").get<qint64>()));
    }
    EXPECT_GE(services, 3);
    EXPECT_GT(expired, 0) << "the list shows what has gone past its day";
    EXPECT_GT(expiringSoon, 0);
    EXPECT_EQ(std::size_t(codes.size()), products.size());
    EXPECT_EQ(std::size_t(skus.size()), products.size());
    EXPECT_EQ(std::size_t(namesEn.size()), products.size());

    // The chart: five top accounts, every other one under a parent of the same type, and the
    // accounts the application posts sales and cash to.
    QHash<qint64, json> accounts;
    for (const json &a : store.records(u"account"_qs))
        accounts.insert(a.at("id").get<qint64>(), a);
    QStringList top, roles;
    for (const json &a : accounts) {
        if (a.at("parent_id").is_null()) {
            top.append(QString::fromStdString(a.at("type").get<std::string>()));
            continue;
        }
        // The hash was filled completely beforehand, so a child may be met before its parent. An
        // unknown parent gives a null value, on which value() throws, and the test fails.
        const json &parent = accounts.value(a.at("parent_id").get<qint64>());
        EXPECT_EQ(parent.value("type", json()), a.at("type")) << a.dump();
        // Reached just for accounts under a parent: a role set on a top account would not be
        // collected, and the check below would miss it.
        if (a.at("default_for").is_string())
            roles.append(QString::fromStdString(a.at("default_for").get<std::string>()));
    }
    // A QHash has no fixed order, so the types are sorted before the comparison.
    top.sort();
    EXPECT_EQ(top, (QStringList{u"asset"_qs, u"equity"_qs, u"expense"_qs, u"liability"_qs, u"revenue"_qs}));
    // Every role the ledger looks an account up by.
    for (const char *role : {"main_cash", "petty_cash", "bank", "main_bank", "accounts_receivable", "inventory",
                             "accounts_payable", "capital", "sales_revenue", "cogs"})
        EXPECT_TRUE(roles.contains(QString::fromLatin1(role))) << role;

    // Whatever is not a customer is counted as a supplier.
    int customers = 0, suppliers = 0;
    QSet<QString> phones;
    for (const json &c : store.records(u"contact"_qs)) {
        (c.at("type") == "customer" ? customers : suppliers)++;
        phones.insert(QString::fromStdString(c.at("phone").get<std::string>()));
        EXPECT_TRUE(arabic.match(QString::fromStdString(c.at("name").at("ar").get<std::string>())).hasMatch());
    }
    EXPECT_GE(customers, 10);
    EXPECT_GE(suppliers, 3);
    // Fewer phones than contacts would mean that two contacts share a number.
    EXPECT_EQ(std::size_t(phones.size()), store.records(u"contact"_qs).size());
    EXPECT_GE(tenant.roles.size(), 2u);
}
