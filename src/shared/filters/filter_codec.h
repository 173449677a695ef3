#pragma once

#include "shared/filters/amount_range.h"
#include "shared/filters/date_range.h"
#include "shared/filters/filter_enum.h"
#include "shared/filters/filter_json.h"
#include "shared/filters/text_filter.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <set>
#include <vector>

// The kinds of value a list filter keeps, each with its own stored form and its own fallback
// when stored text holds something else.
enum class FilterFieldKind { text, nullableText, date, ids, amount, enumeration };

// The saved-filter form of one filter state, driven by its table of fields: toMap writes every
// key in table order (so one state always gives one text), fromMap reads each field leniently,
// and activeCount counts the groups with a field set. Each field names the member of the state
// it reads and writes; the table is made inside the state, so its members may stay private.
//
// Fallbacks by kind, for a key that is missing or holds another kind of value:
// - text: not a map gives the default condition; a query that is not text fails the whole read;
// - nullableText: null gives none; anything else but text fails the whole read;
// - date: anything but a whole number gives no end; a whole number beyond the instants a range
//   holds gives no end too, or fails the whole read where the field says so;
// - ids: null gives none; a list gives the text of each element; anything else fails the read.
//   A legacy key of one id is read only where the list is missing or null: null gives none, a
//   text the one id, anything else fails the read; it is never written;
// - amount: a number or a text holding one gives the bound; anything else gives no bound. A
//   legacy key is read only where the key itself is missing (or, where the field says so, where
//   the key gives no bound), and never written;
// - enumeration: anything but one of its names gives the field's default.
// A failed read (fromJson) gives the state's defaults: stored text is never trusted.
template <class State> class FilterCodec
{
public:
    struct Field
    {
        FilterFieldKind kind;
        QStringList keys; // in the order written
        int group;        // fields of one group count once; -1 counts never
        std::function<void(const State &, nlohmann::ordered_json &)> write;
        std::function<void(State &, const nlohmann::ordered_json &)> read;
        std::function<bool(const State &)> isSet;
    };

    explicit FilterCodec(std::vector<Field> fields) : m_fields(std::move(fields)) {}

    static Field text(const char *key, TextFilter State::*member, int group)
    {
        return {FilterFieldKind::text,
                {QLatin1String(key)},
                group,
                [=](const State &s, nlohmann::ordered_json &map) { map[key] = (s.*member).toMap(); },
                [=](State &s, const nlohmann::ordered_json &map) {
                    s.*member = TextFilter::fromMap(FilterJson::field(map, key));
                },
                [=](const State &s) { return (s.*member).isActive(); }};
    }

    static Field nullableText(const char *key, std::optional<QString> State::*member, int group)
    {
        return {
            FilterFieldKind::nullableText,
            {QLatin1String(key)},
            group,
            [=](const State &s, nlohmann::ordered_json &map) { map[key] = FilterJson::optionalTextToJson(s.*member); },
            [=](State &s, const nlohmann::ordered_json &map) {
                s.*member = FilterJson::optionalTextFromJson(FilterJson::field(map, key));
            },
            [=](const State &s) { return (s.*member).has_value(); }};
    }

    // Both ends as milliseconds since the epoch.
    static Field date(const char *startKey, const char *endKey, DateRange State::*member, int group,
                      DateRange::OutOfRange outOfRange = DateRange::OutOfRange::noBound)
    {
        return {FilterFieldKind::date,
                {QLatin1String(startKey), QLatin1String(endKey)},
                group,
                [=](const State &s, nlohmann::ordered_json &map) { (s.*member).writeTo(map, startKey, endKey); },
                [=](State &s, const nlohmann::ordered_json &map) {
                    s.*member = DateRange::readFrom(map, startKey, endKey, outOfRange);
                },
                [=](const State &s) { return (s.*member).isActive(); }};
    }

    // legacyOne: the key an older version stored a single picked id under.
    static Field ids(const char *key, QStringList State::*member, int group, const char *legacyOne = nullptr)
    {
        return {FilterFieldKind::ids,
                {QLatin1String(key)},
                group,
                [=](const State &s, nlohmann::ordered_json &map) { map[key] = FilterJson::idsToJson(s.*member); },
                [=](State &s, const nlohmann::ordered_json &map) {
                    const nlohmann::ordered_json &list = FilterJson::field(map, key);
                    if (list.is_null() && legacyOne) {
                        const std::optional<QString> one =
                            FilterJson::optionalTextFromJson(FilterJson::field(map, legacyOne));
                        s.*member = one ? QStringList{*one} : QStringList{};
                        return;
                    }
                    s.*member = FilterJson::idsFromJson(list);
                },
                [=](const State &s) { return !(s.*member).isEmpty(); }};
    }

    // The keys an older version stored the bounds under, read where the keys themselves are not.
    struct LegacyKeys
    {
        const char *min = nullptr;
        const char *max = nullptr;
        // Read also where the key is present but gives no bound (null, or text that is no number).
        bool whereNoBound = false;
    };

    // Both bounds as reals (250 is written 250.0).
    static Field amount(const char *minKey, const char *maxKey, AmountRange State::*member, int group,
                        LegacyKeys legacy = {})
    {
        return {FilterFieldKind::amount,
                {QLatin1String(minKey), QLatin1String(maxKey)},
                group,
                [=](const State &s, nlohmann::ordered_json &map) { (s.*member).writeTo(map, minKey, maxKey); },
                [=](State &s, const nlohmann::ordered_json &map) {
                    s.*member = AmountRange(bound(map, minKey, legacy.min, legacy.whereNoBound),
                                            bound(map, maxKey, legacy.max, legacy.whereNoBound));
                },
                [=](const State &s) { return (s.*member).isActive(); }};
    }

    // Stored by name; the field is set while it is not at its default.
    template <class E> static Field enumeration(const char *key, E State::*member, int group, E fallback = E{})
    {
        return {FilterFieldKind::enumeration,
                {QLatin1String(key)},
                group,
                [=](const State &s, nlohmann::ordered_json &map) { map[key] = FilterEnum::name(s.*member); },
                [=](State &s, const nlohmann::ordered_json &map) {
                    const nlohmann::ordered_json &stored = FilterJson::field(map, key);
                    s.*member = FilterEnum::isName<E>(stored) ? FilterEnum::fromJson<E>(stored) : fallback;
                },
                [=](const State &s) { return s.*member != fallback; }};
    }

    const std::vector<Field> &fields() const { return m_fields; }

    nlohmann::ordered_json toMap(const State &state) const
    {
        nlohmann::ordered_json map = nlohmann::ordered_json::object();
        for (const Field &field : m_fields)
            field.write(state, map);
        return map;
    }

    QString toJson(const State &state) const { return FilterJson::dump(toMap(state)); }

    // Throws FilterJsonError (or a JSON type error) where a kind's fallback is the whole read's.
    State fromMap(const nlohmann::ordered_json &map) const
    {
        State state;
        for (const Field &field : m_fields)
            field.read(state, map);
        return state;
    }

    // A stored filter that cannot be read in full is no filter at all: the defaults stay.
    State fromJson(const QString &text) const
    {
        State state;
        if (!FilterJson::read(text, [&](const nlohmann::ordered_json &map) { state = fromMap(map); }))
            return State();
        return state;
    }

    // The groups with at least one field set.
    int activeCount(const State &state) const
    {
        std::set<int> set;
        for (const Field &field : m_fields) {
            if (field.group >= 0 && field.isSet(state))
                set.insert(field.group);
        }
        return int(set.size());
    }

    bool groupIsSet(const State &state, int group) const
    {
        for (const Field &field : m_fields) {
            if (field.group == group && field.isSet(state))
                return true;
        }
        return false;
    }

private:
    static std::optional<double> bound(const nlohmann::ordered_json &map, const char *key, const char *legacyKey,
                                       bool whereNoBound)
    {
        if (!whereNoBound || !legacyKey)
            return AmountRange::boundFromJson(present(map, key, legacyKey));
        if (const std::optional<double> own = AmountRange::boundFromJson(FilterJson::field(map, key)))
            return own;
        return AmountRange::boundFromJson(FilterJson::field(map, legacyKey));
    }

    static const nlohmann::ordered_json &present(const nlohmann::ordered_json &map, const char *key,
                                                 const char *legacyKey)
    {
        if (!legacyKey || (map.is_object() && map.contains(key)))
            return FilterJson::field(map, key);
        return FilterJson::field(map, legacyKey);
    }

    std::vector<Field> m_fields;
};
