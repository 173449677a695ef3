/*
 * Maps each match mode to its fixed Arabic or English label.
 */
#include "shared/filters/text_match_mode.h"

QString textMatchModeLabel(TextMatchMode mode, bool rightToLeft)
{
    switch (mode) {
    case TextMatchMode::contains:
        return rightToLeft ? QStringLiteral("يحتوي") : QStringLiteral("Contains");
    case TextMatchMode::startsWith:
        return rightToLeft ? QStringLiteral("يبدأ بـ") : QStringLiteral("Starts with");
    case TextMatchMode::endsWith:
        return rightToLeft ? QStringLiteral("ينتهي بـ") : QStringLiteral("Ends with");
    case TextMatchMode::equals:
        return rightToLeft ? QStringLiteral("يساوي") : QStringLiteral("Equals");
    case TextMatchMode::notContains:
        return rightToLeft ? QStringLiteral("لا يحتوي") : QStringLiteral("Not contains");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers that check
    // enum switches can report a newly added mode.
    return {};
}
