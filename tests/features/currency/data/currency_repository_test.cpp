#include "features/currency/data/currency_repository.h"

#include "core/l10n/failing_preferences.h"
#include "core/utils/bounded_json.h"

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

TEST(CurrencyRepositoryTest, theServersListReplacesTheOneHeldAndIsKeptForTheNextStart)
{
    FailingPreferences preferences;
    CurrencyRepository currencies(preferences);
    QSignalSpy changed(&currencies, &CurrencyRepository::changed);
    currencies.loadFromServer({json{{"id", 9}, {"code", "OLD"}}});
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
    EXPECT_EQ(changed.count(), 2);

    const std::optional<json> cached =
        parseBoundedJson(preferences.values.value(QString::fromLatin1(CurrencyRepository::cacheKey)).toStdString());
    ASSERT_TRUE(cached && cached->is_array());
    ASSERT_EQ(cached->size(), 3u);
    EXPECT_EQ((*cached)[1]["currency_code"], "SAR");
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
    currencies.loadFromServer({});
    EXPECT_TRUE(currencies.currencies().empty());
}
