#include "features/currency/data/currency_repository.h"

#include "catalogue_writes.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/l10n/failing_preferences.h"
#include "core/storage/preferences.h"
#include "core/utils/bounded_json.h"
#include "currencies_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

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
            {{"id", 3}, {"code", "EUR"}, {"symbol", "€"}, {"exchange_rate", 1}},
            "junk"};
}

} // namespace

QStringList codesOf(const CurrencyRepository &currencies)
{
    QStringList codes;
    for (const CurrencyItem &item : currencies.currencies())
        codes << item.code;
    return codes;
}

TEST(CurrencyRepositoryTest, theServersRecordsAreReadAsTheScreensShowThemAndKeptForTheNextStart)
{
    FailingPreferences preferences;
    CurrencyRepository currencies(preferences);
    QSignalSpy changed(&currencies, &CurrencyRepository::changed);
    currencies.loadFromServer(serverList());

    ASSERT_EQ(currencies.currencies().size(), 3u);
    const CurrencyItem &usd = currencies.currencies()[0];
    EXPECT_EQ(usd.code, u"USD"_qs);
    EXPECT_EQ(usd.name, u"USD"_qs);
    EXPECT_DOUBLE_EQ(usd.exchangeRate, 3.75);
    EXPECT_FALSE(usd.isBase);
    EXPECT_FALSE(usd.isActive);
    const CurrencyItem &sar = currencies.currencies()[1];
    EXPECT_EQ(sar.serverId, u"2"_qs);
    EXPECT_EQ(sar.name, u"Riyal"_qs);
    EXPECT_EQ(sar.nameAr, u"ريال"_qs);
    EXPECT_TRUE(sar.isBase) << "is_default true marks the base here";
    EXPECT_EQ(sar.decimalPlaces, 3);
    EXPECT_TRUE(currencies.currencies()[2].isBase) << "a rate of 1 is the base";
    EXPECT_EQ(currencies.baseCurrencySymbol(), u"ر.س"_qs) << "the first base of the list";
    EXPECT_EQ(changed.count(), 1);

    const std::optional<json> cached =
        parseBoundedJson(preferences.values.value(QString::fromLatin1(CurrencyRepository::cacheKey)).toStdString());
    ASSERT_TRUE(cached && cached->is_array());
    ASSERT_EQ(cached->size(), 3u);
    EXPECT_EQ((*cached)[1]["currency_code"], "SAR");

    // The next start, before any table or pull: what was kept.
    CurrencyRepository next(preferences);
    EXPECT_EQ(codesOf(next), (QStringList{u"USD"_qs, u"SAR"_qs, u"EUR"_qs}));
    EXPECT_EQ(next.baseCurrencySymbol(), u"ر.س"_qs);
}

TEST(CurrencyRepositoryTest, aListOfChangedCurrenciesIsMergedIntoTheRegisterAndItsKeptCopy)
{
    FailingPreferences preferences;
    CurrencyRepository currencies(preferences);
    currencies.loadFromServer(serverList());
    // A pull since the last cursor: one currency changed, one new, one without an id.
    currencies.loadFromServer({json{{"id", 1}, {"code", "USD"}, {"symbol", "US$"}, {"exchange_rate", 3.8}},
                               json{{"id", 4}, {"code", "EGP"}, {"exchange_rate", 0.08}},
                               json{{"code", "GBP"}, {"exchange_rate", 4.7}}});

    EXPECT_EQ(codesOf(currencies), (QStringList{u"USD"_qs, u"SAR"_qs, u"EUR"_qs, u"EGP"_qs, u"GBP"_qs}));
    EXPECT_EQ(currencies.currencies()[0].symbol, u"US$"_qs) << "in the place of the one it changes";
    EXPECT_EQ(currencies.baseCurrencySymbol(), u"ر.س"_qs) << "the base currency the delta did not list stays";

    CurrencyRepository next(preferences);
    EXPECT_EQ(codesOf(next), codesOf(currencies)) << "the kept copy is merged alike";
    EXPECT_DOUBLE_EQ(next.currencies()[0].exchangeRate, 3.8);

    // An empty or unusable list changes nothing.
    QSignalSpy changed(&currencies, &CurrencyRepository::changed);
    currencies.loadFromServer({});
    currencies.loadFromServer({json("junk")});
    EXPECT_EQ(currencies.currencies().size(), 5u);
    EXPECT_EQ(changed.count(), 0);
}

TEST(CurrencyRepositoryTest, aServerListingEndlessCurrenciesFillsNeitherTheRegisterNorItsKeptCopy)
{
    FailingPreferences preferences;
    CurrencyRepository currencies(preferences);
    for (int page = 0; page < 3; ++page) {
        std::vector<json> list;
        for (int i = 0; i < 600; ++i)
            list.push_back({{"id", page * 600 + i}, {"code", "C"}});
        currencies.loadFromServer(list);
    }
    EXPECT_EQ(currencies.currencies().size(), CurrencyRepository::maxCurrencies);
    EXPECT_EQ(CurrencyRepository(preferences).currencies().size(), CurrencyRepository::maxCurrencies);
}

namespace {

void insertCurrency(AppDatabase &db, const char *id, const char *serverId, const char *code, const char *symbol,
                    bool base)
{
    await(db.transaction([=](SqlConnection &c) {
        CurrenciesCompanion row =
            CurrenciesCompanion::insert(QString::fromLatin1(id), QString::fromLatin1(code), QString::fromUtf8(symbol));
        row.serverId = std::optional<QString>(QString::fromLatin1(serverId));
        row.isBase = base;
        row.exchangeRate = base ? 1.0 : 3.75;
        c.insert(row);
    }));
}

} // namespace

TEST(CurrencyRepositoryScope, theRegisterStartsFromTheTableAndFollowsItElseFromTheKeptCopy)
{
    TestScope scope;
    signInOffline(scope);
    AppScope &app = scope.appScope();
    app.preferences().setString(
        QString::fromLatin1(CurrencyRepository::cacheKey),
        QString::fromStdString(
            json::array({{{"id", 7}, {"code", "OLD"}, {"symbol", "o"}, {"exchange_rate", 1}}}).dump()));

    // No rows yet: what the preferences kept.
    std::shared_ptr<CurrencyRepository> currencies = app.service<CurrencyRepository>();
    ASSERT_TRUE(waitUntil([&] { return codesOf(*currencies) == QStringList{u"OLD"_qs}; }))
        << codesOf(*currencies).join(u',').toStdString();

    // A start on a table the pull filled: its rows, not the kept copy.
    insertCurrency(scope.database(), "c1", "1", "USD", "$", false);
    insertCurrency(scope.database(), "c2", "2", "SAR", "ر.س", true);
    EXPECT_TRUE(waitUntil([&] {
        return codesOf(*currencies) == QStringList{u"USD"_qs, u"SAR"_qs};
    })) << codesOf(*currencies).join(u',').toStdString();
    EXPECT_EQ(currencies->baseCurrencySymbol(), u"ر.س"_qs);
    EXPECT_EQ(currencies->currencies()[0].serverId, u"1"_qs);

    // A full pull's sweep removes a currency the server no longer lists.
    await(scope.database().rawExecute(u"DELETE FROM currencies WHERE id = 'c1'"_qs, {}, {u"currencies"_qs}));
    EXPECT_TRUE(waitUntil([&] { return codesOf(*currencies) == QStringList{u"SAR"_qs}; }))
        << codesOf(*currencies).join(u',').toStdString();

    // And a register made after the rows are there shows them from the start.
    CurrencyRepository fresh(app);
    EXPECT_TRUE(waitUntil([&] { return fresh.baseCurrencySymbol() == u"ر.س"_qs; }));
}

TEST(CurrencyRepositoryScope, aRenewedTokenKeepsTheRegisterAndASignOutOrAnotherTenantDropsIt)
{
    TestScope scope;
    signInOffline(scope);
    AppScope &app = scope.appScope();
    std::shared_ptr<CurrencyRepository> held = app.service<CurrencyRepository>();
    held->loadFromServer({json{{"id", 2}, {"code", "SAR"}, {"symbol", "ر.س"}, {"exchange_rate", 1}}});

    await(app.authNotifier().updateToken(QStringLiteral("renewed")));
    EXPECT_EQ(app.service<CurrencyRepository>(), held) << "a renewed token is the same sign-in";
    EXPECT_EQ(app.service<CurrencyRepository>()->baseCurrencySymbol(), u"ر.س"_qs);

    await(app.authNotifier().setAuth(u"another-shop.example"_qs, QStringLiteral("token")));
    EXPECT_NE(app.service<CurrencyRepository>(), held) << "another tenant";
    std::shared_ptr<CurrencyRepository> second = app.service<CurrencyRepository>();
    await(app.authNotifier().logout());
    EXPECT_NE(app.service<CurrencyRepository>(), second) << "a sign-out";
}

TEST(CurrencyRepositoryTest, noBaseCurrencyGivesAnEmptySymbolAndAFailedSaveKeepsTheList)
{
    FailingPreferences preferences;
    preferences.failWrites = true;
    CurrencyRepository currencies(preferences);
    EXPECT_EQ(currencies.baseCurrencySymbol(), QString());
    EXPECT_NO_THROW(
        currencies.loadFromServer({json{{"id", 1}, {"code", "USD"}, {"symbol", "$"}, {"exchange_rate", 3.75}}}));
    ASSERT_EQ(currencies.currencies().size(), 1u);
    EXPECT_EQ(currencies.baseCurrencySymbol(), u""_qs);
}
