/*
 * Checks the contact repository in two halves: its reads, over four fixed rows, and its writes,
 * together with the sync queue they fill. The tests for writes compare the stored row with the
 * queued request, because the two must change together or not at all. What a write queues depends
 * on whether the contact has a server id and on the status of the changes already waiting, so
 * those tests set a row's status by hand to stand for a push that is running or has failed.
 */
#include "features/contacts/data/contact_repository.h"

#include "core/app_scope.h"
#include "catalogue_writes.h"
#include "core/db/app_database.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Only reads are tested here, so the rows go straight into the table and nobody is signed in.
class ContactRepositoryTest : public ::testing::Test
{
protected:
    // One customer, one supplier, one with both roles and one with none, so that each filter gives
    // a different set. The "%" in the last name is there for the search cases.
    void SetUp() override
    {
        store(u"c1"_qs, u"Zaid Stores"_qs, u"0551234567"_qs, std::nullopt, true, false);
        store(u"c2"_qs, u"Amal"_qs, std::nullopt, u"amal@shop.test"_qs, false, true);
        store(u"c3"_qs, u"Both Ways"_qs, u"0559990000"_qs, std::nullopt, true, true);
        store(u"c4"_qs, u"50% Off Ltd"_qs, std::nullopt, std::nullopt, false, false);
    }
    void store(const QString &id, const QString &name, std::optional<QString> phone, std::optional<QString> email,
               bool customer, bool supplier)
    {
        ContactsCompanion row = ContactsCompanion::insert(id, name);
        row.phone = phone;
        row.email = email;
        row.isCustomer = customer;
        row.isSupplier = supplier;
        await(scope.database().insert(row));
    }
    // Takes the first result of a watch. The watch is declared after the rows its callback fills,
    // so it is destroyed before them. If nothing arrives in time the expectation fails and an
    // empty list is returned.
    QStringList names(std::optional<QString> search, std::optional<QString> type)
    {
        std::optional<std::vector<Contact>> rows;
        auto watch = repository().watchAll(search, type, [&](const std::vector<Contact> &r) { rows = r; });
        EXPECT_TRUE(waitUntil([&] { return rows.has_value(); }));
        QStringList out;
        for (const Contact &c : rows.value_or(std::vector<Contact>{}))
            out << c.name;
        return out;
    }
    ContactRepository &repository() { return scope.appScope().service<ContactRepository>(); }
    TestScope scope;
};

TEST_F(ContactRepositoryTest, GetByIdGivesTheRowOrNothing)
{
    const auto found = await(repository().getById(u"c2"_qs));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, u"Amal"_qs);
    EXPECT_FALSE(await(repository().getById(u"nobody"_qs)));
}

TEST_F(ContactRepositoryTest, WatchAllSearchesNamePhoneAndEmailWithinTheType)
{
    struct Case
    {
        std::optional<QString> search;
        std::optional<QString> type;
        QStringList names;
    };
    // An empty search filters nothing, and neither does a type that is not known, such as
    // "partner". Search and type both have to match: "055" is in two phones, but only Both Ways is
    // also a supplier. The case with a quote in it is looked up as ordinary text and finds no one.
    const std::vector<Case> cases{
        // Byte order: digits before capitals.
        {std::nullopt, std::nullopt, {u"50% Off Ltd"_qs, u"Amal"_qs, u"Both Ways"_qs, u"Zaid Stores"_qs}},
        {u""_qs, u"customer"_qs, {u"Both Ways"_qs, u"Zaid Stores"_qs}},
        {std::nullopt, u"supplier"_qs, {u"Amal"_qs, u"Both Ways"_qs}},
        {std::nullopt, u"partner"_qs, {u"50% Off Ltd"_qs, u"Amal"_qs, u"Both Ways"_qs, u"Zaid Stores"_qs}},
        {u"1234"_qs, std::nullopt, {u"Zaid Stores"_qs}},
        {u"shop.test"_qs, std::nullopt, {u"Amal"_qs}},
        {u"055"_qs, u"supplier"_qs, {u"Both Ways"_qs}},
        // "%" and "_" keep their LIKE meaning.
        {u"5%L"_qs, std::nullopt, {u"50% Off Ltd"_qs}},
        {u"A_al"_qs, std::nullopt, {u"Amal"_qs}},
        {u"x' OR 1=1 --"_qs, std::nullopt, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(c.search, c.type), c.names)
            << (c.search ? c.search->toStdString() : "none") << " / " << (c.type ? c.type->toStdString() : "none");
}

TEST_F(ContactRepositoryTest, WatchAllFollowsTheTable)
{
    std::vector<std::vector<Contact>> seen;
    auto watch = repository().watchAll(std::nullopt, u"supplier"_qs,
                                       [&](const std::vector<Contact> &rows) { seen.push_back(rows); });
    // The first result is awaited before the insert, so that the insert is seen as a second one.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    store(u"c5"_qs, u"New Supplier"_qs, std::nullopt, std::nullopt, false, true);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    // Amal and Both Ways were suppliers already; the new row makes three.
    EXPECT_EQ(seen.back().size(), 3u);
}

} // namespace

// The register's writes: each commits with its queued change, and what is queued is what the
// server must end up holding, whether the contact has reached it yet or not.
namespace {

using json = nlohmann::ordered_json;

class ContactWritesTest : public ::testing::Test
{
protected:
    void SetUp() override { signInOffline(scope); }

    ContactRepository &repository() { return scope.appScope().service<ContactRepository>(); }
    std::optional<Contact> stored(const QString &id) { return await(repository().getById(id)); }
    std::vector<SyncQueueData> queued() { return queuedChanges(scope); }
    // Plays the part of the push, which is not running here, by moving a queued change to the
    // given status.
    void setStatus(qint64 row, const QString &status)
    {
        await(scope.database().rawExecute(u"UPDATE sync_queue SET status = ? WHERE id = ?"_qs, {status, row},
                                          {u"sync_queue"_qs}));
    }
    // A contact the server already holds, as the pull leaves it.
    QString synced(const QString &serverId, qint64 version)
    {
        const QString id = u"6f1d2c3b-4a5e-4f60-8a7b-9c0d1e2f3a4b"_qs;
        ContactsCompanion row = ContactsCompanion::insert(id, u"Zaid Stores"_qs);
        row.serverId = serverId;
        row.phone = u"0551234567"_qs;
        row.email = u"zaid@shop.test"_qs;
        row.address = u"Olaya St."_qs;
        row.taxNumber = u"300011"_qs;
        row.isCustomer = true;
        row.version = version;
        row.synced = true;
        await(scope.database().insert(row));
        return id;
    }
    // Phone, address and tax number stay unset and the balance is not zero, so a test can see
    // which values are left out of a payload.
    static ContactFields amal()
    {
        ContactFields f;
        f.name = u"Amal"_qs;
        f.email = u"amal@shop.test"_qs;
        f.isSupplier = true;
        f.balance = 250;
        return f;
    }

    TestScope scope;
};

TEST_F(ContactWritesTest, ACreationStoresTheRowAndQueuesOnlyWhatTheServerTakes)
{
    const QString id = await(repository().create(amal()));
    const std::optional<Contact> row = stored(id);
    ASSERT_TRUE(row);
    // The length of a UUID written with its hyphens.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(row->name, u"Amal"_qs);
    EXPECT_FALSE(row->phone);
    EXPECT_EQ(row->email, u"amal@shop.test"_qs);
    EXPECT_TRUE(row->isSupplier);
    EXPECT_FALSE(row->isCustomer);
    EXPECT_DOUBLE_EQ(row->balance, 250.0);
    // A new contact starts at version 1, unsynced and without a server id.
    EXPECT_EQ(row->version, 1);
    EXPECT_FALSE(row->synced);
    EXPECT_FALSE(row->serverId);

    const std::vector<SyncQueueData> rows = queued();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].endpoint, u"/contacts"_qs);
    EXPECT_EQ(rows[0].method, u"POST"_qs);
    EXPECT_EQ(rows[0].operation, u"create"_qs);
    EXPECT_EQ(rows[0].entityType, u"contact"_qs);
    EXPECT_EQ(rows[0].entityId, id);
    EXPECT_EQ(rows[0].priority, 1);
    EXPECT_FALSE(rows[0].idempotencyKey.isEmpty());
    // Absent texts are left out; the balance and the version never go.
    EXPECT_EQ(rows[0].payload, uR"({"name_ar":"Amal","name_en":"Amal","email":"amal@shop.test","is_customer":false,)"
                               uR"("is_supplier":true,"is_employee":false,"contact_type":"individual"})"_qs);
}

TEST_F(ContactWritesTest, AWriteWhoseChangeCannotBeQueuedIsNotStored)
{
    const QString known = synced(u"41"_qs, 3);
    // From here on every insert into the queue fails. Each write must then undo its change to the
    // contact too, or the register would hold something the server never hears of.
    refuseQueueInserts(scope);
    EXPECT_ANY_THROW(await(repository().create(amal())));
    ContactFields renamed = amal();
    EXPECT_ANY_THROW(await(repository().update(known, renamed)));
    EXPECT_ANY_THROW(await(repository().remove(known)));

    const std::vector<Contact> all = await(scope.database().select(ContactsTable{}));
    // One row means that the creation was undone and the deletion as well; the old name and the
    // synced flag show the same for the edit.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, u"Zaid Stores"_qs);
    EXPECT_TRUE(all[0].synced);
    EXPECT_TRUE(queued().empty());
}

TEST_F(ContactWritesTest, AnEditBeforeTheCreationIsSentTravelsInTheCreation)
{
    const QString id = await(repository().create(amal()));
    ContactFields edited = amal();
    edited.name = u"Amal Trading"_qs;
    edited.email.reset();
    edited.phone = u"+966500000001"_qs;
    await(repository().update(id, edited));

    const std::vector<SyncQueueData> rows = queued();
    ASSERT_EQ(rows.size(), 1u) << "the edit adds no change of its own";
    EXPECT_EQ(rows[0].operation, u"create"_qs);
    // The waiting POST is rewritten with the new values. The email, now cleared, is simply absent,
    // since the server has no older value that needs clearing.
    EXPECT_EQ(rows[0].payload,
              uR"({"name_ar":"Amal Trading","name_en":"Amal Trading","phone":"+966500000001","is_customer":false,)"
              uR"("is_supplier":true,"is_employee":false,"contact_type":"individual"})"_qs);
    EXPECT_EQ(stored(id)->email, std::nullopt);
}

TEST_F(ContactWritesTest, AnEditWhileTheCreationIsOnItsWayWaitsForTheServersId)
{
    const QString id = await(repository().create(amal()));
    const SyncQueueData creation = queued().front();
    // Once the creation is being sent its payload can no longer be changed, so the edit needs a
    // request of its own.
    setStatus(creation.id, u"in_progress"_qs);
    ContactFields edited = amal();
    edited.name = u"Amal Trading"_qs;
    await(repository().update(id, edited));

    const std::vector<SyncQueueData> rows = queued();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].payload, creation.payload) << "what is on its way is left alone";
    // There is no server id to put in the path yet, so the local id stands there between "%LOCAL_"
    // and "%" as a placeholder.
    EXPECT_EQ(rows[1].endpoint, u"/contacts/%LOCAL_"_qs + id + u'%');
    EXPECT_EQ(rows[1].method, u"PUT"_qs);
    EXPECT_EQ(rows[1].operation, u"update"_qs);
    EXPECT_EQ(json::parse(rows[1].payload.toStdString())["name_en"], "Amal Trading");
}

TEST_F(ContactWritesTest, AnEditOfAKnownContactWritesAndSendsEveryValueClearedOnesIncluded)
{
    const QString id = synced(u"41"_qs, 3);
    // Every optional text is left unset, which in an edit means "clear it" and not "leave it as it
    // was".
    ContactFields cleared;
    cleared.name = u"Zaid"_qs;
    cleared.isCustomer = true;
    cleared.isEmployee = true;
    cleared.balance = -2.5;
    await(repository().update(id, cleared));

    const std::optional<Contact> row = stored(id);
    ASSERT_TRUE(row);
    for (const auto &text : {row->phone, row->email, row->address, row->taxNumber})
        EXPECT_FALSE(text) << "a cleared field is cleared in the register too";
    EXPECT_DOUBLE_EQ(row->balance, -2.5);
    EXPECT_FALSE(row->synced);
    // The version is not raised by a local edit. It goes out in the payload as the one the edit
    // was based on.
    EXPECT_EQ(row->version, 3);
    EXPECT_EQ(row->serverId, u"41"_qs);

    const std::vector<SyncQueueData> rows = queued();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].endpoint, u"/contacts/41"_qs);
    EXPECT_EQ(rows[0].method, u"PUT"_qs);
    EXPECT_EQ(rows[0].operation, u"update"_qs);
    // Unlike a creation, an edit sends cleared texts as empty strings, because a key left out
    // would not clear the server's value. The balance of -2.5 is stored locally but not sent.
    EXPECT_EQ(rows[0].payload, uR"({"name_ar":"Zaid","name_en":"Zaid","phone":"","email":"","address":"",)"
                               uR"("is_customer":true,"is_supplier":false,"is_employee":true,"tax_number":"",)"
                               uR"("version":3})"_qs)
        << "cleared, which the server does not take for \"not given\"";
}

TEST_F(ContactWritesTest, ASecondEditBeforeThePushReplacesTheFirstUnderAFreshKey)
{
    const QString id = synced(u"41"_qs, 3);
    ContactFields first = amal();
    first.name = u"First"_qs;
    await(repository().update(id, first));
    const SyncQueueData queuedFirst = queued().front();
    // The first edit is made to look given up after ten tries, to show that the second one does
    // not inherit its state.
    await(scope.database().rawExecute(u"UPDATE sync_queue SET status = 'failed', retry_count = 10 WHERE id = ?"_qs,
                                      {queuedFirst.id}, {u"sync_queue"_qs}));
    ContactFields second = amal();
    second.name = u"Second"_qs;
    await(repository().update(id, second));

    const std::vector<SyncQueueData> rows = queued();
    ASSERT_EQ(rows.size(), 1u) << "one PUT, carrying the last values";
    EXPECT_EQ(json::parse(rows[0].payload.toStdString())["name_en"], "Second");
    // The new values start over as pending with no retries. The key has to change with them, as a
    // server that had seen the old key could take the new body for a repeat of the first request.
    EXPECT_EQ(rows[0].status, u"pending"_qs);
    EXPECT_EQ(rows[0].retryCount, 0);
    EXPECT_NE(rows[0].idempotencyKey, queuedFirst.idempotencyKey);

    // One already on its way is left to finish; the edit follows it.
    setStatus(rows[0].id, u"in_progress"_qs);
    await(repository().update(id, first));
    // The request being sent is not rewritten, so the later edit is queued behind it as a second
    // change.
    ASSERT_EQ(queued().size(), 2u);
    EXPECT_EQ(json::parse(queued()[1].payload.toStdString())["name_en"], "First");
}

TEST_F(ContactWritesTest, AContactNeverSentLeavesNothingQueuedWhenDeleted)
{
    // A creation that has failed is treated like one still waiting: in both cases the contact can
    // be dropped locally without telling the server.
    for (const QString &status : {u"pending"_qs, u"failed"_qs}) {
        SCOPED_TRACE(status.toStdString());
        const QString id = await(repository().create(amal()));
        // Marked as on its way only so that the edit below is queued separately. The creation is
        // then put back to the tested status, leaving two changes for the deletion to clear.
        setStatus(queued().front().id, u"in_progress"_qs);
        await(repository().update(id, amal())); // a PUT waiting for the server's id
        setStatus(queued().front().id, status);
        await(repository().remove(id));
        EXPECT_FALSE(stored(id));
        // Both the POST and the PUT behind it must go. This also leaves the queue empty for the
        // next pass, where front() has to be the new creation.
        EXPECT_TRUE(queued().empty()) << "nothing would bring the contact back on the server";
    }
}

// While the POST is being sent there is no server id to delete by, and the server may be about to
// create the contact. The deletion is refused with an exception, and both the row and its queued
// creation stay.
TEST_F(ContactWritesTest, AContactWhoseCreationIsOnItsWayIsNotDeleted)
{
    const QString id = await(repository().create(amal()));
    setStatus(queued().front().id, u"in_progress"_qs);
    EXPECT_THROW(await(repository().remove(id)), ContactInFlightException);
    EXPECT_TRUE(stored(id));
    EXPECT_EQ(queued().size(), 1u);
}

TEST_F(ContactWritesTest, AKnownContactsDeletionReplacesItsUnsentEdits)
{
    const QString id = synced(u"41"_qs, 3);
    // Leaves an unsent PUT in the queue, which the deletion must take out: only the DELETE
    // remains.
    await(repository().update(id, amal()));
    await(repository().remove(id));
    EXPECT_FALSE(stored(id));
    const std::vector<SyncQueueData> rows = queued();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].endpoint, u"/contacts/41"_qs);
    EXPECT_EQ(rows[0].method, u"DELETE"_qs);
    EXPECT_EQ(rows[0].operation, u"delete"_qs);
    // The row is gone from the register by now, so the queued change itself carries the server id.
    EXPECT_EQ(rows[0].payload, uR"({"server_id":"41"})"_qs);
}

TEST_F(ContactWritesTest, AServerIdThatCannotStandInAPathQueuesNothing)
{
    // The id would become part of the endpoint, and its slashes and dots would point the request
    // at another path. Both writes throw, and the stored contact keeps its old values.
    const QString id = synced(u"41/../orders"_qs, 3);
    EXPECT_ANY_THROW(await(repository().update(id, amal())));
    EXPECT_ANY_THROW(await(repository().remove(id)));
    EXPECT_EQ(stored(id)->name, u"Zaid Stores"_qs);
    EXPECT_TRUE(queued().empty());
}

// Editing or deleting an id that is not in the register is no error: neither call throws, no row
// is created by the edit, and nothing is queued.
TEST_F(ContactWritesTest, AnUnknownIdChangesNothing)
{
    await(repository().update(u"nobody"_qs, amal()));
    await(repository().remove(u"nobody"_qs));
    EXPECT_TRUE(await(scope.database().select(ContactsTable{})).empty());
    EXPECT_TRUE(queued().empty());
}

} // namespace
