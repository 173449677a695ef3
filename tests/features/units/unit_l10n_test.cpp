/*
 * Checks how a unit's name is chosen for display: its own Arabic name first, then a built-in word
 * table, then the name as typed, and outside the right-to-left interface just the typed name. The
 * tables below pair an input with the exact text expected, blanks included.
 */
#include "features/units/data/unit_l10n.h"

#include "std_text.h"
#include "units_table.h"

#include <gtest/gtest.h>

namespace {
// The id plays no part in the choice; the two names are what the cases vary.
Unit unitNamed(const QString &name, std::optional<QString> nameAr)
{
    Unit unit;
    unit.id = u"u-1"_qs;
    unit.name = name;
    unit.nameAr = std::move(nameAr);
    return unit;
}
} // namespace

TEST(UnitL10n, aUnitIsShownByItsArabicNameThenTheWordTableThenAsTyped)
{
    struct Case
    {
        const char *name;
        std::optional<QString> nameAr;
        bool rightToLeft;
        const char *shown;
    };
    // A blank Arabic name counts as none, so "piece" falls through to the table and "crate", which
    // is not in it, stays as typed. Trimming and ignoring case serve the lookup alone: " KG "
    // finds its word, but is shown with its blanks where no translation applies, and " حبة " keeps
    // them too. The whole name must match, so "kg." and "2 kg" find nothing.
    const std::vector<Case> cases = {
        {" KG ", std::nullopt, true, "كجم"},   {"Kilogram", std::nullopt, true, "كيلوغرام"},
        {"piece", u"   "_qs, true, "قطعة"},    {"piece", u""_qs, true, "قطعة"},
        {"crate", u"   "_qs, true, "crate"},   {"piece", u"حبة"_qs, true, "حبة"},
        {"piece", u" حبة "_qs, true, " حبة "}, {" crate ", std::nullopt, true, " crate "},
        {"piece", u"قطعة"_qs, false, "piece"}, {" KG ", std::nullopt, false, " KG "},
        {"kg.", std::nullopt, true, "kg."},    {"2 kg", std::nullopt, true, "2 kg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s(UnitL10n::localizedName(unitNamed(QString::fromUtf8(c.name), c.nameAr), c.rightToLeft)), c.shown);
    }
}

TEST(UnitL10n, theWordTableKnowsItsWordsAndNoOtherForms)
{
    // Forms are listed one by one and not derived by a rule: "boxes" and "inches" are known,
    // "yards" and "dozens" are not. Surrounding tabs and line breaks are ignored, as "bottle"
    // shows. A new plural needs its own entry.
    const std::vector<std::pair<const char *, std::optional<const char *>>> cases = {
        {"PCS", "قطعة"},
        {"pc", "قطعة"},
        {"units", "وحدة"},
        {"g", "غرام"},
        {"milligram", "ملغ"},
        {"Litre", "لتر"},
        {"l", "لتر"},
        {"ML", "مل"},
        {"boxes", "صندوق"},
        {"package", "عبوة"},
        {"cans", "علبة"},
        {"dozen", "دزينة"},
        {"m", "متر"},
        {"cm", "سم"},
        {"mm", "ملم"},
        {"inches", "إنش"},
        {"feet", "قدم"},
        {"yard", "ياردة"},
        {"hours", "ساعة"},
        {"days", "يوم"},
        {"months", "شهر"},
        {"year", "سنة"},
        {"rolls", "لفة"},
        {"sets", "طقم"},
        {"pairs", "زوج"},
        {"\tbottle\n", "زجاجة"},
        // plurals the table does not hold
        {"milligrams", std::nullopt},
        {"milliliters", std::nullopt},
        {"centimeters", std::nullopt},
        {"millimeters", std::nullopt},
        {"dozens", std::nullopt},
        {"yards", std::nullopt},
        {"liters", std::nullopt},
        {"litres", std::nullopt},
        {"", std::nullopt},
        {"crate", std::nullopt},
    };
    for (const auto &[name, arabic] : cases) {
        SCOPED_TRACE(name);
        const std::optional<QString> got = UnitL10n::unitArabicFallback(QString::fromUtf8(name));
        if (arabic)
            EXPECT_EQ(s(got.value_or(u"<none>"_qs)), *arabic);
        else
            EXPECT_EQ(got, std::nullopt);
    }
}

TEST(UnitL10n, aBareNameIsTranslatedOnlyInTheArabicInterface)
{
    // The lookup ignores the blanks and the translation comes back without them; a name that is
    // not translated keeps them.
    EXPECT_EQ(UnitL10n::localizedUnitName(u" Box "_qs, true), u"صندوق");
    EXPECT_EQ(UnitL10n::localizedUnitName(u" Box "_qs, false), u" Box ");
    EXPECT_EQ(UnitL10n::localizedUnitName(u" crate "_qs, true), u" crate ");
}
