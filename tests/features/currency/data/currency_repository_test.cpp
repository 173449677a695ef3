/*
 * Checks the currency register in two settings: built over preferences and a test clock alone, and
 * built from an app scope with a database, a sync queue and a shop server. JSON records go in
 * through loadFromServer, and the checks then look at the list the register exposes, the changed
 * signal it emits and the text it keeps under cacheKey. A second register built over the same
 * preferences or database stands for the next start of the app. A register built from a scope gets
 * its table rows asynchronously, so those cases wait with waitUntil before they judge the list.
 */
#include "features/currency/data/currency_repository.h"

#include "catalogue_writes.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/l10n/failing_preferences.h"
#include "core/storage/preferences.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/bounded_json.h"
#include "currencies_table.h"
#include "demo_shop.h"
#include "sync_shop.h"
#include "test_clock.h"
#include "test_scope.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// The three records differ on purpose in spelling and type. USD has its rate as text, no name and
// is_active false; SAR uses the currency_ keys, a name per language and decimal_places as text;
// EUR has no base flag but a rate of 1. Tests that need a plain starting list use the same
// records, so a change here moves many expectations.
std::vector<json> serverList()
{
    return {{{"id", 1}, {"code", "USD"}, {"symbol", "$"}, {"exchange_rate", "3.75"}, {"is_active", false}},
            {{"id", 2},
             {"currency_code", "SAR"},
             {"currency_symbol", "ر.س"},
             {"name", {{"en", "Riyal"}, {"ar", "ريال"}}},
             {"exchange_rate", 3.0},
             {"is_default", true},
             {"decimal_places", "3"}},
            {{"id", 3}, {"code", "EUR"}, {"symbol", "€"}, {"exchange_rate", 1}}};
}

// Keeps the order of the register, so a comparison with a list checks the positions as well as the
// members.
QStringList codesOf(const CurrencyRepository &currencies)
{
    QStringList codes;
    for (const CurrencyItem &item : currencies.currencies())
        codes << item.code;
    return codes;
}

// Reads the kept text itself rather than through a second register, so a test sees the records
// before they are mapped to items. Text that does not parse, or is not an array, gives an empty
// vector, and the size check of the caller then fails instead of the parse.
std::vector<json> cachedRecords(const FailingPreferences &preferences)
{
    const std::optional<json> cached =
        parseBoundedJson(preferences.values.value(QString::fromLatin1(CurrencyRepository::cacheKey)).toStdString());
    if (!cached || !cached->is_array())
        return {};
    return {cached->begin(), cached->end()};
}

} // namespace

TEST(CurrencyRepositoryTest, theServersRecordsAreReadAsTheScreensShowThemAndKeptForTheNextStart)
{
    FailingPreferences preferences;
    TestClock clock;
    // The clock goes in as a function that reads the local TestClock, so creation and history
    // dates can be compared exactly. The clock is captured by reference and must therefore outlive
    // the register.
    CurrencyRepository currencies(preferences, nullptr, nullptr, [&clock] { return clock.now(); });
    QSignalSpy changed(&currencies, &CurrencyRepository::changed);
    currencies.loadFromServer(serverList());

    ASSERT_EQ(currencies.currencies().size(), 3u);
    const CurrencyItem &usd = currencies.currencies()[0];
    EXPECT_EQ(usd.code, u"USD"_qs);
    // The record has no name, so the code stands in for it.
    EXPECT_EQ(usd.name, u"USD"_qs);
    EXPECT_DOUBLE_EQ(usd.exchangeRate, 3.75);
    EXPECT_FALSE(usd.isBase);
    EXPECT_FALSE(usd.isActive);
    EXPECT_FALSE(usd.id.isEmpty());
    EXPECT_EQ(usd.createdAt, clock.now());
    // A new item starts its history with the rate it came with: one entry, not an empty list.
    ASSERT_EQ(usd.rateHistory.size(), 1u);
    EXPECT_DOUBLE_EQ(usd.rateHistory[0].rate, 3.75);
    const CurrencyItem &sar = currencies.currencies()[1];
    EXPECT_EQ(sar.serverId, u"2"_qs);
    EXPECT_EQ(sar.name, u"Riyal"_qs);
    EXPECT_EQ(sar.nameAr, u"ريال"_qs);
    EXPECT_TRUE(sar.isBase) << "is_default true marks the base here";
    // The record holds the text "3", which is read as a number.
    EXPECT_EQ(sar.decimalPlaces, 3);
    EXPECT_TRUE(currencies.currencies()[2].isBase) << "a rate of 1 is the base";
    EXPECT_EQ(currencies.baseCurrencySymbol(), u"ر.س"_qs) << "the first base of the list";
    // One signal for the whole list, not one for each of the three records.
    EXPECT_EQ(changed.count(), 1);

    const std::vector<json> cached = cachedRecords(preferences);
    ASSERT_EQ(cached.size(), 3u);
    // Nothing is normalised on the way into the cache: SAR still has its currency_code key and its
    // decimal_places as text. The equality also covers the order of the keys, because ordered_json
    // keeps it.
    EXPECT_EQ(cached[1], serverList()[1]) << "the records as received";

    // The next start without a table: what was kept.
    CurrencyRepository next(preferences);
    // Without a database the kept list is read in the constructor, so it can be checked at once.
    EXPECT_EQ(codesOf(next), (QStringList{u"USD"_qs, u"SAR"_qs, u"EUR"_qs}));
    EXPECT_EQ(next.baseCurrencySymbol(), u"ر.س"_qs);
    // The local id is not part of a server record, so the cache cannot bring it back. Code that
    // holds an id across such a start no longer finds its currency.
    EXPECT_NE(next.currencies()[0].id, usd.id) << "items built from records get new ids";
}

// Each case is loaded into a register of its own, so the merging of lists plays no part and a
// wrong field points at the mapping of that single record.
TEST(CurrencyRepositoryTest, recordsMapAsTheServerMeansThem)
{
    struct Case
    {
        json record;
        const char *expected; // code|name|nameAr|symbol|rate|base|decimals|active
    };
    // A rate that cannot be read counts as 1, and a rate of 1 makes a base, so GBP with "abc" ends
    // as 1|1; EGP is a base even with is_base false. For TRY a status of 0 wins over is_active 1.
    // Flags given as text do not count: QAR with is_active "0" and is_default "1" stays active and
    // is no base, while the number 1.0 makes omr one. Codes keep their case here, unlike those
    // given to add.
    const std::vector<Case> cases = {
        {{{"code", "GBP"}, {"exchange_rate", "abc"}}, "GBP|GBP|-|GBP|1|1|2|1"},
        {{{"code", "KWD"}, {"exchange_rate", 12.2}, {"decimal_places", 2.9}, {"is_base", 0}}, "KWD|KWD|-|KWD|12.2|0|2|1"},
        {{{"code", "JPY"}, {"exchange_rate", 0.025}, {"decimal_places", "x"}}, "JPY|JPY|-|JPY|0.025|0|2|1"},
        {{{"code", "EGP"}, {"exchange_rate", 1}, {"is_base", false}}, "EGP|EGP|-|EGP|1|1|2|1"},
        {{{"code", "AED"}, {"name", {{"en", nullptr}, {"ar", "درهم"}}}, {"exchange_rate", 1.02}},
         "AED|AED|درهم|AED|1.02|0|2|1"},
        {{{"code", "TRY"}, {"exchange_rate", 0.11}, {"status", 0}, {"is_active", 1}}, "TRY|TRY|-|TRY|0.11|0|2|0"},
        {{{"code", "QAR"}, {"exchange_rate", 1.03}, {"is_active", "0"}, {"is_default", "1"}},
         "QAR|QAR|-|QAR|1.03|0|2|1"},
        {{{"code", "omr"}, {"exchange_rate", 9.7}, {"is_default", 1.0}}, "omr|omr|-|omr|9.7|1|2|1"},
    };
    for (const Case &c : cases) {
        FailingPreferences preferences;
        CurrencyRepository currencies(preferences);
        currencies.loadFromServer({c.record});
        ASSERT_EQ(currencies.currencies().size(), 1u);
        const CurrencyItem &item = currencies.currencies().front();
        // All fields are joined into one string, so a failure shows the complete mapping of the
        // record next to the expected one. A dash stands for an absent Arabic name, which keeps it
        // apart from an empty one.
        const QString seen = QStringList{item.code,
                                         item.name,
                                         item.nameAr.value_or(u"-"_qs),
                                         item.symbol,
                                         QString::number(item.exchangeRate),
                                         QString::number(int(item.isBase)),
                                         QString::number(item.decimalPlaces),
                                         QString::number(int(item.isActive))}
                                 .join(u'|');
        EXPECT_EQ(seen, QString::fromUtf8(c.expected)) << c.record.dump();
    }
}

TEST(CurrencyRepositoryTest, aListWithSomethingButRecordsChangesNeitherTheRegisterNorItsCache)
{
    FailingPreferences preferences;
    CurrencyRepository currencies(preferences);
    currencies.loadFromServer(serverList());
    const QString cachedBefore = preferences.values.value(QString::fromLatin1(CurrencyRepository::cacheKey));
    // Created after the first load, so the count starts at 0 and covers only the calls below.
    QSignalSpy changed(&currencies, &CurrencyRepository::changed);

    // The good record comes before the bad one. If records were applied while they are checked,
    // GBP would already be in the list when the exception is thrown; the whole list has to be
    // checked first.
    std::vector<json> withJunk = {json{{"id", 9}, {"code", "GBP"}}, json("junk")};
    EXPECT_THROW(currencies.loadFromServer(withJunk), std::invalid_argument);
    EXPECT_EQ(codesOf(currencies), (QStringList{u"USD"_qs, u"SAR"_qs, u"EUR"_qs}));
    EXPECT_EQ(preferences.values.value(QString::fromLatin1(CurrencyRepository::cacheKey)), cachedBefore);
    EXPECT_EQ(changed.count(), 0);

    // This holds for a list passed without the second argument. With true an empty list is the
    // server's whole list and drops the currencies that have a server id.
    currencies.loadFromServer({});
    EXPECT_EQ(currencies.currencies().size(), 3u) << "an empty list says nothing";
    EXPECT_EQ(changed.count(), 0);
}

TEST(CurrencyRepositoryTest, aCacheThatIsNotAListOfRecordsIsIgnored)
{
    // The texts cover input that is no JSON, an object in place of an array, an array with one
    // entry that is no record, no text at all and brackets left open. In the third the valid USD
    // record is given up together with the 7: a cache is taken whole or not at all.
    for (const char *text : {"not json", "{\"id\": 1}", "[{\"id\": 1, \"code\": \"USD\"}, 7]", "", "[[[["}) {
        FailingPreferences preferences;
        preferences.values.insert(QString::fromLatin1(CurrencyRepository::cacheKey), QString::fromUtf8(text));
        CurrencyRepository currencies(preferences);
        EXPECT_TRUE(currencies.currencies().empty()) << text;
        EXPECT_EQ(currencies.baseCurrencySymbol(), QString()) << text;
    }
    // A failed read must not escape from the constructor either; the register just starts empty.
    FailingPreferences unreadable;
    unreadable.failReads = true;
    EXPECT_TRUE(CurrencyRepository(unreadable).currencies().empty());
}

TEST(CurrencyRepositoryTest, aPullOfChangedCurrenciesMergesByServerIdAndKeepsTheRest)
{
    FailingPreferences preferences;
    TestClock clock;
    CurrencyRepository currencies(preferences, nullptr, nullptr, [&clock] { return clock.now(); });
    currencies.loadFromServer(serverList());
    // A copy, not a reference, because the next load changes the item that sits at this place.
    const CurrencyItem usdBefore = currencies.currencies()[0];
    const QString sarId = currencies.currencies()[1].id;
    // Moves the clock so that the date of a new history entry differs from that of the first one.
    clock.advanceSecs(3600);

    // A pull since the last cursor: one currency with a new rate, one with the same, one new,
    // one without an id.
    currencies.loadFromServer({json{{"id", 1}, {"code", "USD"}, {"symbol", "US$"}, {"exchange_rate", 3.8}},
                               json{{"id", 2}, {"currency_code", "SAR"}, {"currency_symbol", "ر.س"},
                                    {"exchange_rate", 3.0}, {"is_default", true}},
                               json{{"id", 4}, {"code", "EGP"}, {"exchange_rate", 0.08}},
                               json{{"code", "GBP"}, {"exchange_rate", 4.7}}});

    // Matched records stay where they were, EUR stays although the pull does not name it, and the
    // two new ones go to the end in the order received.
    EXPECT_EQ(codesOf(currencies), (QStringList{u"USD"_qs, u"SAR"_qs, u"EUR"_qs, u"EGP"_qs, u"GBP"_qs}));
    const CurrencyItem &usd = currencies.currencies()[0];
    EXPECT_EQ(usd.symbol, u"US$"_qs) << "in the place of the one it changes";
    EXPECT_EQ(usd.id, usdBefore.id) << "a match keeps its local id";
    EXPECT_EQ(usd.createdAt, usdBefore.createdAt);
    ASSERT_EQ(usd.rateHistory.size(), 2u) << "the new rate is appended";
    EXPECT_DOUBLE_EQ(usd.rateHistory[1].rate, 3.8);
    EXPECT_EQ(usd.rateHistory[1].date, clock.now());
    EXPECT_EQ(currencies.currencies()[1].id, sarId);
    EXPECT_EQ(currencies.currencies()[1].rateHistory.size(), 1u) << "an unchanged rate adds no entry";
    // SAR keeps is_default, so it stays the first base although its rate is 3.0.
    EXPECT_EQ(currencies.baseCurrencySymbol(), u"ر.س"_qs);

    // A page that leaves the base currency out keeps it too.
    currencies.loadFromServer({json{{"id", 3}, {"code", "EUR"}, {"symbol", "€"}, {"exchange_rate", 4.1}}});
    EXPECT_EQ(currencies.baseCurrencySymbol(), u"ر.س"_qs);
    EXPECT_EQ(currencies.currencies().size(), 5u);

    // At this point the cache also holds GBP, which has no server id, because it came in a server
    // list. It leaves the cache only with the whole list below.
    CurrencyRepository next(preferences);
    EXPECT_EQ(codesOf(next), codesOf(currencies)) << "the cache holds the merged records";
    EXPECT_DOUBLE_EQ(next.currencies()[0].exchangeRate, 3.8);

    // The server's whole list drops the currencies of a server id it no longer names; one it
    // never had (GBP came without an id) stays.
    currencies.loadFromServer({json{{"id", 2}, {"currency_code", "SAR"}, {"currency_symbol", "ر.س"},
                                    {"exchange_rate", 1}}},
                              true);
    EXPECT_EQ(codesOf(currencies), (QStringList{u"SAR"_qs, u"GBP"_qs}));
    EXPECT_EQ(codesOf(CurrencyRepository(preferences)), (QStringList{u"SAR"_qs}))
        << "the cache keeps only the server's records";
}

TEST(CurrencyRepositoryTest, aServerListingEndlessCurrenciesFillsNeitherTheRegisterNorItsKeptCopy)
{
    FailingPreferences preferences;
    CurrencyRepository currencies(preferences);
    // Three pages of 600 with ids from 0 to 1799 are 1800 different currencies for a merge by
    // server id, although they share the code C. The limit has to hold across calls, not just
    // within one list.
    for (int page = 0; page < 3; ++page) {
        std::vector<json> list;
        for (int i = 0; i < 600; ++i)
            list.push_back({{"id", page * 600 + i}, {"code", "C"}});
        currencies.loadFromServer(list);
    }
    EXPECT_EQ(currencies.currencies().size(), CurrencyRepository::maxCurrencies);
    // The kept copy must reach the same limit and still be readable within the bounds of the JSON
    // parser; a text too large for it would give an empty register here.
    EXPECT_EQ(CurrencyRepository(preferences).currencies().size(), CurrencyRepository::maxCurrencies);
}

TEST(CurrencyRepositoryTest, convertGoesThroughTheBaseAndGivesNothingForWhatItCannotConvertBy)
{
    FailingPreferences preferences;
    CurrencyRepository currencies(preferences);
    currencies.loadFromServer({json{{"id", 1}, {"code", "SAR"}, {"exchange_rate", 1}},
                               json{{"id", 2}, {"code", "USD"}, {"exchange_rate", 3.75}},
                               json{{"id", 3}, {"code", "AED"}, {"exchange_rate", 1.02}},
                               json{{"id", 4}, {"code", "ZZZ"}, {"exchange_rate", 0}}});
    // Local ids are made at load time and cannot be written into the table of cases, so they are
    // looked up by position.
    const auto id = [&](int index) { return currencies.currencies()[std::size_t(index)].id; };
    struct Case
    {
        QString from;
        QString to;
        double amount;
        double expected;
        const char *what;
    };
    // An amount is multiplied by the source rate and divided by the target rate: 1.02 USD * 3.75 =
    // 3.825 in the base, and 3.825 / 1.02 = 3.75 AED. An unknown id or a target rate of 0 gives 0
    // instead of a division by zero. Equal ids return the amount before any lookup, which is why
    // "gone" to "gone" still gives 5.
    const std::vector<Case> cases = {
        {id(0), id(1), 375, 100, "base to USD divides by its rate"},
        {id(1), id(0), 100, 375, "USD to base multiplies"},
        {id(1), id(2), 1.02, 3.75, "USD to AED through the base"},
        {id(1), id(1), 5, 5, "the same currency"},
        {u"gone"_qs, u"gone"_qs, 5, 5, "equal ids need no lookup"},
        {u"gone"_qs, id(1), 5, 0, "a source not listed"},
        {id(1), u"gone"_qs, 5, 0, "a target not listed"},
        {id(1), id(3), 5, 0, "a target rate of 0"},
        {id(3), id(0), 5, 0, "from a rate of 0 to the base"},
        {id(1), id(0), -2, -7.5, "a negative amount"},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(currencies.convert(c.from, c.to, c.amount), c.expected) << c.what;
}

TEST(CurrencyRepositoryTest, editsRatesAndDeletionsChangeTheListInMemory)
{
    FailingPreferences preferences;
    TestClock clock;
    CurrencyRepository currencies(preferences, nullptr, nullptr, [&clock] { return clock.now(); });
    currencies.loadFromServer(serverList());
    const QString usd = currencies.currencies()[0].id;
    const QString sar = currencies.currencies()[1].id;
    QSignalSpy changed(&currencies, &CurrencyRepository::changed);

    currencies.update(usd, u"Dollar"_qs, u"دولار"_qs, u"US$"_qs, 3);
    // The second edit passes no Arabic name, so it shows whether nullopt clears the value set by
    // the first.
    currencies.update(usd, u"US Dollar"_qs, std::nullopt, u"$"_qs, 2);
    EXPECT_EQ(currencies.currencies()[0].name, u"US Dollar"_qs);
    EXPECT_EQ(currencies.currencies()[0].nameAr, u"دولار"_qs) << "no Arabic name keeps the old one";
    EXPECT_DOUBLE_EQ(currencies.currencies()[0].exchangeRate, 3.75) << "an edit leaves the rate";

    clock.advanceSecs(60);
    // The same rate twice: the register does not compare it with the current one. With the entry
    // from the load that makes 3.75, 3.76, 3.76. A caller that wants to skip unchanged rates has
    // to compare them itself.
    currencies.updateRate(usd, 3.76);
    currencies.updateRate(usd, 3.76);
    const CurrencyItem &edited = currencies.currencies()[0];
    EXPECT_DOUBLE_EQ(edited.exchangeRate, 3.76);
    ASSERT_EQ(edited.rateHistory.size(), 3u) << "each recorded rate is an entry, the same one too";
    EXPECT_EQ(edited.rateHistory.back().date, clock.now());

    // SAR is the base, and the other rates are expressed in it, so its removal is refused without
    // an exception.
    currencies.remove(sar);
    currencies.remove(u"gone"_qs);
    EXPECT_EQ(currencies.currencies().size(), 3u) << "neither the base nor an unknown id goes";
    currencies.remove(usd);
    EXPECT_EQ(codesOf(currencies), (QStringList{u"SAR"_qs, u"EUR"_qs}));
    // Two edits, two rates and one removal. The two refused removals emit nothing, or the count
    // would be 7.
    EXPECT_EQ(changed.count(), 5);
    // The removed USD is still among the kept records, and so are the rates as the server sent
    // them.
    EXPECT_EQ(cachedRecords(preferences).size(), 3u) << "the cache only follows the server";
}

namespace {

// Puts a row straight into the table, past the register, as rows from an earlier run would be. A
// base gets the rate 1 and any other currency 3.75, so flag and rate agree.
void insertCurrency(AppDatabase &db, const char *id, const char *serverId, const char *code, const char *symbol,
                    bool base)
{
    // The lambda copies the pointers and not the texts behind them, so the texts have to live
    // until the transaction has run. The callers pass string literals.
    await(db.transaction([=](SqlConnection &c) {
        CurrenciesCompanion row =
            CurrenciesCompanion::insert(QString::fromLatin1(id), QString::fromLatin1(code), QString::fromUtf8(symbol));
        row.serverId = std::optional<QString>(QString::fromLatin1(serverId));
        row.isBase = base;
        row.exchangeRate = base ? 1.0 : 3.75;
        // A fixed date, which the scope test compares with the date of the first history entry.
        row.createdAt = DateTime::fromUnixSeconds(1767225600);
        c.insert(row);
    }));
}

} // namespace

TEST(CurrencyRepositoryScope, aStartReadsTheTableAndAnEmptyTableTheCache)
{
    TestScope scope;
    signInOffline(scope);
    AppScope &app = scope.appScope();
    // Has to be set before the register is built, since that is when it looks for what was kept.
    // The rate of 1 makes OLD the base and so gives the symbol "o".
    app.preferences().setString(
        QString::fromLatin1(CurrencyRepository::cacheKey),
        QString::fromStdString(json::array({{{"id", 7}, {"code", "OLD"}, {"symbol", "o"}, {"exchange_rate", 1}}}).dump()));

    // An empty table: what the preferences kept, written back the same.
    CurrencyRepository fromCache(app);
    ASSERT_TRUE(waitUntil([&] { return codesOf(fromCache) == QStringList{u"OLD"_qs}; }))
        << codesOf(fromCache).join(u',').toStdString();
    EXPECT_EQ(fromCache.baseCurrencySymbol(), u"o"_qs);

    // A start on a table the pull filled: its rows, not the kept copy.
    insertCurrency(scope.database(), "c1", "1", "USD", "$", false);
    insertCurrency(scope.database(), "c2", "2", "SAR", "ر.س", true);
    CurrencyRepository fromTable(app);
    ASSERT_TRUE(waitUntil([&] { return codesOf(fromTable) == QStringList{u"USD"_qs, u"SAR"_qs}; }))
        << codesOf(fromTable).join(u',').toStdString();
    EXPECT_EQ(fromTable.baseCurrencySymbol(), u"ر.س"_qs);
    const CurrencyItem &usd = fromTable.currencies()[0];
    EXPECT_EQ(usd.id, u"c1"_qs) << "a row keeps its id";
    EXPECT_EQ(usd.serverId, u"1"_qs);
    // One history entry is made for the row, dated with the row's creation and not with the time
    // of this start.
    ASSERT_EQ(usd.rateHistory.size(), 1u);
    EXPECT_EQ(usd.rateHistory[0].date, DateTime::fromUnixSeconds(1767225600));

    // A pull that lands before the rows arrive: the rows go under the server's records.
    CurrencyRepository racing(app);
    // Called right after the constructor, before the test lets any event run, so the rows of the
    // table have not been taken in yet.
    racing.loadFromServer({json{{"id", 1}, {"code", "USD"}, {"symbol", "US$"}, {"exchange_rate", 3.8}},
                           json{{"id", 5}, {"code", "EGP"}, {"exchange_rate", 0.08}}});
    // Two records came from the server, so a size of 3 can only be reached once SAR has arrived
    // from the table.
    ASSERT_TRUE(waitUntil([&] { return racing.currencies().size() == 3; }))
        << codesOf(racing).join(u',').toStdString();
    // USD is in both sources and keeps the server's symbol US$ over the $ of the row. SAR is only
    // in the table and EGP only in the server's list; the table's order comes first.
    EXPECT_EQ(codesOf(racing), (QStringList{u"USD"_qs, u"SAR"_qs, u"EGP"_qs}));
    EXPECT_EQ(racing.currencies()[0].symbol, u"US$"_qs);
    EXPECT_EQ(racing.baseCurrencySymbol(), u"ر.س"_qs);
}

TEST(CurrencyRepositoryScope, aRenewedTokenKeepsTheRegisterAndASignOutOrAnotherTenantDropsIt)
{
    TestScope scope;
    signInOffline(scope);
    AppScope &app = scope.appScope();
    // The test keeps its own pointer. While it is held the old register is not freed, so a new one
    // cannot get the same address and the comparisons of pointers below mean something.
    std::shared_ptr<CurrencyRepository> held = app.service<CurrencyRepository>();
    held->loadFromServer({json{{"id", 2}, {"code", "SAR"}, {"symbol", "ر.س"}, {"exchange_rate", 1}}});

    await(app.authNotifier().updateToken(QStringLiteral("renewed")));
    EXPECT_EQ(app.service<CurrencyRepository>(), held) << "a renewed token is the same sign-in";
    EXPECT_EQ(app.service<CurrencyRepository>()->baseCurrencySymbol(), u"ر.س"_qs);

    await(app.authNotifier().setAuth(u"another-shop.example"_qs, QStringLiteral("token")));
    EXPECT_NE(app.service<CurrencyRepository>(), held) << "another tenant";
    // Taken again so that the sign-out is compared with the register of the second tenant, not
    // with the first, which is already gone from the scope.
    std::shared_ptr<CurrencyRepository> second = app.service<CurrencyRepository>();
    await(app.authNotifier().logout());
    EXPECT_NE(app.service<CurrencyRepository>(), second) << "a sign-out";
}

TEST(CurrencyRepositoryTest, noBaseCurrencyGivesAnEmptySymbolAndAFailedCacheWriteKeepsTheList)
{
    FailingPreferences preferences;
    // With the writes failing, the load must neither throw nor undo the list: the cache is an
    // extra, and the list in memory counts.
    preferences.failWrites = true;
    CurrencyRepository currencies(preferences);
    EXPECT_EQ(currencies.baseCurrencySymbol(), QString());
    EXPECT_NO_THROW(
        currencies.loadFromServer({json{{"id", 1}, {"code", "USD"}, {"symbol", "$"}, {"exchange_rate", 3.75}}}));
    ASSERT_EQ(currencies.currencies().size(), 1u);
    // USD has a rate of 3.75 and no base flag, so the list has an entry but still no base.
    EXPECT_EQ(currencies.baseCurrencySymbol(), u""_qs);
}

TEST(CurrencyRepositorySync, anAddedCurrencyIsStoredQueuedAndReachesTheServerOnce)
{
    SyncShop shop;
    CurrencyRepository currencies(shop.scope.appScope());
    // The tenant of the queue is set asynchronously, so the test waits for it before it adds
    // something that is queued.
    ASSERT_TRUE(waitUntil([&] { return shop.scope.appScope().syncQueueDao().currentTenant() != QString(); }));

    // The code goes in as "kwd" and is expected as "KWD" in the list, the row and the payload.
    const QString id =
        await(currencies.add(u"kwd"_qs, u"Kuwaiti Dinar"_qs, u"دينار كويتي"_qs, u"د.ك"_qs, 12.25, 3));
    ASSERT_EQ(currencies.currencies().size(), 1u);
    const CurrencyItem &added = currencies.currencies().front();
    EXPECT_EQ(added.id, id);
    EXPECT_EQ(added.code, u"KWD"_qs);
    EXPECT_TRUE(added.serverId.isEmpty());
    EXPECT_FALSE(added.isBase);

    // Read with plain SQL, because the register's own list would not show whether the row was
    // written.
    const SqlRows rows = await(shop.db.rawSelect(
        u"SELECT currency_code, name_ar, exchange_rate, is_base, decimal_places, country, active, synced, "
        "server_id FROM currencies WHERE id = ?"_qs,
        {id}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(u"currency_code"), u"KWD"_qs);
    EXPECT_EQ(rows[0].text(u"name_ar"), u"دينار كويتي"_qs);
    EXPECT_EQ(rows[0].integer(u"decimal_places"), 3);
    // The row is marked as not synced and has no server id until the server has answered.
    EXPECT_EQ(rows[0].integer(u"synced"), 0);
    EXPECT_TRUE(isNull(rows[0].value(u"server_id")));

    const SqlRows queued = await(shop.db.rawSelect(
        u"SELECT endpoint, entity_id, entity_type, method, operation, priority, payload FROM sync_queue"_qs));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].text(u"endpoint"), u"/currency/store"_qs);
    EXPECT_EQ(queued[0].text(u"entity_id"), id);
    EXPECT_EQ(queued[0].text(u"entity_type"), u"currency"_qs);
    EXPECT_EQ(queued[0].text(u"method"), u"POST"_qs);
    EXPECT_EQ(queued[0].text(u"operation"), u"create"_qs);
    EXPECT_EQ(queued[0].integer(u"priority"), 1);
    // Compared as text, so the order of the keys and the form of the numbers count too. The Arabic
    // name is stored in the row but is not sent.
    EXPECT_EQ(queued[0].text(u"payload"),
              QString::fromUtf8(R"({"country":"","currency_code":"KWD","currency_symbol":"د.ك",)"
                                R"("exchange_rate":12.25,"name":"Kuwaiti Dinar","decimal_places":3})"));

    // The second push would create the currency again if the first had left its entry to be sent.
    shop.push();
    shop.push();
    EXPECT_EQ(shop.store().creations(u"currency"_qs), 1) << "sent once";
    const std::vector<json> stored = shop.store().records(u"currency"_qs);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["currency_code"], "KWD");

    // The pull brings the server's record of it: the same currency, not a second one.
    std::shared_ptr<CurrencyRepository> scoped = shop.scope.appScope().service<CurrencyRepository>();
    // The receiver is connected before the pull, so that the list the pull brings has somewhere to
    // go.
    CurrencyRepository::receiveServerLists(shop.scope.appScope());
    shop.pull(u"currencies"_qs);
    // The row added above can already be in this register without a server id, so a list that is
    // not empty proves nothing yet. The server id shows that the pulled record has arrived and was
    // matched.
    ASSERT_TRUE(waitUntil([&] { return !scoped->currencies().empty() && !scoped->currencies()[0].serverId.isEmpty(); }));
    EXPECT_EQ(codesOf(*scoped), QStringList{u"KWD"_qs});
}

TEST(CurrencyRepositorySync, aFailedInsertLeavesNoCurrencyAndNoQueuedChange)
{
    SyncShop shop;
    CurrencyRepository currencies(shop.scope.appScope());
    // The trigger makes the database itself refuse the insert, so the failure happens inside add,
    // at the point where a full disk would cause it.
    await(shop.db.rawExecute(
        u"CREATE TRIGGER no_currencies BEFORE INSERT ON currencies BEGIN SELECT RAISE(ABORT, 'disk full'); END"_qs));
    EXPECT_ANY_THROW(await(currencies.add(u"KWD"_qs, u"Dinar"_qs, std::nullopt, u"KD"_qs, 12.25, 3)));
    EXPECT_TRUE(currencies.currencies().empty());
    // Row and queue entry stand or fall together: an entry left here would send the server a
    // currency that this device does not have.
    EXPECT_EQ(await(shop.db.rawSelect(u"SELECT id FROM sync_queue"_qs)).size(), 0u);
}

TEST(CurrencyRepositorySync, theDemoShopsBaseSymbolIsThereAtTheNextStart)
{
    SyncShop shop;
    // The shop has to be filled before the pull, which would otherwise bring an empty list.
    DemoShop::seed(shop.server.demoTenant());
    CurrencyRepository::receiveServerLists(shop.scope.appScope());
    shop.pull(u"currencies"_qs);
    EXPECT_EQ(shop.scope.appScope().service<CurrencyRepository>()->baseCurrencySymbol(), u"ر.س"_qs);

    // A restart: a new register over the same file reads the table.
    CurrencyRepository restarted(shop.scope.appScope());
    EXPECT_TRUE(waitUntil([&] { return restarted.baseCurrencySymbol() == u"ر.س"_qs; }));
    // The whole list came back from the table, not just the base.
    EXPECT_EQ(restarted.currencies().size(), 4u);
}
