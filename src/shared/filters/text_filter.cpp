/*
 * Applies one text condition in two ways: as a pattern and operator for SQL LIKE, and as an
 * in-memory test of a label. Both work on the trimmed, lower-cased query and share isActive to
 * decide when the condition is off. toMap and fromMap carry the condition to and from JSON.
 */
#include "shared/filters/text_filter.h"

#include "shared/filters/filter_json.h"
#include "shared/filters/filter_json_error.h"

#include <nlohmann/json.hpp>

bool TextFilter::isActive() const
{
    return !m_query.trimmed().isEmpty();
}

std::optional<QString> TextFilter::likePattern() const
{
    if (!isActive())
        return std::nullopt;
    // " Ab " becomes "ab%" for startsWith, "%ab" for endsWith, "ab" for equals and "%ab%" for the
    // two contains modes.
    const QString q = m_query.trimmed().toLower();
    switch (m_mode) {
    case TextMatchMode::startsWith:
        return q + u'%';
    case TextMatchMode::endsWith:
        return u'%' + q;
    case TextMatchMode::equals:
        return q;
    case TextMatchMode::contains:
    case TextMatchMode::notContains:
        break;
    }
    return u'%' + q + u'%';
}

QString TextFilter::likeOperator() const
{
    return m_mode == TextMatchMode::notContains ? QStringLiteral("NOT LIKE") : QStringLiteral("LIKE");
}

bool TextFilter::matches(const QString &label) const
{
    if (!isActive())
        return true;
    // The query is compared literally here, so a typed "%" matches only a percent sign.
    const QString q = m_query.trimmed().toLower();
    const QString text = label.toLower();
    switch (m_mode) {
    case TextMatchMode::contains:
        return text.contains(q);
    case TextMatchMode::startsWith:
        return text.startsWith(q);
    case TextMatchMode::endsWith:
        return text.endsWith(q);
    case TextMatchMode::equals:
        return text == q;
    case TextMatchMode::notContains:
        return !text.contains(q);
    }
    return true;
}

nlohmann::ordered_json TextFilter::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["mode"] = FilterEnum::name(m_mode);
    // Stored untrimmed, so a restored condition shows the query as it was typed.
    map["query"] = m_query.toStdString();
    return map;
}

TextFilter TextFilter::fromMap(const nlohmann::ordered_json &value)
{
    if (!value.is_object())
        return {};
    const auto mode = FilterEnum::fromJson<TextMatchMode>(FilterJson::field(value, "mode"));
    const nlohmann::ordered_json &query = FilterJson::field(value, "query");
    // Null is accepted before the type check, so only a present value of another type throws.
    if (query.is_null())
        return TextFilter(mode, QString());
    if (!query.is_string())
        throw FilterJsonError("a text condition's query is not text");
    return TextFilter(mode, FilterJson::text(query));
}
