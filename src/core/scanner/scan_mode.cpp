/*
 * Maps scan modes to their text names and back through one table, with pos as the answer in both
 * directions when nothing matches.
 */
#include "core/scanner/scan_mode.h"

#include <array>
#include <utility>

namespace {
// A new mode needs a row here and a larger array size; without them it would be named "pos".
const std::array<std::pair<ScanMode, const char16_t *>, 3> kNames{{
    {ScanMode::pos, u"pos"},
    {ScanMode::productSearch, u"productSearch"},
    {ScanMode::stockTake, u"stockTake"},
}};
} // namespace

QString scanModeName(ScanMode mode)
{
    for (const auto &[member, name] : kNames)
        if (member == mode)
            return QString::fromUtf16(name);
    return QStringLiteral("pos");
}

QString scanModeText(ScanMode mode)
{
    return QStringLiteral("ScanMode.") + scanModeName(mode);
}

ScanMode scanModeFromName(const std::optional<QString> &name)
{
    if (!name)
        return ScanMode::pos;
    // The comparison is case-sensitive, so "stocktake" matches no row and gives pos.
    for (const auto &[member, text] : kNames)
        if (*name == QString::fromUtf16(text))
            return member;
    return ScanMode::pos;
}
