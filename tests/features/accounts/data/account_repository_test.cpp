/*
 * Runs AccountRepository on a database of its own and checks what a write leaves in the account
 * rows, in the queue of changes for the server and in the streams. Starting rows go in through
 * store, which bypasses the repository and so queues nothing; create, update and remove then go
 * through the repository, which queues as it writes. Where a write must be refused or fails, rows
 * and queue are compared with their state before it.
 */
#include "features/accounts/data/account_exceptions.h"
#include "features/accounts/data/account_repository.h"

#include "catalogue_writes.h"
#include "db_probe.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/db/app_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Null becomes no value, while an empty text stays an empty text, so nullptr in the tables below
// leaves the column NULL.
std::optional<QString> textOrNone(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Values are given by position. A row can stop at the last one it needs, but to reach a later one,
// those before it must be written out.
struct Stored
{
    const char *id;
    const char *code;
    const char *name;
    const char *type = "asset";
    const char *parent = nullptr;
    const char *nameAr = nullptr;
    const char *role = nullptr;
    bool active = true;
    bool system = false;
    const char *serverId = nullptr;
    qint64 createdAt = 1'700'000'000;
};

// Rows as the pull leaves them: synced, nothing queued.
void store(AppDatabase &db, std::initializer_list<Stored> rows)
{
    for (const Stored &s : rows) {
        // The nature is debit for each stored row, whatever its type.
        AccountsCompanion row =
            AccountsCompanion::insert(QString::fromUtf8(s.id), QString::fromUtf8(s.code), QString::fromUtf8(s.name),
                                      QString::fromUtf8(s.type), QStringLiteral("debit"));
        row.parentId = textOrNone(s.parent);
        row.nameAr = textOrNone(s.nameAr);
        row.defaultFor = textOrNone(s.role);
        row.active = s.active;
        row.isSystem = s.system;
        row.serverId = textOrNone(s.serverId);
        // Starting from true lets a later false show that the write under test cleared it.
        row.synced = true;
        row.createdAt = DateTime::fromUnixSeconds(s.createdAt);
        await(db.insert(row));
    }
}

// A small chart: two roots of each of two types, children under Cash and Banks, one deleted.
void storeChart(AppDatabase &db)
{
    // Equity stands before liabilities although 3000 sorts after 2000, so a list left in insertion
    // order fails. The two inactive rows, old-till and old-root, have types or parents that the
    // streams ask for and would show up if the filter on active were lost.
    store(db, {{"assets", "1000", "Assets", "asset", nullptr, "الأصول"},
               {"cash", "1100", "Cash", "asset", "assets", "النقدية"},
               {"main-cash", "1110", "Main Cash", "asset", "cash", "الصندوق الرئيسي"},
               {"petty", "1111", "Petty Cash", "asset", "cash"},
               {"old-till", "1112", "Old Till", "asset", "cash", nullptr, nullptr, false},
               {"bank", "1200", "Bank 11", "asset", "assets"},
               {"equity", "3000", "Equity", "equity"},
               {"liabilities", "2000", "Liabilities", "liability"},
               {"expenses", "5000", "Expenses", "expense"},
               {"rent", "5100", "Rent", "expense", "expenses", "إيجار 11"},
               {"old-root", "0001", "Old Root", "asset", nullptr, nullptr, nullptr, false}});
}

// Sets just the four values given here. The rest keep the defaults of AccountFields, which the
// payload tests show as no parent, no role, no sub type and an opening balance of 0.
AccountFields fields(const char *code, const char *name)
{
    AccountFields f;
    f.code = QString::fromUtf8(code);
    f.name = QString::fromUtf8(name);
    f.type = QStringLiteral("asset");
    f.nature = QStringLiteral("debit");
    return f;
}

// Every value given, as the account form sends it.
AccountFields everyValue()
{
    AccountFields f = fields("1130", "Card Float");
    f.nameAr = QStringLiteral("عهدة البطاقات");
    // A local id, not a code; the chart's Cash has it.
    f.parentId = QStringLiteral("cash");
    f.isParent = true;
    f.defaultFor = QStringLiteral("petty_cash");
    f.subType = QStringLiteral("asset_cash");
    f.reconcile = true;
    f.deprecated = false;
    f.openingBalance = 50;
    return f;
}

class AccountRepositoryTest : public ::testing::Test
{
protected:
    void SetUp() override { signInOffline(scope); }
    AccountRepository &repo() { return scope.appScope().service<AccountRepository>(); }
    AppDatabase &db() { return scope.database(); }
    // getById returns inactive rows too, so a deleted account can still be examined.
    std::optional<Account> row(const QString &id) { return await(repo().getById(id)); }
    // Reads the table without a filter and in id order, so two snapshots compare with == and a
    // change to an inactive row shows as well.
    std::vector<Account> allRows() { return await(db().select(AccountsTable{}, {}, {}, QStringLiteral("id"))); }
    // There is no WHERE: each row in the queue takes the status.
    void markQueue(const QString &status) { execute(db(), u"UPDATE sync_queue SET status = ?"_qs, {status}); }

    // Keeps the order of the rows, so comparing codes also checks the sorting.
    static QStringList codes(const std::vector<Account> &rows)
    {
        QStringList out;
        for (const Account &a : rows)
            out << a.code;
        return out;
    }

    // What a watch gives first.
    template <class Start> QStringList firstCodes(Start start)
    {
        std::optional<QStringList> got;
        // The watch is held in a local so that it lives through the wait. The callback writes to
        // got, which is declared first and so outlives the watch.
        auto watch = start([&](const std::vector<Account> &rows) { got = codes(rows); });
        EXPECT_TRUE(waitUntil([&] { return got.has_value(); }));
        // A text that is no code stands for silence, so it cannot pass for an empty list.
        return got.value_or(QStringList{u"<no result>"_qs});
    }

    TestScope scope;
};

} // namespace

TEST_F(AccountRepositoryTest, theRoleGoesToTheEarliestCreatedActiveHolder)
{
    // Creation times are 200, 100 and 50. The row with 50 is inactive, so the role falls to the
    // one with 100.
    store(db(), {{"later", "1102", "Second Till", "asset", nullptr, nullptr, "main_cash", true, false, nullptr, 200},
                 {"first", "1101", "First Till", "asset", nullptr, nullptr, "main_cash", true, false, nullptr, 100},
                 {"gone", "1100", "Gone Till", "asset", nullptr, nullptr, "main_cash", false, false, nullptr, 50},
                 {"old-bank", "1200", "Old Bank", "asset", nullptr, nullptr, "bank", false}});
    auto holder = [&](const char *role) {
        const std::optional<Account> a = await(repo().getDefaultAccount(QString::fromUtf8(role)));
        return a ? a->id : u"<none>"_qs;
    };
    EXPECT_EQ(holder("main_cash"), u"first") << "the deleted, older holder is skipped";
    EXPECT_EQ(holder("bank"), u"<none>") << "an inactive holder is never the answer";
    EXPECT_EQ(holder("cogs"), u"<none>");

    // Nothing hands the role over: the row later held it all along and is now the oldest active
    // holder.
    await(repo().remove(u"first"_qs));
    EXPECT_EQ(holder("main_cash"), u"later");
}

TEST_F(AccountRepositoryTest, aDeletedAccountsCodeCanBeUsedAgain)
{
    store(db(), {{"old", "4100", "Old Sales"}});
    await(repo().remove(u"old"_qs));
    EXPECT_FALSE(await(repo().getByCode(u"4100"_qs)));
    ASSERT_TRUE(await(repo().getById(u"old"_qs))) << "the deleted row stays readable by id";

    // From here two rows hold 4100, one of them inactive, and getByCode has to pass over that one.
    const QString fresh = await(repo().create(fields("4100", "Sales")));
    const std::optional<Account> found = await(repo().getByCode(u"4100"_qs));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, fresh);
}

TEST_F(AccountRepositoryTest, eachStreamListsItsActiveAccountsInItsOrder)
{
    storeChart(db());
    using Start = std::function<std::unique_ptr<QueryWatch>(AccountRepository::Rows)>;
    struct Case
    {
        const char *what;
        Start start;
        QStringList codes;
    };
    AccountRepository &r = repo();
    // Types sort by their text, asset, equity, expense, liability, which is why 5000 comes before
    // 2000 among the roots. A search matches anywhere in the code or in either name, and the one
    // with a quote must be taken as plain text and find nothing.
    const Case cases[] = {
        {"roots by type, then code",
         [&](auto rows) { return r.watchRoots(rows); },
         {u"1000"_qs, u"3000"_qs, u"5000"_qs, u"2000"_qs}},
        {"roots of one type", [&](auto rows) { return r.watchRootsByType(u"expense"_qs, rows); }, {u"5000"_qs}},
        {"children of Cash", [&](auto rows) { return r.watchChildren(u"cash"_qs, rows); }, {u"1110"_qs, u"1111"_qs}},
        {"every asset",
         [&](auto rows) { return r.watchByType(u"asset"_qs, std::nullopt, rows); },
         {u"1000"_qs, u"1100"_qs, u"1110"_qs, u"1111"_qs, u"1200"_qs}},
        {"assets holding \"cash\" in any case",
         [&](auto rows) { return r.watchByType(u"asset"_qs, u"cASH"_qs, rows); },
         {u"1100"_qs, u"1110"_qs, u"1111"_qs}},
        {"all with an empty search",
         [&](auto rows) { return r.watchAll(u""_qs, rows); },
         {u"1000"_qs, u"1100"_qs, u"1110"_qs, u"1111"_qs, u"1200"_qs, u"2000"_qs, u"3000"_qs, u"5000"_qs, u"5100"_qs}},
        // By code (11xx), by the English name "Bank 11" (1200) and by Rent's Arabic name (5100).
        {"all holding \"11\"",
         [&](auto rows) { return r.watchAll(u"11"_qs, rows); },
         {u"1100"_qs, u"1110"_qs, u"1111"_qs, u"1200"_qs, u"5100"_qs}},
        {"all holding an Arabic word", [&](auto rows) { return r.watchAll(u"إيجار"_qs, rows); }, {u"5100"_qs}},
        {"a search that reads as SQL", [&](auto rows) { return r.watchAll(u"' OR 1=1 --"_qs, rows); }, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(firstCodes(c.start), c.codes) << c.what;
}

TEST_F(AccountRepositoryTest, aStreamDeliversAgainAfterEachWrite)
{
    storeChart(db());
    std::vector<QStringList> deliveries;
    auto watch =
        repo().watchChildren(u"cash"_qs, [&](const std::vector<Account> &rows) { deliveries.push_back(codes(rows)); });
    // Compares the newest delivery and waits until it fits, so an extra delivery of an older state
    // does no harm.
    auto delivered = [&](const QStringList &expected) {
        return waitUntil([&] { return !deliveries.empty() && deliveries.back() == expected; });
    };
    ASSERT_TRUE(delivered({u"1110"_qs, u"1111"_qs}));

    AccountFields card = everyValue();
    const QString id = await(repo().create(card));
    EXPECT_TRUE(delivered({u"1110"_qs, u"1111"_qs, u"1130"_qs}));

    // The new code moves the account from last to first among its siblings, so the stream has to
    // sort again, not just replace a row.
    card.code = u"1105"_qs;
    await(repo().update(id, card));
    EXPECT_TRUE(delivered({u"1105"_qs, u"1110"_qs, u"1111"_qs}));

    await(repo().remove(u"petty"_qs));
    EXPECT_TRUE(delivered({u"1105"_qs, u"1110"_qs}));
}

TEST_F(AccountRepositoryTest, eachWriteQueuesItsChangeWithThePayloadInOrder)
{
    storeChart(db());
    // The id 42 turns up in the endpoints and payloads of the update and the deletion, in place of
    // the local id.
    execute(db(), u"UPDATE accounts SET server_id = '42' WHERE id = 'petty'"_qs);
    struct Case
    {
        const char *what;
        std::function<QString(AccountRepository &)> write; // the id written
        const char *endpoint;
        const char *method;
        const char *operation;
        const char *payload; // %1: the id written
    };
    // The cases run in order on one database and nothing is sent in between, so the queue grows by
    // one with each and the deletion acts on the account just updated. Payloads are compared as
    // text, which makes the order of their members part of the check.
    const Case cases[] = {
        {"a creation with every value", [](AccountRepository &r) { return await(r.create(everyValue())); }, "/accounts",
         "POST", "create",
         R"({"local_id":"%1","code":"1130","name_ar":"عهدة البطاقات","name_en":"Card Float","type":"asset",)"
         R"("nature":"debit","parent_id":"cash","is_parent":true,"default_for":"petty_cash","sub_type":"asset_cash",)"
         R"("reconcile":true,"deprecated":false,"opening_balance":50.0})"},
        {"a creation without Arabic name",
         [](AccountRepository &r) {
             // Without an Arabic name, a creation sends the English one as both name_ar and
             // name_en.
             AccountFields f = fields("5200", "Utilities");
             f.type = u"expense"_qs;
             f.deprecated = true;
             return await(r.create(f));
         },
         "/accounts", "POST", "create",
         R"({"local_id":"%1","code":"5200","name_ar":"Utilities","name_en":"Utilities","type":"expense",)"
         R"("nature":"debit","parent_id":null,"is_parent":false,"default_for":null,"sub_type":null,)"
         R"("reconcile":false,"deprecated":true,"opening_balance":0.0})"},
        {"an update of a known account",
         [](AccountRepository &r) {
             AccountFields f = everyValue();
             // An update names its members differently from a creation: server_id for local_id,
             // and name for name_en. The emptied Arabic name goes as an empty text, not as the
             // English name.
             f.nameAr.reset();
             f.openingBalance = 12.5;
             await(r.update(u"petty"_qs, f));
             return u"petty"_qs;
         },
         "/accounts/42", "PUT", "update",
         R"({"server_id":"42","code":"1130","name":"Card Float","name_ar":"","type":"asset","nature":"debit",)"
         R"("parent_id":"cash","is_parent":true,"default_for":"petty_cash","sub_type":"asset_cash",)"
         R"("reconcile":true,"deprecated":false,"opening_balance":12.5})"},
        {"a deletion of a known account",
         [](AccountRepository &r) {
             // The deletion carries the server id alone. The row stays in the table, so the check
             // of synced at the end of the loop works for this case too.
             await(r.remove(u"petty"_qs));
             return u"petty"_qs;
         },
         "/accounts/42", "DELETE", "delete", R"({"server_id":"42"})"},
    };
    size_t seen = 0;
    for (const Case &c : cases) {
        const QString id = c.write(repo());
        const auto queued = queuedChanges(scope);
        // Exactly one new queue row per write, which makes the last one the change to examine.
        ASSERT_EQ(queued.size(), ++seen) << c.what;
        const SyncQueueData &q = queued.back();
        EXPECT_EQ(q.endpoint, QString::fromLatin1(c.endpoint)) << c.what;
        EXPECT_EQ(q.entityId, id) << c.what;
        EXPECT_EQ(q.entityType, u"account"_qs) << c.what;
        EXPECT_EQ(q.method, QString::fromLatin1(c.method)) << c.what;
        EXPECT_EQ(q.operation, QString::fromLatin1(c.operation)) << c.what;
        EXPECT_EQ(q.priority, 1) << c.what;
        EXPECT_EQ(q.status, u"pending"_qs) << c.what;
        EXPECT_FALSE(q.idempotencyKey.isEmpty()) << c.what;
        const QString payload = QString::fromUtf8(c.payload);
        // arg is called only where there is a %1, since Qt warns about a text without a place for
        // the argument.
        EXPECT_EQ(q.payload, payload.contains(u"%1"_qs) ? payload.arg(id) : payload) << c.what;
        const std::optional<Account> written = row(id);
        ASSERT_TRUE(written) << c.what;
        EXPECT_FALSE(written->synced) << c.what;
    }
}

TEST_F(AccountRepositoryTest, aNewAccountIsStoredAsGivenWithItsOpeningBalanceAsCurrent)
{
    const QString id = await(repo().create(fields("5200", "Utilities")));
    std::optional<Account> a = row(id);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->nameAr) << "the English name goes to the server only";
    EXPECT_FALSE(a->serverId);
    EXPECT_TRUE(a->active);
    EXPECT_FALSE(a->isSystem);

    const QString card = await(repo().create(everyValue()));
    a = row(card);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->nameAr, u"عهدة البطاقات"_qs);
    // No row with the id cash exists in this test, so the parent's id is stored as given, without
    // a need for the parent to be there.
    EXPECT_EQ(a->parentId, u"cash"_qs);
    EXPECT_EQ(a->defaultFor, u"petty_cash"_qs);
    EXPECT_EQ(a->subType, u"asset_cash"_qs);
    EXPECT_TRUE(a->isParent);
    EXPECT_TRUE(a->reconcile);
    EXPECT_EQ(a->openingBalance, 50.0);
    EXPECT_EQ(a->currentBalance, 50.0);
}

TEST_F(AccountRepositoryTest, anEditBeforeTheServerKnowsTheAccountTravelsInItsQueuedCreation)
{
    const QString id = await(repo().create(fields("1130", "Card Float")));
    // Taken before the edit, because the rewritten queue row must still carry the same key.
    const QString key = queuedChanges(scope).front().idempotencyKey;

    AccountFields edited = everyValue();
    edited.code = u"1131"_qs;
    await(repo().update(id, edited));

    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u) << "no update can be sent before the server id is known";
    EXPECT_EQ(queued[0].operation, u"create"_qs);
    EXPECT_EQ(queued[0].idempotencyKey, key) << "a creation already sent once is answered by its key";
    // The payload is rebuilt from the edited values in the form of a creation, with local_id and
    // name_en, although the call was an update.
    EXPECT_EQ(queued[0].payload,
              QStringLiteral(
                  R"({"local_id":"%1","code":"1131","name_ar":"عهدة البطاقات","name_en":"Card Float","type":"asset",)"
                  R"("nature":"debit","parent_id":"cash","is_parent":true,"default_for":"petty_cash",)"
                  R"("sub_type":"asset_cash","reconcile":true,"deprecated":false,"opening_balance":50.0})")
                  .arg(id));
    EXPECT_EQ(row(id)->code, u"1131"_qs);

    // A creation that failed once is still unsent, and takes the edit too.
    markQueue(u"failed"_qs);
    edited.name = u"Card Float B"_qs;
    await(repo().update(id, edited));
    EXPECT_TRUE(queuedChanges(scope)[0].payload.contains(u"\"name_en\":\"Card Float B\""_qs));
}

TEST_F(AccountRepositoryTest, anEditOrDeletionWhileTheCreationIsBeingSentIsRefusedAndWritesNothing)
{
    const QString id = await(repo().create(fields("1130", "Card Float")));
    // The payload may already be on its way. An edit put into it now could be lost, and a deletion
    // could leave an account on the server that is gone here.
    markQueue(u"in_progress"_qs);
    const std::vector<Account> before = allRows();
    const auto queuedBefore = queuedChanges(scope);

    struct Case
    {
        const char *what;
        std::function<void()> write;
    };
    AccountFields edited = fields("1131", "Card Float B");
    // Differs from the stored 0, so a write let through in part would show in the rows.
    edited.openingBalance = 10;
    const Case cases[] = {
        {"update", [&] { await(repo().update(id, edited)); }},
        {"delete", [&] { await(repo().remove(id)); }},
    };
    for (const Case &c : cases) {
        try {
            c.write();
            // ADD_FAILURE does not leave the test, so the comparisons below still run and show
            // what the write changed.
            ADD_FAILURE() << c.what << " went through";
        } catch (const AccountBeingSentException &e) {
            EXPECT_STREQ(e.what(), "Account is being sent to the server; try again shortly") << c.what;
        }
        EXPECT_EQ(allRows(), before) << c.what;
        const auto queued = queuedChanges(scope);
        ASSERT_EQ(queued.size(), queuedBefore.size()) << c.what;
        EXPECT_EQ(queued[0].payload, queuedBefore[0].payload) << c.what;
        EXPECT_EQ(queued[0].status, u"in_progress"_qs) << c.what;
    }
}

TEST_F(AccountRepositoryTest, anUpdateStoresWhatItSendsANullIncluded)
{
    store(db(), {{"cash", "1100", "Cash", "asset", nullptr, nullptr, nullptr, true, false, "7"},
                 {"till", "1110", "Till", "asset", "cash", "الصندوق", "main_cash", true, false, "8"}});
    // Set by SQL because Stored has no member for it. The row now has a value in each column that
    // the update must empty.
    execute(db(), u"UPDATE accounts SET sub_type = 'asset_cash' WHERE id = 'till'"_qs);

    // These fields name no Arabic name, parent, role or sub type. An update replaces the whole
    // account, so what is left out is cleared, not kept.
    await(repo().update(u"till"_qs, fields("1110", "Till")));

    const std::optional<Account> till = row(u"till"_qs);
    ASSERT_TRUE(till);
    EXPECT_FALSE(till->nameAr);
    EXPECT_FALSE(till->parentId) << "the account became a root, as the server is told";
    EXPECT_FALSE(till->defaultFor);
    EXPECT_FALSE(till->subType);
    EXPECT_FALSE(till->synced);
    // Null is what the server keeps as it was: the next pull would put the name, the parent, the
    // role and the sub type back.
    EXPECT_TRUE(queuedChanges(scope).back().payload.contains(
        u"\"name_ar\":\"\",\"type\":\"asset\",\"nature\":\"debit\",\"parent_id\":\"\",\"is_parent\":false,"
        "\"default_for\":\"\",\"sub_type\":\"\""_qs))
        << "what the user emptied goes as a clear, not as null";
}

TEST_F(AccountRepositoryTest, aChangedOpeningBalanceMovesTheCurrentBalanceByTheDifference)
{
    struct Case
    {
        const char *what;
        const char *serverId;
        double opening;
        double current;
        double newOpening;
        double expected;
    };
    // The amount posted so far is current minus opening, here 250 - 100 = 150, and must survive
    // the change: an opening of 150 gives 300, and one of -40 gives 110.
    const Case cases[] = {
        {"raised, with vouchers posted", "9", 100, 250, 150, 300},
        {"lowered below zero", "9", 100, 250, -40, 110},
        {"unchanged", "9", 100, 250, 100, 250},
        {"before the server knows it", nullptr, 100, 100, 0.1, 0.1},
    };
    for (const Case &c : cases) {
        // Each case starts with an empty accounts table, so the UPDATE without a WHERE below
        // reaches just the one row.
        execute(db(), u"DELETE FROM accounts"_qs);
        store(db(), {{"till", "1110", "Till", "asset", nullptr, nullptr, nullptr, true, false, c.serverId}});
        execute(db(), u"UPDATE accounts SET opening_balance = ?, current_balance = ?"_qs, {c.opening, c.current});

        AccountFields f = fields("1110", "Till");
        f.openingBalance = c.newOpening;
        await(repo().update(u"till"_qs, f));

        const std::optional<Account> till = row(u"till"_qs);
        ASSERT_TRUE(till) << c.what;
        EXPECT_EQ(till->openingBalance, c.newOpening) << c.what;
        // This allows four units in the last place, which is too little for some orders of the
        // sum. In the last case 100 + (0.1 - 100) gives about 0.0999999999999943 and fails, while
        // (100 - 100) + 0.1 gives 0.1.
        EXPECT_DOUBLE_EQ(till->currentBalance, c.expected) << c.what;
    }
}

TEST_F(AccountRepositoryTest, deletingAnAccountTheServerHasNotGotTakesItsQueuedChangesWithIt)
{
    store(db(), {{"other", "1000", "Other"}});
    // A second unsent account, whose creation must stay queued: the removal may take only the rows
    // of its own entity id.
    const QString kept = await(repo().create(fields("1120", "Kept")));
    const QString id = await(repo().create(fields("1130", "Card Float")));
    // A creation that was tried and failed is dropped like one never tried, since the account
    // still has no server id.
    execute(db(), u"UPDATE sync_queue SET status = 'failed', retry_count = 2 WHERE entity_id = ?"_qs, {id});
    // Goes into the failed creation, so the removal has to clear that row, edited or not.
    await(repo().update(id, fields("1131", "Card Float")));

    await(repo().remove(id));

    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u) << "neither a creation nor a deletion is left to send";
    EXPECT_EQ(queued[0].entityId, kept);
    const std::optional<Account> gone = row(id);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->active);
    EXPECT_FALSE(gone->synced);
}

TEST_F(AccountRepositoryTest, theDeletionGuardsRefuseInTheirOrderAndWriteNothing)
{
    // Two accounts have an active child, system and parent, while the child of emptied is
    // inactive. Emptied also has the server id 5, so its deletion needs a request.
    store(db(), {{"system", "1000", "System", "asset", nullptr, nullptr, nullptr, true, true},
                 {"under-system", "1001", "Under System", "asset", "system"},
                 {"parent", "2000", "Parent", "liability"},
                 {"child", "2100", "Child", "liability", "parent"},
                 {"emptied", "3000", "Emptied", "equity", nullptr, nullptr, nullptr, true, false, "5"},
                 {"deleted-child", "3100", "Old", "equity", "emptied", nullptr, nullptr, false}});
    struct Case
    {
        const char *id;
        const char *refusal; // nullptr: deleted
    };
    const Case cases[] = {
        {"system", "AccountIsSystemException"}, // has a child too: the system check comes first
        {"parent", "AccountHasChildrenException"},
        {"emptied", nullptr}, // its only child was deleted
        {"no-such-account", nullptr},
    };
    for (const Case &c : cases) {
        const std::vector<Account> before = allRows();
        const size_t queuedBefore = queuedChanges(scope).size();
        std::string refusal;
        // The refusal stays empty if nothing is thrown. Both exceptions give their own type name
        // as what(), so one catch serves both and the text tells which guard spoke.
        try {
            await(repo().remove(QString::fromLatin1(c.id)));
        } catch (const std::exception &e) {
            refusal = e.what();
        }
        if (c.refusal) {
            EXPECT_EQ(refusal, c.refusal) << c.id;
            EXPECT_EQ(allRows(), before) << c.id;
            EXPECT_EQ(queuedChanges(scope).size(), queuedBefore) << c.id;
        } else {
            EXPECT_EQ(refusal, "") << c.id;
        }
    }
    EXPECT_FALSE(row(u"emptied"_qs)->active);
    // The count of one also shows that removing an unknown id passes quietly and queues nothing.
    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u) << "only the emptied parent's deletion";
    EXPECT_EQ(queued[0].endpoint, u"/accounts/5"_qs);
    EXPECT_TRUE(row(u"parent"_qs)->active);
    EXPECT_TRUE(row(u"child"_qs)->active);
}

TEST_F(AccountRepositoryTest, anUpdateOfAMissingAccountDoesNothing)
{
    // An unknown id is neither an error nor a reason to create the account: the call returns
    // normally.
    await(repo().update(u"no-such-account"_qs, fields("1", "X")));
    EXPECT_TRUE(allRows().empty());
    EXPECT_TRUE(queuedChanges(scope).empty());
}

TEST_F(AccountRepositoryTest, anOpeningBalanceThatIsNoNumberIsRefusedAndNothingIsWritten)
{
    store(db(), {{"till", "1110", "Till", "asset", nullptr, nullptr, nullptr, true, false, "3"}});
    const std::vector<Account> before = allRows();
    const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    // NaN compares false with every number, so a check such as value > limit would let it through;
    // it needs a test for finite values.
    for (const double value : values) {
        AccountFields f = fields("1130", "Card Float");
        f.openingBalance = value;
        EXPECT_THROW(await(repo().create(f)), std::invalid_argument) << value;
        EXPECT_THROW(await(repo().update(u"till"_qs, f)), std::invalid_argument) << value;
    }
    AccountFields f = fields("1130", "Card Float");
    f.openingBalance = std::nan("");
    // Only the message matters here, since the loop above has already checked that create throws
    // for NaN.
    try {
        await(repo().create(f));
    } catch (const std::invalid_argument &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(u"opening balance must be a number"_qs)) << e.what();
    }
    EXPECT_EQ(allRows(), before);
    EXPECT_TRUE(queuedChanges(scope).empty());
}

TEST_F(AccountRepositoryTest, aWriteWhoseChangeCannotBeQueuedLeavesNothingBehind)
{
    // The server id makes the update and the removal queue requests of their own, so both run into
    // the refused insert.
    store(db(), {{"till", "1110", "Till", "asset", nullptr, nullptr, nullptr, true, false, "3"}});
    // From here a change cannot enter the queue. The account row and its queue row must therefore
    // be written together or not at all, or the device would hold an edit that the server never
    // hears of.
    refuseQueueInserts(scope);
    const std::vector<Account> before = allRows();
    AccountFields f = fields("1111", "Till B");
    f.openingBalance = 20;
    EXPECT_ANY_THROW(await(repo().create(f)));
    EXPECT_ANY_THROW(await(repo().update(u"till"_qs, f)));
    EXPECT_ANY_THROW(await(repo().remove(u"till"_qs)));
    // One comparison covers the three attempts: a new row, a changed till or an inactive one would
    // each make it fail.
    EXPECT_EQ(allRows(), before);
    EXPECT_TRUE(queuedChanges(scope).empty());
}
