/*
 * Runs the contact pull against queued replies and checks how records are read, how unsent rows
 * are claimed, how pages are followed and when the cursor moves. Stale rows are removed only after
 * a complete full listing, while a complete delta moves the cursor without removing anything. Most
 * tests use the fixture they inherit, with one context per test; the paging test builds a separate
 * fixture for each case.
 */
#include "core/sync/pull/contact_pull.h"

#include "core/auth/log_capture.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

const QString kContacts = u"/contacts"_qs;

// Ids run from first to first + count - 1, so contacts(501, 1) is the single record that follows
// contacts(1, 500).
json contacts(int first, int count)
{
    json list = json::array();
    for (int i = first; i < first + count; ++i)
        list.push_back({{"id", i}, {"name", QStringLiteral("C%1").arg(i).toStdString()}});
    return list;
}

class ContactPullTest : public ::testing::Test, public PullFixture
{
protected:
    // Needs the context that SetUp builds, and uses it again on each call, so id map entries from
    // one pull are visible to the next.
    void pull() { await(ContactPull::run(*ctx, clock())); }
    void SetUp() override { ctx.emplace(context()); }
    std::optional<PullContext> ctx;

    // Missing optionals are stored as NULL, not as empty text. A contact without a server id is
    // one that a pulled record may claim.
    void localContact(const QString &id, std::optional<QString> serverId, const QString &name,
                      std::optional<QString> phone = {}, std::optional<QString> email = {}, double balance = 0)
    {
        exec(u"INSERT INTO contacts (id, server_id, name, phone, email, balance) VALUES (?, ?, ?, ?, ?, ?)"_qs,
             {id, serverId ? SqlValue(*serverId) : SqlValue(), name, phone ? SqlValue(*phone) : SqlValue(),
              email ? SqlValue(*email) : SqlValue(), balance});
    }
};

} // namespace

TEST_F(ContactPullTest, aRecordIsReadWithItsRolesNameAndBalance)
{
    // The three known rows start at 40, not 0, so that a balance left alone can be told from one
    // reset to zero.
    localContact(u"known"_qs, u"3"_qs, u"Old"_qs, std::nullopt, std::nullopt, 40);
    localContact(u"known2"_qs, u"4"_qs, u"Old"_qs, std::nullopt, std::nullopt, 40);
    localContact(u"known3"_qs, u"5"_qs, u"Old"_qs, std::nullopt, std::nullopt, 40);
    // The first record mixes forms on purpose: a role given by type beside one given as a flag,
    // the phone under "mobile", the tax number under "vat_number", and numbers sent as text. The
    // last record has no id and must be skipped without losing the others.
    reply(kContacts, json{{"contacts",
                           {{{"id", 1},
                             {"type", "supplier"},
                             {"is_customer", 1},
                             {"name", {{"en", "Ali"}, {"ar", "علي"}}},
                             {"mobile", "0500"},
                             {"vat_number", "VAT-1"},
                             {"balance", "125.5"},
                             {"version", "4"}},
                            {{"id", 2}, {"contact_name", "Plain"}, {"is_employee", true}},
                            {{"id", 3}, {"name", "Kept balance"}, {"balance", ""}},
                            {{"id", 4}, {"name", "Bad balance"}, {"balance", "a lot"}},
                            {{"id", 5}, {"name", "New balance"}, {"balance", 7}},
                            {{"name", "no id"}}}}});
    LogCapture log;
    pull();
    const auto row = [&](const char *serverId) {
        // The three role flags are joined without separators in the order customer, supplier,
        // employee, so 110 means customer and supplier.
        return one(
            u"SELECT name || '|' || IFNULL(phone, 'NULL') || '|' || is_customer || is_supplier || is_employee || "
            "'|' || balance || '|' || IFNULL(tax_number, 'NULL') || '|' || version || '|' || synced FROM contacts "
            "WHERE server_id = ?"_qs,
            {QString::fromLatin1(serverId)});
    };
    // When a name comes in both languages the Arabic one is stored. The type "supplier" and the
    // flag is_customer add up, giving 110.
    EXPECT_EQ(row("1"), u"علي|0500|110|125.5|VAT-1|4|1"_qs);
    EXPECT_EQ(row("2"), u"Plain|NULL|001|0.0|NULL|1|1"_qs);
    // An empty balance is treated like a missing one, so the stored 40 stays; it is not read as
    // zero.
    EXPECT_EQ(row("3"), u"Kept balance|NULL|000|40.0|NULL|1|1"_qs);
    EXPECT_EQ(row("4"), u"Bad balance|NULL|000|40.0|NULL|1|1"_qs) << "a balance that is not a number is left out";
    EXPECT_EQ(row("5"), u"New balance|NULL|000|7.0|NULL|1|1"_qs);
    // Three known rows and two new ones make five, so the record without an id left no row.
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM contacts"_qs), u"5"_qs);
    EXPECT_TRUE(log.contains(u"syncContacts: skipped a record without an id"_qs));
}

TEST_F(ContactPullTest, aRecordGivesItsNameByLanguageAndANamelessOneKeepsTheStoredName)
{
    struct Case
    {
        const char *what;
        json record;
        QString stored; // the row's name before the pull; empty: no row yet
        QString expected;
    };
    // Arabic goes before English, but an empty Arabic text gives way to the English one. A "name"
    // key is decisive once present: even when empty it blocks name_en, so the stored name stays. A
    // new contact with no name at all is still stored, with an empty name.
    const std::vector<Case> cases = {
        {"both texts apart", {{"name_en", "Layla"}, {"name_ar", "ليلى"}}, u"Old"_qs, u"ليلى"_qs},
        {"an English text alone", {{"name_en", "Layla"}}, u"Old"_qs, u"Layla"_qs},
        {"an empty Arabic text", {{"name_en", "Layla"}, {"name_ar", ""}}, {}, u"Layla"_qs},
        {"\"name\" before the texts apart", {{"name", "Plain"}, {"name_en", "Other"}}, u"Old"_qs, u"Plain"_qs},
        {"no name at all", {{"phone", "0500"}}, u"Kept"_qs, u"Kept"_qs},
        {"empty texts", {{"name", ""}, {"name_en", "Other"}}, u"Kept"_qs, u"Kept"_qs},
        {"no name, new here", {{"phone", "0501"}}, {}, u""_qs},
    };
    json list = json::array();
    for (size_t i = 0; i < cases.size(); ++i) {
        json record = cases[i].record;
        // Ids start at 1, so the case at index 0 has server id 1. The local row below uses the
        // same number, which makes it the row this record updates.
        record["id"] = i + 1;
        list.push_back(record);
        if (!cases[i].stored.isEmpty())
            localContact(u"c"_qs + QString::number(i), QString::number(i + 1), cases[i].stored);
    }
    reply(kContacts, json{{"contacts", list}});
    pull();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(one(u"SELECT name FROM contacts WHERE server_id = ?"_qs, {QString::number(i + 1)}), cases[i].expected)
            << cases[i].what;
}

TEST_F(ContactPullTest, anUnsentContactIsClaimedByPhoneElseEmailElseName)
{
    struct Case
    {
        const char *name;
        json record;
        bool claimed;
    };
    // Only the first identifying value present is tried. In the second case the row's email and
    // name would both match, but the unknown phone 0999 ends the search and a new row is made. The
    // idempotency key comes before all of them, so the last case succeeds with that same phone.
    const Case cases[] = {
        {"by phone, given as mobile", {{"id", 50}, {"mobile", "0500"}, {"name", "Other"}}, true},
        {"a phone that matches nothing stops there",
         {{"id", 50}, {"phone", "0999"}, {"email", "a@x.test"}, {"name", "Ali"}},
         false},
        {"by email when there is no phone", {{"id", 50}, {"email", "a@x.test"}, {"name", "Other"}}, true},
        {"by name when neither", {{"id", 50}, {"name", "Ali"}}, true},
        {"by idempotency key first", {{"id", 50}, {"idempotency_key", "key-1"}, {"phone", "0999"}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows, map entries and the stored preference are all reset, because a server id 50
        // remembered from one case would decide the next one before any claim is tried.
        exec(u"DELETE FROM contacts"_qs);
        maps.contacts.clear();
        scope.preferences().remove(u"sync_ts_contacts"_qs);
        localContact(u"mine"_qs, std::nullopt, u"Ali"_qs, u"0500"_qs, u"a@x.test"_qs);
        exec(u"UPDATE contacts SET idempotency_key = 'key-1'"_qs);
        reply(kContacts, json{{"contacts", json::array({c.record})}});
        pull();
        // A claim fills in the existing row and leaves one. Without a claim the record gets a
        // second row, and "mine" keeps its NULL server id.
        EXPECT_EQ(one(u"SELECT COUNT(*) FROM contacts"_qs), c.claimed ? u"1"_qs : u"2"_qs);
        EXPECT_EQ(one(u"SELECT IFNULL(server_id, 'NULL') FROM contacts WHERE id = 'mine'"_qs),
                  c.claimed ? u"50"_qs : u"NULL"_qs);
        // Claimed or newly stored, the contact must be findable by its server id afterwards.
        EXPECT_EQ(maps.contacts.contains(u"50"_qs), true);
    }
}

TEST_F(ContactPullTest, contactsArePagedAndStaleOnesGoOnlyAfterACompleteFullListing)
{
    struct Case
    {
        const char *name;
        std::optional<QString> cursor;
        std::vector<json> pages; // null: an HTML page
        bool staleRemoved;
        bool cursorMoves;
    };
    // Three records are fewer than the page size of 500 and end the listing at once. A full page
    // without a total leads to another request, which may come back empty. With a total of 501 the
    // second page brings the one record left. HTML or a bare array makes the listing incomplete,
    // so neither the removal nor the cursor move may happen.
    const Case cases[] = {
        {"full, one short page", {}, {json{{"contacts", contacts(1, 3)}}}, true, true},
        {"full, a full page then an empty one",
         {},
         {json{{"contacts", contacts(1, 500)}}, json{{"contacts", json::array()}}},
         true,
         true},
        {"full, total says one more page",
         {},
         {json{{"contacts", contacts(1, 500)}, {"total", 501}}, json{{"contacts", contacts(501, 1)}, {"total", 501}}},
         true,
         true},
        {"full, HTML on page 2", {}, {json{{"contacts", contacts(1, 500)}}, nullptr}, false, false},
        {"full, not an object", {}, {json::array()}, false, false},
        {"delta", u"2026-04-01T00:00:00.000Z"_qs, {json{{"contacts", contacts(1, 3)}}}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fixture per case gives an empty database, no cursor and no leftover replies, so the
        // cases cannot influence each other.
        PullFixture f;
        PullContext context = f.context();
        // The stale row is marked as a system contact and is still expected to go, so for contacts
        // that flag gives no protection. What keeps "mine" is its missing server id.
        f.exec(u"INSERT INTO contacts (id, server_id, name, is_system) VALUES ('stale', '9999', 'Gone', 1), "
               "('mine', NULL, 'Mine', 0)"_qs);
        // A stored cursor is what makes the last case a delta. Without one the pull is a full
        // listing.
        if (c.cursor)
            SyncTimestamps::touch(f.scope.preferences(), u"contacts"_qs, *c.cursor);
        for (const json &page : c.pages) {
            if (page.is_null())
                f.replyRaw(kContacts, "<html>busy</html>");
            else
                f.reply(kContacts, page);
        }
        await(ContactPull::run(context, f.clock()));
        QStringList offsets;
        // The offset counts pages from 1, not records: two pages are asked for as "1" and "2", not
        // "0" and "500".
        for (size_t i = 1; i <= c.pages.size(); ++i)
            offsets << QString::number(i);
        EXPECT_EQ(f.sent(kContacts, u"offset"_qs), offsets);
        EXPECT_EQ(f.sent(kContacts, u"limit"_qs), QStringList(offsets.size(), u"500"_qs));
        EXPECT_EQ(f.one(u"SELECT COUNT(*) FROM contacts WHERE id = 'stale'"_qs), c.staleRemoved ? u"0"_qs : u"1"_qs);
        EXPECT_EQ(f.one(u"SELECT COUNT(*) FROM contacts WHERE id = 'mine'"_qs), u"1"_qs);
        // In the incomplete cases this compares with the cursor set before the pull, which is
        // none, so a first listing that broke off starts from the beginning next time.
        EXPECT_EQ(SyncTimestamps::get(f.scope.preferences(), u"contacts"_qs),
                  c.cursorMoves ? std::optional<QString>(PullFixture::notedText()) : c.cursor);
    }
}

TEST_F(ContactPullTest, aFailedRequestOrWriteKeepsTheCursorAndThePageOut)
{
    reply(kContacts, json{{"message", "busy"}}, 503);
    EXPECT_THROW(pull(), HttpError);
    EXPECT_FALSE(SyncTimestamps::get(scope.preferences(), u"contacts"_qs));

    // Good is written before the trigger refuses Bad. The page is one unit, so the failure must
    // take Good out again.
    exec(u"CREATE TEMP TRIGGER refuse BEFORE INSERT ON contacts WHEN NEW.name = 'Bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"_qs);
    reply(kContacts, json{{"contacts", {{{"id", 1}, {"name", "Good"}}, {{"id", 2}, {"name", "Bad"}}}}});
    EXPECT_THROW(pull(), std::exception);
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM contacts"_qs), u"0"_qs);
    EXPECT_TRUE(maps.contacts.isEmpty()) << "entries of the rolled-back page are withdrawn";
    // Moving the cursor here would make the next delta pass over both records, although neither
    // was stored.
    EXPECT_FALSE(SyncTimestamps::get(scope.preferences(), u"contacts"_qs));
}
