#include "core/utils/canonical_text.h"

QString CanonicalText::of(const nlohmann::ordered_json &, const QString &)
{
    return {};
}

bool CanonicalText::isTimestampColumn(const QString &)
{
    return false;
}

bool CanonicalText::isLocaleBundle(const nlohmann::ordered_json &)
{
    return false;
}

nlohmann::ordered_json CanonicalText::sortedJson(const nlohmann::ordered_json &value)
{
    return value;
}

std::optional<qint64> CanonicalText::parseTimestamp(const QString &)
{
    return std::nullopt;
}

QString CanonicalText::isoUtc(qint64)
{
    return {};
}
