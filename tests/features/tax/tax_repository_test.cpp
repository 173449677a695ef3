/*
 * Checks that at most one tax configuration carries the default flag, how the list is filtered and
 * how a rate is written. The repository holds the configurations and signals each change, while
 * the TaxProviders functions take the list or a rate as an argument and work out their answer from
 * that alone.
 */
#include "features/tax/data/tax_repository.h"

#include "features/tax/providers/tax_providers.h"
#include "test_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Collects every flagged name and does not stop at the first, so a second default would make the
// comparison fail.
QStringList defaults(const TaxRepository &taxes)
{
    QStringList names;
    for (const TaxConfig &tax : taxes.taxes())
        if (tax.isDefault)
            names << tax.name;
    return names;
}

} // namespace

TEST(TaxRepositoryTest, atMostOneConfigurationIsTheDefault)
{
    TestClock clock;
    // The clock is handed in, so createdAt can be compared with an exact time.
    TaxRepository taxes([&clock] { return clock.now(); });
    // Has to be attached before the first add, because the count at the end covers the whole test.
    QSignalSpy changed(&taxes, &TaxRepository::changed);
    const QString vat = taxes.add(u"VAT"_qs, u"ضريبة القيمة المضافة"_qs, 15, TaxType::exclusive, true, std::nullopt);
    const QString city = taxes.add(u"City"_qs, std::nullopt, 2.5, TaxType::inclusive, true, u"Municipal"_qs);
    EXPECT_EQ(defaults(taxes), QStringList{u"City"_qs}) << "a new default takes the flag";
    EXPECT_EQ(taxes.taxes()[0].createdAt, clock.now());
    EXPECT_TRUE(taxes.taxes()[1].isActive);

    taxes.setDefault(vat);
    EXPECT_EQ(defaults(taxes), QStringList{u"VAT"_qs});
    taxes.update(vat, u"VAT"_qs, std::nullopt, 15, TaxType::exclusive, false, std::nullopt);
    EXPECT_TRUE(defaults(taxes).isEmpty()) << "saving the default with the switch off leaves none";
    EXPECT_EQ(taxes.taxes()[0].nameAr, u"ضريبة القيمة المضافة"_qs) << "a null Arabic name keeps the old one";

    taxes.update(city, u"City Tax"_qs, u"بلدية"_qs, 3, TaxType::exclusive, true, std::nullopt);
    EXPECT_EQ(defaults(taxes), QStringList{u"City Tax"_qs});
    EXPECT_EQ(taxes.taxes()[1].description, u"Municipal"_qs) << "a null description keeps the old one";
    EXPECT_EQ(taxes.taxes()[1].type, TaxType::exclusive);

    // Switched off, the default keeps its flag but no longer counts as the default.
    taxes.toggleActive(city);
    EXPECT_FALSE(taxes.taxes()[1].isActive);
    EXPECT_EQ(defaults(taxes), QStringList{u"City Tax"_qs});
    // defaultTax wants the flag and an active configuration. The flag survives being switched off,
    // so switching it on again below restores the default by itself.
    EXPECT_FALSE(TaxProviders::defaultTax(taxes.taxes()));
    taxes.toggleActive(city);
    ASSERT_TRUE(TaxProviders::defaultTax(taxes.taxes()));
    EXPECT_EQ(TaxProviders::defaultTax(taxes.taxes())->id, city);

    taxes.setDefault(u"gone"_qs);
    EXPECT_TRUE(defaults(taxes).isEmpty()) << "an unknown id clears the default";
    // Two adds, two updates, two toggles and two setDefault calls make 8; the call with the
    // unknown id counts too.
    EXPECT_EQ(changed.count(), 8);
}

TEST(TaxProvidersTest, theListKeepsToActiveConfigurationsAndTheSearch)
{
    TaxRepository taxes;
    taxes.add(u"VAT"_qs, u"ضريبة"_qs, 15, TaxType::exclusive, false, std::nullopt);
    const QString old = taxes.add(u"Old VAT"_qs, std::nullopt, 5, TaxType::exclusive, false, std::nullopt);
    taxes.add(u"Luxury"_qs, std::nullopt, 20, TaxType::inclusive, false, std::nullopt);
    // A new configuration starts out active, so one toggle switches it off.
    taxes.toggleActive(old);
    auto names = [](const std::vector<TaxConfig> &list) {
        QStringList out;
        for (const TaxConfig &tax : list)
            out << tax.name;
        return out;
    };
    // An empty search lets every name through. Case is ignored and the Arabic name is searched
    // too, but "old" finds nothing unless inactive ones are shown.
    struct Case
    {
        QString search;
        bool showInactive;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {u""_qs, false, {u"VAT"_qs, u"Luxury"_qs}},
        {u""_qs, true, {u"VAT"_qs, u"Old VAT"_qs, u"Luxury"_qs}},
        {u"vat"_qs, false, {u"VAT"_qs}},
        {u"old"_qs, false, {}},
        {u"OLD"_qs, true, {u"Old VAT"_qs}},
        {u"ضريبة"_qs, false, {u"VAT"_qs}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(TaxProviders::filtered(taxes.taxes(), c.search, c.showInactive)), c.expected)
            << c.search.toStdString() << c.showInactive;
}

TEST(TaxProvidersTest, aWholeRateHasNoDecimals)
{
    // The second argument is the number of decimals and applies only to a rate that is not whole:
    // 7.5 with 2 gives 7.50, while 15 with 2 stays 15.
    EXPECT_EQ(TaxProviders::rateText(15, 1), u"15"_qs);
    EXPECT_EQ(TaxProviders::rateText(15, 2), u"15"_qs);
    EXPECT_EQ(TaxProviders::rateText(7.5, 1), u"7.5"_qs);
    EXPECT_EQ(TaxProviders::rateText(7.5, 2), u"7.50"_qs);
    // The zeros of a whole number must stay: 100 may not shrink to 1.
    EXPECT_EQ(TaxProviders::rateText(100, 2), u"100"_qs);
}
