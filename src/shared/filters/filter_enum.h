#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <span>

// The names of a filter enumeration, specialised next to each one: typeName, and names in
// declaration order. The first value is always the off state (any, none, contains), which is
// what a missing or unrecognised stored name reads back as.
template <class E> struct FilterEnumNames;

// Filter enumerations are stored by their plain name; the debug text adds the type in front.
class FilterEnum
{
public:
    template <class E> static const char *name(E value) { return FilterEnumNames<E>::names[std::size_t(value)]; }

    // "TernaryFlag.yes"
    template <class E> static QString debugText(E value)
    {
        return QLatin1String(FilterEnumNames<E>::typeName) + u'.' + QLatin1String(name(value));
    }

    // The first value whose name equals the stored value exactly (letter case counts); the off
    // state when nothing matches, the value is missing or null, or it is not text at all.
    template <class E> static E fromJson(const nlohmann::ordered_json &value)
    {
        const int index = indexOfName(value, FilterEnumNames<E>::names);
        return index < 0 ? E{} : E(index);
    }

    // Whether the stored value is exactly one of the names.
    template <class E> static bool isName(const nlohmann::ordered_json &value)
    {
        return indexOfName(value, FilterEnumNames<E>::names) >= 0;
    }

private:
    static int indexOfName(const nlohmann::ordered_json &value, std::span<const char *const> names);
};
