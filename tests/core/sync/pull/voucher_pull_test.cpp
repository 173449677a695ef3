/*
 * Runs the voucher pull against queued replies and checks the vouchers with their journal lines,
 * contacts, accounts and reversal links, and the cursor. The pull stores what it reads page by
 * page, resolving server ids to local ones, and a device voucher without a server id can be
 * claimed instead of stored twice. A complete walk moves the cursor; if it was also a full pull,
 * synced vouchers missing from the list are deleted. A clean-up of unsent purchase payments runs
 * even after a walk cut short.
 */
#include "core/sync/pull/voucher_pull.h"

#include "core/auth/log_capture.h"
#include "core/sync/pull/entity_mappers.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

const QString kVouchers = u"/vouchers"_qs;

json voucher(int id, const char *number, json extra = json::object())
{
    // Every inner pair begins with a text, so nlohmann builds an object and not an array of
    // arrays. Keys in extra replace these values; nullptr sets a key to null but does not remove
    // it, so checks of missing keys build their records by hand.
    json v = {{"id", id}, {"voucher_no", number}, {"amount", 50}, {"voucher_date", "2026-03-01T10:00:00Z"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        v[it.key()] = it.value();
    return v;
}

// Without a total the pagination key is left out, and a short page then ends the walk.
json page(json vouchers, json total = nullptr)
{
    json body = {{"vouchers", std::move(vouchers)}};
    if (!total.is_null())
        body["pagination"] = {{"total", std::move(total)}};
    return {{"success", true}, {"data", std::move(body)}};
}

class VoucherPullTest : public ::testing::Test, public PullFixture
{
protected:
    // Only contact 7 and account 12 can be resolved; the tests use other ids, such as 404 and 99,
    // for one that is not here.
    void SetUp() override
    {
        await(db().transaction([](SqlConnection &c) {
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"c7"_qs}, {u"server_id"_qs, u"7"_qs}});
            TableRows::insertRow(c, u"accounts"_qs, {{u"id"_qs, u"a12"_qs}, {u"server_id"_qs, u"12"_qs}});
        }));
    }
    void pull()
    {
        PullContext ctx = context();
        await(VoucherPull::run(ctx, clock()));
    }
    std::optional<QString> cursor() { return SyncTimestamps::get(scope.preferences(), u"vouchers"_qs); }
    void localVoucher(const QString &id, std::optional<QString> serverId, const QString &number,
                      const QString &type = u"RV"_qs)
    {
        await(db().transaction([id, serverId, number, type](SqlConnection &c) {
            TableRows::insertRow(c, u"vouchers"_qs,
                                 {{u"id"_qs, id},
                                  {u"server_id"_qs, serverId ? SqlValue(*serverId) : SqlValue()},
                                  {u"voucher_number"_qs, number},
                                  {u"type"_qs, type}});
            // One line per voucher lets a test see whether deleting the voucher takes its lines
            // too.
            TableRows::insertRow(c, u"voucher_items"_qs, {{u"voucher_id"_qs, id}, {u"account_id"_qs, u"a12"_qs}});
        }));
    }
    // Lines come out in the order they were stored. Only description may be NULL here, so the
    // blank account of an unresolved id shows that an empty text is stored, not NULL.
    QString lines(const QString &serverId)
    {
        return column(u"SELECT i.account_id || ':' || i.account_name || ':' || i.debit || ':' || i.credit || ':' || "
                      "IFNULL(i.description, 'NULL') FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
                      "WHERE v.server_id = ? ORDER BY i.rowid"_qs,
                      {serverId})
            .join(u", "_qs);
    }
};

} // namespace

TEST_F(VoucherPullTest, eachKeyOfAVoucherReachesItsColumnWithItsDefaults)
{
    struct Case
    {
        json record;
        const char *expected; // type|status|number|description|amount|contact
    };
    // A bare id gives type JV, status approved and the id as number. In the third case amount
    // "many" cannot be read, so total is tried and gives 12.5. In the fourth, contact has no id,
    // so contact_id is used and resolves to c7. Contact 404 becomes NULL and its voucher is kept
    // all the same.
    const std::vector<Case> cases{
        {{{"id", 1}}, "JV|approved|1|NULL|0.0|NULL"},
        {{{"id", 2}, {"voucher_type", "RV"}, {"status", "draft"}, {"reference_no", "REF-2"}, {"notes", "n"}},
         "RV|draft|REF-2|n|0.0|NULL"},
        {{{"id", 3},
          {"type", "PV"},
          {"voucher_number", "PV-3"},
          {"description", "d"},
          {"amount", "many"},
          {"total", "12.5"},
          {"contact", {{"id", 7}}}},
         "PV|approved|PV-3|d|12.5|c7"},
        {{{"id", "4"}, {"voucher_no", "JV-4"}, {"contact", {{"name", "x"}}}, {"contact_id", "7"}, {"amount", 3}},
         "JV|approved|JV-4|NULL|3.0|c7"},
        {{{"id", 5}, {"contact_id", 404}}, "JV|approved|5|NULL|0.0|NULL"},
    };
    json list = json::array({"not a voucher", 17});
    for (const Case &c : cases)
        list.push_back(c.record);
    reply(kVouchers, page(list));
    pull();
    for (const Case &c : cases) {
        const QString serverId = PullReaders::idText(c.record).value();
        EXPECT_EQ(one(u"SELECT type || '|' || status || '|' || voucher_number || '|' || IFNULL(description, 'NULL') "
                      "|| '|' || total_amount || '|' || IFNULL(contact_id, 'NULL') || '|' || synced FROM vouchers "
                      "WHERE server_id = ?"_qs,
                      {serverId}),
                  QString::fromLatin1(c.expected) + u"|1"_qs)
            << serverId.toStdString();
    }
    EXPECT_EQ(one(u"SELECT count(*) FROM vouchers"_qs), u"5"_qs);
}

TEST_F(VoucherPullTest, theVoucherDateIsTheServersOrNowWhenItCannotBeRead)
{
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    reply(kVouchers,
          page(json::array({voucher(1, "V-1"), voucher(2, "V-2", {{"voucher_date", "soon"}}),
                            voucher(3, "V-3", {{"voucher_date", nullptr}, {"date", "2026-03-01 10:00:00+02:00"}})})));
    pull();
    EXPECT_EQ(one(u"SELECT voucher_date FROM vouchers WHERE server_id = '1'"_qs),
              QString::number(QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch()));
    EXPECT_GE(one(u"SELECT voucher_date FROM vouchers WHERE server_id = '2'"_qs).toLongLong(), before);
    // A null voucher_date lets date be read, and its offset counts: 10:00 at +02:00 is 08:00 UTC.
    EXPECT_EQ(one(u"SELECT voucher_date FROM vouchers WHERE server_id = '3'"_qs),
              QString::number(QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC).toSecsSinceEpoch()));
}

TEST_F(VoucherPullTest, journalLinesAreReplacedWheneverTheVoucherListsThem)
{
    // Lines may arrive under voucher_items, lines or items. Account 12 resolves to a12; 99 does
    // not, so its account is stored empty while its name and amount are kept. The junk text is
    // dropped.
    reply(kVouchers,
          page(json::array(
              {voucher(1, "V-1",
                       {{"voucher_items",
                         json::array({{{"account", {{"id", 12}, {"name", {{"en", "Cash"}, {"ar", "نقد"}}}}},
                                       {"debit", "50"},
                                       {"description", "in"}},
                                      {{"account", {{"id", 99}, {"account_name", "Gone"}}}, {"credit", 50}},
                                      "junk"})}}),
               voucher(2, "V-2",
                       {{"lines", json::array({{{"account_id", 12}, {"account_name", "Till"}, {"debit", 5}}})}})})));
    pull();
    EXPECT_EQ(lines(u"1"_qs), u"a12:Cash:50.0:0.0:in, :Gone:0.0:50.0:NULL"_qs);
    EXPECT_EQ(lines(u"2"_qs), u"a12:Till:5.0:0.0:NULL"_qs);

    // Without any list the stored lines stay; an empty list clears them; "items" replaces them.
    reply(kVouchers, page(json::array({voucher(1, "V-1"), voucher(2, "V-2", {{"items", json::array()}})})));
    pull();
    EXPECT_EQ(lines(u"1"_qs), u"a12:Cash:50.0:0.0:in, :Gone:0.0:50.0:NULL"_qs);
    EXPECT_EQ(lines(u"2"_qs), QString());
    // Voucher 1 had two lines and is left with one: a list replaces the old lines and does not add
    // to them. The missing name and amounts become empty and 0.
    reply(kVouchers, page(json::array({voucher(1, "V-1", {{"items", json::array({{{"account_id", 12}}})}})})));
    pull();
    EXPECT_EQ(lines(u"1"_qs), u"a12::0.0:0.0:NULL"_qs);
    EXPECT_EQ(one(u"SELECT count(*) FROM vouchers"_qs), u"2"_qs);
}

TEST_F(VoucherPullTest, anUnconfirmedVoucherIsClaimedByItsKeyThenByItsNumber)
{
    localVoucher(u"keyed"_qs, std::nullopt, u"RV-1"_qs);
    exec(u"UPDATE vouchers SET idempotency_key = 'k-1' WHERE id = 'keyed'"_qs);
    localVoucher(u"numbered"_qs, std::nullopt, u"RV-2"_qs);
    localVoucher(u"confirmed"_qs, u"77"_qs, u"RV-3"_qs);
    // A stored cursor makes this a delta pull. In a full one the sweep would delete confirmed,
    // because server id 77 is not in the reply.
    SyncTimestamps::touch(scope.preferences(), u"vouchers"_qs, u"2026-01-01T00:00:00.000Z"_qs);
    // The key is tried first: voucher 1 takes keyed although the numbers differ, and RV-1 becomes
    // RV-9. Voucher 2 takes numbered by RV-2, so voucher 4 with the same number gets a new row.
    // Voucher 3 also gets one, since confirmed already belongs to 77. That makes 3 + 2 = 5 rows.
    reply(kVouchers, page(json::array({voucher(1, "RV-9", {{"idempotency_key", "k-1"}}), voucher(2, "RV-2"),
                                       voucher(3, "RV-3"), voucher(4, "RV-2")})));
    LogCapture log;
    pull();
    EXPECT_EQ(column(u"SELECT id || '=' || IFNULL(server_id, 'NULL') || '/' || voucher_number FROM vouchers "
                     "WHERE id IN ('keyed', 'numbered', 'confirmed') ORDER BY id"_qs),
              (QStringList{u"confirmed=77/RV-3"_qs, u"keyed=1/RV-9"_qs, u"numbered=2/RV-2"_qs}));
    EXPECT_EQ(one(u"SELECT count(*) FROM vouchers"_qs), u"5"_qs)
        << "a confirmed voucher is never taken by number, and a number is claimed once";
    EXPECT_TRUE(log.contains(u"syncVouchers: reclaimed orphan by idempotency_key → server_id=1"_qs));
    EXPECT_TRUE(log.contains(u"syncVouchers: reclaimed orphan voucher_number=RV-2 → server_id=2"_qs));
}

TEST_F(VoucherPullTest, reversalLinksNameTheLocalVoucherOnceItIsHere)
{
    localVoucher(u"old"_qs, u"10"_qs, u"JV-10"_qs);
    SyncTimestamps::touch(scope.preferences(), u"vouchers"_qs, u"2026-01-01T00:00:00.000Z"_qs);
    // Voucher 12 names 13, which comes later in the list, so the link can be settled only once 13
    // has a local id. 555 is neither stored nor listed and stays as the server id, and the
    // unreadable "never" leaves reversed_at NULL.
    reply(kVouchers,
          page(json::array({voucher(11, "JV-11", {{"reverse_of_id", 10}, {"reversed_at", "2026-03-02T00:00:00Z"}}),
                            voucher(12, "JV-12", {{"reversed_by_voucher_id", "13"}}),
                            voucher(13, "JV-13", {{"reverse_of_id", 12}}),
                            voucher(14, "JV-14", {{"reverse_of_id", 555}, {"reversed_at", "never"}})})));
    pull();
    const auto links = [this](const char *serverId) {
        return one(u"SELECT IFNULL(reverse_of_id, 'NULL') || '/' || IFNULL(reversed_by_voucher_id, 'NULL') || '/' || "
                   "IFNULL(reversed_at, 'NULL') FROM vouchers WHERE server_id = ?"_qs,
                   {QString::fromLatin1(serverId)});
    };
    const QString twelve = one(u"SELECT id FROM vouchers WHERE server_id = '12'"_qs);
    const QString thirteen = one(u"SELECT id FROM vouchers WHERE server_id = '13'"_qs);
    EXPECT_EQ(links("11"),
              u"old/NULL/"_qs + QString::number(QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC).toSecsSinceEpoch()));
    EXPECT_EQ(links("12"), u"NULL/"_qs + thirteen + u"/NULL"_qs) << "a link to a voucher later in the run";
    EXPECT_EQ(links("13"), twelve + u"/NULL/NULL"_qs);
    EXPECT_EQ(links("14"), u"555/NULL/NULL"_qs) << "a voucher not here keeps its server id";
}

TEST_F(VoucherPullTest, pagesAreWalkedByThePaginationTotalInsideData)
{
    // The total rules the walk, not the length of a page: with a limit of 200, 450 vouchers need
    // three pages (200 + 200 + 50), and three are asked for although each reply brings one record.
    // The total may be text, integer or decimal.
    reply(kVouchers, page(json::array({voucher(1, "V-1")}), "450"));
    reply(kVouchers, page(json::array({voucher(2, "V-2")}), 450));
    reply(kVouchers, page(json::array({voucher(3, "V-3")}), 450.0));
    pull();
    EXPECT_EQ(sent(kVouchers, u"offset"_qs), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs}));
    EXPECT_EQ(sent(kVouchers, u"limit"_qs), (QStringList{u"200"_qs, u"200"_qs, u"200"_qs}));
    EXPECT_EQ(one(u"SELECT count(*) FROM vouchers"_qs), u"3"_qs);
    EXPECT_EQ(cursor(), PullFixture::notedText());
}

TEST_F(VoucherPullTest, theCursorMovesOnlyAfterACompleteWalk)
{
    struct Case
    {
        const char *name;
        std::vector<QByteArray> replies;
        bool moves;
    };
    const QByteArray full = QByteArray::fromStdString(page(json::array({voucher(1, "V-1")}), 250).dump());
    const std::vector<Case> cases{
        {"complete", {full, QByteArray::fromStdString(page(json::array({voucher(2, "V-2")}), 250).dump())}, true},
        {"nothing listed", {QByteArray::fromStdString(page(json::array()).dump())}, true},
        {"html page first", {"<html>maintenance</html>"}, false},
        {"html page second", {full, "<html>maintenance</html>"}, false},
        {"a bare list", {"[{\"id\": 1}]"}, false},
    };
    for (const Case &c : cases) {
        // Setting the cursor again undoes the move of an earlier case and keeps each pull a delta,
        // so the empty list of the second case deletes nothing.
        SyncTimestamps::touch(scope.preferences(), u"vouchers"_qs, u"2026-01-01T00:00:00.000Z"_qs);
        for (const QByteArray &body : c.replies)
            replyRaw(kVouchers, body);
        pull();
        EXPECT_EQ(cursor(), c.moves ? PullFixture::notedText() : u"2026-01-01T00:00:00.000Z"_qs) << c.name;
    }
    EXPECT_EQ(one(u"SELECT count(*) FROM vouchers"_qs), u"2"_qs) << "pages read again are written once";
}

TEST_F(VoucherPullTest, aFailedRequestReachesTheCallerAndLeavesTheCursor)
{
    reply(kVouchers, page(json::array({voucher(1, "V-1")}), 250));
    reply(kVouchers, {{"message", "boom"}}, 500);
    // An error status is thrown to the caller, whereas an HTML page ends the walk without
    // throwing. Page one was stored before page two failed, so voucher 1 stays.
    EXPECT_ANY_THROW(pull());
    EXPECT_FALSE(cursor());
    EXPECT_EQ(one(u"SELECT count(*) FROM vouchers WHERE server_id = '1'"_qs), u"1"_qs) << "page 1 stays";
}

TEST_F(VoucherPullTest, aCompleteFullPullRemovesTheVouchersTheServerNoLongerLists)
{
    localVoucher(u"gone"_qs, u"90"_qs, u"JV-90"_qs);
    localVoucher(u"unsent"_qs, std::nullopt, u"JV-local"_qs);
    // A total of 250 promises a second page; with HTML in its place voucher 90 may still be listed
    // there, so nothing may be deleted.
    reply(kVouchers, page(json::array({voucher(1, "V-1")}), 250));
    replyRaw(kVouchers, "<html>busy</html>");
    pull();
    EXPECT_EQ(one(u"SELECT count(*) FROM vouchers WHERE id = 'gone'"_qs), u"1"_qs) << "the walk was not complete";

    // The broken walk stored no cursor, so this is a full pull again, now complete: gone is
    // deleted with its line, while unsent, having no server id, is kept.
    reply(kVouchers, page(json::array({voucher(1, "V-1")})));
    pull();
    EXPECT_EQ(column(u"SELECT id FROM vouchers WHERE id IN ('gone', 'unsent')"_qs), QStringList{u"unsent"_qs});
    EXPECT_EQ(one(u"SELECT count(*) FROM voucher_items WHERE voucher_id = 'gone'"_qs), u"0"_qs);

    localVoucher(u"gone-too"_qs, u"91"_qs, u"JV-91"_qs);
    // The last pull stored a cursor, so this one asks for changes alone, and the absence of 91
    // does not mean that the server dropped it.
    reply(kVouchers, page(json::array({voucher(1, "V-1")})));
    pull();
    EXPECT_EQ(one(u"SELECT count(*) FROM vouchers WHERE id = 'gone-too'"_qs), u"1"_qs) << "a delta pull keeps it";
}

TEST_F(VoucherPullTest, unsentPurchasePaymentsGoUnlessAQueuedChangeStillNeedsThem)
{
    struct Case
    {
        const char *status; // of the voucher's queue row; nullptr: none
        bool kept;
    };
    // A pending, in_progress or failed queue row may still have to send the voucher, so it is
    // kept. No row or a completed one leaves nothing to send, so pv-0 and pv-1 go, the 2 in the
    // log message.
    const std::vector<Case> cases{
        {nullptr, false}, {"completed", false}, {"pending", true}, {"in_progress", true}, {"failed", true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString id = u"pv-"_qs + QString::number(i);
        localVoucher(id, std::nullopt, id, u"PURCHASE_PV"_qs);
        if (cases[i].status)
            await(db().transaction([&](SqlConnection &c) {
                TableRows::insertRow(c, u"sync_queue"_qs,
                                     {{u"entity_type"_qs, u"voucher"_qs},
                                      {u"entity_id"_qs, id},
                                      {u"status"_qs, QString::fromLatin1(cases[i].status)}});
            }));
    }
    // Each of these two misses one condition of the clean-up: journal is unsent but of another
    // type, and sent-pv has the type but also a server id.
    localVoucher(u"journal"_qs, std::nullopt, u"JV-local"_qs, u"JV"_qs);
    localVoucher(u"sent-pv"_qs, u"80"_qs, u"PV-80"_qs, u"PURCHASE_PV"_qs);
    SyncTimestamps::touch(scope.preferences(), u"vouchers"_qs, u"2026-01-01T00:00:00.000Z"_qs);
    // The clean-up runs after a walk cut short too.
    replyRaw(kVouchers, "<html>busy</html>");
    LogCapture log;
    pull();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(one(u"SELECT count(*) FROM vouchers WHERE id = ?"_qs, {u"pv-"_qs + QString::number(i)}),
                  cases[i].kept ? u"1"_qs : u"0"_qs)
            << (cases[i].status ? cases[i].status : "no queue row");
    EXPECT_EQ(column(u"SELECT id FROM vouchers WHERE id IN ('journal', 'sent-pv') ORDER BY id"_qs),
              (QStringList{u"journal"_qs, u"sent-pv"_qs}));
    EXPECT_EQ(one(u"SELECT count(*) FROM voucher_items WHERE voucher_id IN ('pv-0', 'pv-1')"_qs), u"0"_qs);
    EXPECT_TRUE(log.contains(u"syncVouchers: purging 2 legacy orphan PURCHASE_PV vouchers"_qs));
}

TEST_F(VoucherPullTest, aPullOfVouchersAloneAfterAFullPullEmptiedTheMapsResolvesFromTheTables)
{
    // A wrong entry shows whether the map was emptied: had it survived, the line would begin with
    // stale instead of a12. With the maps empty, syncVouchers has to find contact 7 and account 12
    // in the tables.
    maps.accounts.insert(u"12"_qs, u"stale"_qs);
    maps.clearForFullPull();
    reply(kVouchers,
          page(json::array({voucher(1, "V-1", {{"contact_id", 7}, {"lines", json::array({{{"account_id", 12}}})}})})));
    PullContext ctx = context();
    await(EntityMappers::syncVouchers(ctx));
    EXPECT_EQ(one(u"SELECT contact_id FROM vouchers WHERE server_id = '1'"_qs), u"c7"_qs);
    EXPECT_EQ(lines(u"1"_qs), u"a12::0.0:0.0:NULL"_qs);
}
