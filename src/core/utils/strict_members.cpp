/*
 * Reads typed members out of a JSON object. present() separates absent from there, and text() and
 * number() turn absence into a default and a wrong kind into a call of refused(), which never
 * returns, so the code after each check can rely on the kind.
 */
#include "core/utils/strict_members.h"

#include <cmath>
#include <stdexcept>

namespace {
[[noreturn]] void refused(StrictMembers::Refuse refuse, const std::string &what)
{
    refuse(what);
    // A refusal that returned still ends the read.
    throw std::runtime_error(what);
}
} // namespace

const nlohmann::ordered_json *StrictMembers::present(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into the object, so it holds only while the object lives unchanged.
    return &*it;
}

QString StrictMembers::text(const nlohmann::ordered_json &object, const char *key, Refuse refuse)
{
    const nlohmann::ordered_json *value = present(object, key);
    if (!value)
        return {};
    if (!value->is_string())
        refused(refuse, std::string(key) + " is not a text");
    return QString::fromStdString(value->get_ref<const std::string &>());
}

double StrictMembers::number(const nlohmann::ordered_json &object, const char *key, Refuse refuse)
{
    const nlohmann::ordered_json *value = present(object, key);
    if (!value)
        return 0;
    // Integers pass and become doubles, but the string "5" is refused, not converted.
    if (!value->is_number())
        refused(refuse, std::string(key) + " is not a number");
    const double number = value->get<double>();
    if (!std::isfinite(number))
        refused(refuse, std::string(key) + " is not a finite number");
    return number;
}
