#pragma once

#include <QString>

#include <optional>

struct Unit;

// The name a unit is shown by in the interface's language.
class UnitL10n
{
public:
    // The Arabic word for a unit name the shop did not translate, when there is one.
    static std::optional<QString> unitArabicFallback(const QString &name);
    static QString localizedUnitName(const QString &name, bool rightToLeft);
    static QString localizedName(const Unit &unit, bool rightToLeft);
};
