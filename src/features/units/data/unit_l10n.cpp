#include "features/units/data/unit_l10n.h"

#include "units_table.h"

// A first form for the screens to build on: no fallback words yet.

std::optional<QString> UnitL10n::unitArabicFallback(const QString &)
{
    return std::nullopt;
}

QString UnitL10n::localizedUnitName(const QString &name, bool)
{
    return name;
}

QString UnitL10n::localizedName(const Unit &unit, bool rightToLeft)
{
    if (rightToLeft && unit.nameAr && !unit.nameAr->isEmpty())
        return *unit.nameAr;
    return localizedUnitName(unit.name, rightToLeft);
}
