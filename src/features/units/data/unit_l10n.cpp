/*
 * Chooses the text a unit is shown by. In right-to-left layout a unit's own Arabic name comes
 * first, then a built-in word looked up by its main name; failing both, and in left-to-right
 * layout, the main name is shown as stored.
 */
#include "features/units/data/unit_l10n.h"

#include "units_table.h"

#include <QHash>

#include <vector>

namespace {

// Common English unit words and the Arabic word shown for them. Matched as whole words only, so
// "kg." or "2 kg" is shown as typed.
const QHash<QString, QString> &fallbackWords()
{
    // The initialiser of a local static runs once, on the first call, so later lookups share one
    // table.
    static const QHash<QString, QString> words = [] {
        const std::vector<std::pair<std::vector<const char *>, const char *>> groups = {
            {{"piece", "pieces", "pc", "pcs"}, "قطعة"},
            {{"unit", "units"}, "وحدة"},
            {{"kg"}, "كجم"},
            {{"kilogram", "kilograms"}, "كيلوغرام"},
            {{"g", "gram", "grams"}, "غرام"},
            {{"mg", "milligram"}, "ملغ"},
            {{"l", "liter", "litre"}, "لتر"},
            {{"ml", "milliliter"}, "مل"},
            {{"box", "boxes"}, "صندوق"},
            {{"carton", "cartons"}, "كرتون"},
            {{"pack", "packs", "package"}, "عبوة"},
            {{"bag", "bags"}, "كيس"},
            {{"bottle", "bottles"}, "زجاجة"},
            {{"can", "cans"}, "علبة"},
            {{"dozen"}, "دزينة"},
            {{"pair", "pairs"}, "زوج"},
            {{"set", "sets"}, "طقم"},
            {{"roll", "rolls"}, "لفة"},
            {{"meter", "meters", "m"}, "متر"},
            {{"cm", "centimeter"}, "سم"},
            {{"mm", "millimeter"}, "ملم"},
            {{"inch", "inches"}, "إنش"},
            {{"foot", "feet"}, "قدم"},
            {{"yard"}, "ياردة"},
            {{"hour", "hours"}, "ساعة"},
            {{"day", "days"}, "يوم"},
            {{"month", "months"}, "شهر"},
            {{"year", "years"}, "سنة"},
        };
        QHash<QString, QString> table;
        // Keys must be lower case, since the lookup lowers its input before searching. A word
        // listed in two groups would take the later group's Arabic, as insert replaces the value
        // of an existing key.
        for (const auto &[keys, arabic] : groups)
            for (const char *key : keys)
                table.insert(QString::fromLatin1(key), QString::fromUtf8(arabic));
        return table;
    }();
    return words;
}

} // namespace

std::optional<QString> UnitL10n::unitArabicFallback(const QString &name)
{
    const auto &words = fallbackWords();
    // " Pieces " is looked up as "pieces" and found, while "2 pieces" is not a key and gives
    // nullopt.
    const auto it = words.constFind(name.trimmed().toLower());
    if (it == words.constEnd())
        return std::nullopt;
    return *it;
}

QString UnitL10n::localizedUnitName(const QString &name, bool rightToLeft)
{
    if (rightToLeft) {
        if (auto arabic = unitArabicFallback(name))
            return *arabic;
    }
    return name;
}

QString UnitL10n::localizedName(const Unit &unit, bool rightToLeft)
{
    // Trimming serves the test only: a name of nothing but spaces counts as missing, yet a real
    // one is returned with its spacing kept.
    if (rightToLeft && unit.nameAr && !unit.nameAr->trimmed().isEmpty())
        return *unit.nameAr;
    return localizedUnitName(unit.name, rightToLeft);
}
