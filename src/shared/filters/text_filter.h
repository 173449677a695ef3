#pragma once

#include "shared/filters/text_match_mode.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// A text condition of a list filter: a match mode and the query as the user typed it. The
// default condition (contains, empty query) is what every filter state starts from.
class TextFilter
{
public:
    TextFilter() = default;
    TextFilter(TextMatchMode mode, QString query) : m_mode(mode), m_query(std::move(query)) {}

    TextMatchMode mode() const { return m_mode; }
    // Untrimmed, as typed.
    const QString &query() const { return m_query; }

    TextFilter withMode(TextMatchMode mode) const { return TextFilter(mode, m_query); }
    TextFilter withQuery(QString query) const { return TextFilter(m_mode, std::move(query)); }

    // A query of blanks only is no condition, whatever the mode.
    bool isActive() const;

    // The trimmed, lower-cased query wrapped for SQL LIKE; absent when the condition is not
    // active. "%" and "_" typed by the user are left as wildcards. Bind it as a value and apply
    // it with likeOperator().
    std::optional<QString> likePattern() const;
    // "NOT LIKE" for notContains, else "LIKE".
    QString likeOperator() const;

    // The in-memory test of a label: both sides lower-cased, the query trimmed. An inactive
    // condition lets every label pass.
    bool matches(const QString &label) const;

    // {"mode": the mode's name, "query": the query as typed}
    nlohmann::ordered_json toMap() const;
    // Reads a stored condition. Anything that is not a map gives the default condition; a
    // missing or unknown mode gives contains; a missing or null query gives "". A query that is
    // present but not text throws FilterJsonError, which makes the whole filter fall back.
    static TextFilter fromMap(const nlohmann::ordered_json &value);

    bool operator==(const TextFilter &other) const = default;

private:
    TextMatchMode m_mode = TextMatchMode::contains;
    QString m_query;
};
