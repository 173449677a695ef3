/*
 * Describes a sample filter state with a FilterCodec table and sends it to text and back. The
 * table ties JSON keys to members and gives each entry a group number; toJson, fromJson and
 * activeCount all work from it. Reading has two grades of failure: some bad values cost only their
 * own key, while others drop the whole state. The second grade is recognised by comparing the
 * result's text with the text of an untouched state.
 */
#include "shared/filters/filter_codec.h"

#include "shared/filters/ternary_flag.h"

#include <gtest/gtest.h>

#include <functional>

// The field table of a filter state: the text it writes, how each kind reads what it should not
// find, and how the groups are counted.

namespace {

enum class Shelf { any, front, back };
} // namespace

// A specialisation has to stand in a namespace that encloses its template, so the unnamed
// namespace is closed before it and reopened after it. The names follow the order of the
// enumerators: "back" is the third in both.
template <> struct FilterEnumNames<Shelf>
{
    static constexpr const char *typeName = "Shelf";
    static constexpr std::array<const char *, 3> names = {"any", "front", "back"};
};

namespace {

// One field of each kind; the amount reads the keys an older version wrote, and the flag's
// default is not its first value.
struct ShelfFilter
{
    TextFilter name;
    std::optional<QString> status;
    DateRange dates;
    QStringList ids;
    QStringList tags;
    AmountRange price;
    Shelf shelf = Shelf::any;
    TernaryFlag stocked = TernaryFlag::yes;

    static const FilterCodec<ShelfFilter> &codec()
    {
        using Codec = FilterCodec<ShelfFilter>;
        // Built once, on the first call, and shared by reference afterwards. The order of the
        // entries is the order of the keys in the text. The number in an entry is its group: ids
        // and tags share 3 and so count as one, and -1 keeps stocked out of the count.
        static const Codec table({
            Codec::text("name", &ShelfFilter::name, 0),
            Codec::nullableText("status", &ShelfFilter::status, 1),
            Codec::date("from", "to", &ShelfFilter::dates, 2),
            Codec::ids("ids", &ShelfFilter::ids, 3),
            Codec::ids("tags", &ShelfFilter::tags, 3),
            Codec::amount("price_min", "price_max", &ShelfFilter::price, 4, {"min_price", "max_price"}),
            Codec::enumeration("shelf", &ShelfFilter::shelf, 5),
            Codec::enumeration("stocked", &ShelfFilter::stocked, -1, TernaryFlag::yes),
        });
        return table;
    }
};

// The text of an untouched ShelfFilter, which is also what a failed read must give.
const QString defaults =
    QStringLiteral(R"({"name":{"mode":"contains","query":""},"status":null,"from":null,"to":null,"ids":[],"tags":[],)"
                   R"("price_min":null,"price_max":null,"shelf":"any","stocked":"yes"})");

QString text(const ShelfFilter &filter)
{
    return ShelfFilter::codec().toJson(filter);
}

ShelfFilter read(const char *json)
{
    return ShelfFilter::codec().fromJson(QString::fromUtf8(json));
}

TEST(FilterCodec, WritesEveryKeyInTheTableOrderAndAmountsAsReals)
{
    EXPECT_EQ(text({}), defaults);
    ShelfFilter set;
    // The leading space is part of the query and must reach the text untrimmed.
    set.name = TextFilter(TextMatchMode::endsWith, u" oud"_qs);
    set.status = u"open"_qs;
    set.dates = DateRange(DateTime::fromMSecs(1'000), std::nullopt);
    set.ids = {u"7"_qs};
    // Whole amounts keep a decimal point: 250 is written as 250.0, while the date beside it stays
    // the integer 1000.
    set.price = AmountRange(250, 12.5);
    set.shelf = Shelf::back;
    set.stocked = TernaryFlag::no;
    const QString written = text(set);
    EXPECT_EQ(written, QStringLiteral(R"({"name":{"mode":"endsWith","query":" oud"},"status":"open","from":1000,)"
                                      R"("to":null,"ids":["7"],"tags":[],"price_min":250.0,"price_max":12.5,)"
                                      R"("shelf":"back","stocked":"no"})"));
    // ShelfFilter has no equality operator, so the round trip is compared as text.
    EXPECT_EQ(text(ShelfFilter::codec().fromJson(written)), written);
}

TEST(FilterCodec, EachKindFallsBackForItsOwnKeyAlone)
{
    struct Case
    {
        const char *json;
        std::function<bool(const ShelfFilter &)> holds;
    };
    // Several cases put a good key beside the bad one to show that it survives. An unknown mode
    // falls back to contains but keeps the query, "  30 " is read as 30 despite its spaces, and
    // "maybe" gives yes because that is the default in the field's table entry, although any is a
    // valid value too.
    const Case cases[] = {
        {R"({"name":"oud","ids":["a"]})", [](const ShelfFilter &f) { return !f.name.isActive() && f.ids.size() == 1; }},
        {R"({"name":{"mode":"sideways","query":"oud"}})",
         [](const ShelfFilter &f) { return f.name == TextFilter(TextMatchMode::contains, u"oud"_qs); }},
        {R"({"from":"yesterday","to":12.5,"ids":["a"]})",
         [](const ShelfFilter &f) { return !f.dates.isActive() && f.ids.size() == 1; }},
        {R"({"ids":[12,"b",true]})",
         [](const ShelfFilter &f) {
             // Entries that are not text are kept as their text, so 12 becomes "12" and true
             // becomes "true".
             return f.ids == QStringList{u"12"_qs, u"b"_qs, u"true"_qs};
         }},
        {R"({"price_min":"  30 ","price_max":[1]})",
         [](const ShelfFilter &f) { return f.price == AmountRange(30, std::nullopt); }},
        {R"({"shelf":"FRONT","stocked":"maybe"})",
         [](const ShelfFilter &f) { return f.shelf == Shelf::any && f.stocked == TernaryFlag::yes; }},
        {R"({"shelf":"front","stocked":"any"})",
         [](const ShelfFilter &f) { return f.shelf == Shelf::front && f.stocked == TernaryFlag::any; }},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.holds(read(c.json))) << c.json;
}

TEST(FilterCodec, AValueNoKindCanFallBackFromFailsTheWholeRead)
{
    // In the first three texts "shelf":"back" is valid, and its loss shows that the whole state
    // was dropped. The others are an array at the root, an object that is never closed, and no
    // text at all.
    const char *const texts[] = {
        R"({"shelf":"back","name":{"query":5}})",
        R"({"shelf":"back","status":5})",
        R"({"shelf":"back","tags":{"a":1}})",
        R"(["shelf","back"])",
        R"({"shelf":"back")",
        "",
    };
    for (const char *json : texts)
        EXPECT_EQ(text(read(json)), defaults) << json;
}

TEST(FilterCodec, LegacyAmountKeysAreReadOnlyWhereTheKeysAreMissingAndNeverWritten)
{
    EXPECT_EQ(read(R"({"min_price":5,"max_price":9})").price, AmountRange(5, 9));
    // A key present, even null, wins over the legacy one.
    EXPECT_EQ(read(R"({"price_min":null,"min_price":5,"price_max":7,"max_price":9})").price,
              AmountRange(std::nullopt, 7));
    // Writing a state read from the legacy key must not bring that key back.
    EXPECT_EQ(text(read(R"({"min_price":5})")).indexOf(u"min_price"_qs), -1);
}

TEST(FilterCodec, ActiveCountCountsEachGroupOnce)
{
    const FilterCodec<ShelfFilter> &codec = ShelfFilter::codec();
    ShelfFilter f;
    EXPECT_EQ(codec.activeCount(f), 0);
    f.ids = {u"a"_qs};
    f.tags = {u"b"_qs};
    EXPECT_EQ(codec.activeCount(f), 1);
    // The argument is the group number from the table, here the one shared by ids and tags.
    EXPECT_TRUE(codec.groupIsSet(f, 3));
    // A blank query is no condition; a field outside every group never counts.
    f.name = TextFilter(TextMatchMode::equals, u"  "_qs);
    f.stocked = TernaryFlag::no;
    EXPECT_EQ(codec.activeCount(f), 1);
    // An empty string still fills the optional, so the status counts as set; only nullopt would
    // leave it out.
    f.status = QString();
    // An end at instant 0 and a minimum of 0 are conditions too: it is their presence that counts,
    // not their value.
    f.dates = DateRange(std::nullopt, DateTime::fromMSecs(0));
    f.price = AmountRange(0, std::nullopt);
    f.shelf = Shelf::front;
    // The five are status, dates, ids with tags, price and shelf.
    EXPECT_EQ(codec.activeCount(f), 5);
}

} // namespace
