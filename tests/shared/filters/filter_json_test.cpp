/*
 * Puts the filter value types together in one sample state and checks the JSON it is saved as.
 * toJson fills an ordered object key by key and dumps it; fromJson hands the text to
 * FilterJson::read, whose callback fills a state field by field. Because equal states give equal
 * text, the tests compare whole states through their text, with kEmptyJson standing for the
 * defaults.
 */
#include "shared/filters/amount_range.h"
#include "shared/filters/amount_sort.h"
#include "shared/filters/date_range.h"
#include "shared/filters/filter_json.h"
#include "shared/filters/filter_json_error.h"
#include "shared/filters/stock_flag.h"
#include "shared/filters/ternary_flag.h"
#include "shared/filters/text_filter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {
// A list filter state made of every value, written and read the way the list screens do.
struct SampleFilter
{
    TextFilter customerName;
    std::optional<QString> status;
    DateRange dates;
    QStringList customerIds;
    TernaryFlag syncFlag = TernaryFlag::any;
    StockFlag stock = StockFlag::any;
    AmountRange amount;
    AmountSort sort = AmountSort::none;

    QString toJson() const
    {
        // ordered_json keeps keys in the order they are inserted, so the order of the lines below
        // is the order in the saved text. Moving one changes that text and breaks the comparisons
        // in the tests.
        ordered_json map = ordered_json::object();
        map["customer_name"] = customerName.toMap();
        map["status"] = FilterJson::optionalTextToJson(status);
        dates.writeTo(map, "date_from", "date_to");
        map["customer_ids"] = FilterJson::idsToJson(customerIds);
        map["sync_flag"] = FilterEnum::name(syncFlag);
        map["stock"] = FilterEnum::name(stock);
        amount.writeTo(map, "amount_min", "amount_max");
        map["sort"] = FilterEnum::name(sort);
        return FilterJson::dump(map);
    }

    static SampleFilter fromJson(const QString &text)
    {
        SampleFilter read;
        // The callback fills the fields one after another, so a failure at a later key leaves
        // earlier ones already set. That is why the failing path returns a fresh state and not the
        // half-filled one.
        if (!FilterJson::read(text, [&](const ordered_json &map) {
                read.customerName = TextFilter::fromMap(FilterJson::field(map, "customer_name"));
                read.status = FilterJson::optionalTextFromJson(FilterJson::field(map, "status"));
                read.dates = DateRange::readFrom(map, "date_from", "date_to");
                read.customerIds = FilterJson::idsFromJson(FilterJson::field(map, "customer_ids"));
                read.syncFlag = FilterEnum::fromJson<TernaryFlag>(FilterJson::field(map, "sync_flag"));
                read.stock = FilterEnum::fromJson<StockFlag>(FilterJson::field(map, "stock"));
                read.amount = AmountRange::readFrom(map, "amount_min", "amount_max");
                read.sort = FilterEnum::fromJson<AmountSort>(FilterJson::field(map, "sort"));
            }))
            return {};
        return read;
    }
};

// Every field differs from its default, so a key that is lost or mixed up on the way shows in the
// text. The spaces around the name must survive as well.
SampleFilter everythingSet()
{
    SampleFilter f;
    f.customerName = TextFilter(TextMatchMode::endsWith, u" Ahmad "_qs);
    f.status = u"pending"_qs;
    f.dates = DateRange(DateTime::fromMSecs(1767225600000), DateTime::fromMSecs(1769903999000));
    f.customerIds = {u"c-1"_qs, u"c-2"_qs};
    f.syncFlag = TernaryFlag::no;
    f.stock = StockFlag::low;
    f.amount = AmountRange(100.0, 250.5);
    f.sort = AmountSort::desc;
    return f;
}

const QString kEmptyJson =
    uR"({"customer_name":{"mode":"contains","query":""},"status":null,"date_from":null,"date_to":null,)"
    uR"("customer_ids":[],"sync_flag":"any","stock":"any","amount_min":null,"amount_max":null,"sort":"none"})"_qs;
} // namespace

TEST(FilterJson, aStateAlwaysGivesTheSameTextAndSurvivesIt)
{
    const QString text = everythingSet().toJson();
    EXPECT_EQ(text, uR"({"customer_name":{"mode":"endsWith","query":" Ahmad "},"status":"pending",)"
                    uR"("date_from":1767225600000,"date_to":1769903999000,"customer_ids":["c-1","c-2"],)"
                    uR"("sync_flag":"no","stock":"low","amount_min":100.0,"amount_max":250.5,"sort":"desc"})"_qs);
    // A state built anew from the same values must give the same text, character for character.
    EXPECT_EQ(everythingSet().toJson(), text);
    EXPECT_EQ(SampleFilter::fromJson(text).toJson(), text);
    EXPECT_EQ(SampleFilter().toJson(), kEmptyJson);
    EXPECT_EQ(SampleFilter::fromJson(kEmptyJson).toJson(), kEmptyJson);
}

TEST(FilterJson, untrustedTextFallsBackToTheDefaultsWithoutThrowing)
{
    // Well-formed brackets, but nested 100000 deep: the depth must end in the defaults too.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    // The first rows are broken, are not an object at the root, or hold two objects in a row. The
    // last three are valid JSON with one value of the wrong type, and their "sort":"asc" must be
    // lost with it.
    const QString cases[] = {
        u""_qs,
        u"{"_qs,
        u"[]"_qs,
        u"null"_qs,
        u"42"_qs,
        uR"("text")"_qs,
        uR"({"sort":"asc"} {"sort":"desc"})"_qs,
        QString::fromStdString(deep),
        uR"({"status":3,"sort":"asc"})"_qs,
        uR"({"customer_ids":"c-1","sort":"asc"})"_qs,
        uR"({"customer_name":{"query":7},"sort":"asc"})"_qs,
    };
    // Only the first 60 characters go into the message, as the nested case is 200000 long.
    for (const QString &text : cases)
        EXPECT_EQ(SampleFilter::fromJson(text).toJson(), kEmptyJson) << text.left(60).toStdString();
}

TEST(FilterJson, valuesOutOfRangeFallBackForTheirKeyAlone)
{
    // Here the bad values cost only their own key. "ASC" gives none, 1.5 and a date written as
    // text give no end, "12.5" is still read as a number but "lots" is not, the ids 7 and 9 become
    // text, a bare string is no text filter, and the unknown key is passed over.
    const SampleFilter read = SampleFilter::fromJson(
        uR"({"sort":"ASC","sync_flag":"yes","date_from":1.5,"date_to":"2026-02-01","amount_min":"12.5",)"
        uR"("amount_max":"lots","customer_ids":[7,9,"x"],"customer_name":"Ahmad","extra":{"ignored":true}})"_qs);
    EXPECT_EQ(read.sort, AmountSort::none);
    EXPECT_EQ(read.syncFlag, TernaryFlag::yes);
    EXPECT_FALSE(read.dates.isActive());
    EXPECT_EQ(read.amount, AmountRange(12.5, std::nullopt));
    // The outer parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(read.customerIds, (QStringList{u"7"_qs, u"9"_qs, u"x"_qs}));
    EXPECT_EQ(read.customerName, TextFilter());
}

TEST(FilterJson, aStrayInvalidByteIsReplacedRatherThanThrownOnWrite)
{
    ordered_json map = ordered_json::object();
    // The byte FF never occurs in UTF-8, and nlohmann's dump throws on it by default. The text
    // must instead carry the replacement character U+FFFD, whose three bytes are EF BF BD.
    map["q"] = std::string("a\xff");
    EXPECT_EQ(FilterJson::dump(map), QString::fromUtf8("{\"q\":\"a\xEF\xBF\xBD\"}"));
}
