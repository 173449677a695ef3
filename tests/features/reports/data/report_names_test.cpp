/*
 * Runs parseLocalizedName over the forms an account name can take in a reply, then checks how
 * shown() picks the name to display.
 */
#include "features/reports/data/report_names.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

TEST(ParseLocalizedName, EveryFormOfTheAccountName)
{
    // An absent main name is an empty QString, while an absent Arabic name is nullopt.
    struct Case
    {
        json row;
        QString name;
        std::optional<QString> nameAr;
    };
    // Names may come as plain text, as an object, or as an object written inside a string. An
    // object with just "ar" leaves name empty: the parser does not fill one from the other.
    const std::vector<Case> cases{
        {json{{"account_name", "Cash"}}, u"Cash"_qs, std::nullopt},
        {json{{"account_name", {{"en", "Cash"}, {"ar", "الصندوق"}}}}, u"Cash"_qs, u"الصندوق"_qs},
        {json{{"account_name", R"({"en": "Cash", "ar": "الصندوق"})"}}, u"Cash"_qs, u"الصندوق"_qs},
        // The row's own Arabic name wins over the object's.
        {json{{"account_name", R"({"en": "Cash", "ar": "الصندوق"})"}, {"account_name_ar", "النقدية"}}, u"Cash"_qs,
         u"النقدية"_qs},
        {json{{"account_name", {{"ar", "الصندوق"}}}}, QString(), u"الصندوق"_qs},
        // Not JSON, or JSON that is no object: the text as it came.
        {json{{"account_name", "{Cash"}}, u"{Cash"_qs, std::nullopt},
        {json{{"account_name", "{}x"}}, u"{}x"_qs, std::nullopt},
        {json{{"account_name", nullptr}, {"account_name_ar", "بنك"}}, QString(), u"بنك"_qs},
        {json{{"account_name", 42}}, QString(), std::nullopt},
        {json{{"account_name", ""}}, QString(), std::nullopt},
        {json::object(), QString(), std::nullopt},
        {json::array(), QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        const ReportAccountName names = parseLocalizedName(c.row);
        EXPECT_EQ(names.name, c.name) << c.row.dump();
        EXPECT_EQ(names.nameAr, c.nameAr) << c.row.dump();
    }
    // The fallback to Arabic happens here, in shown().
    EXPECT_EQ((ReportAccountName{QString(), u"بنك"_qs}).shown(), u"بنك"_qs);
    EXPECT_EQ((ReportAccountName{}).shown(), QString());
}

} // namespace
