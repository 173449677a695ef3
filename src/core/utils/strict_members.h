#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

// Members of a reply read strictly: a member that is missing or null gives its default, one of
// any other kind (or a number that is not finite) is refused through the caller's own
// exception, so a reply the server got wrong never passes for an empty one.
namespace StrictMembers {

// Throws the caller's exception for the message ("debit is not a number").
using Refuse = void (*)(const std::string &what);

// The member when it is there and not null.
const nlohmann::ordered_json *present(const nlohmann::ordered_json &object, const char *key);

// A text member; "" when missing or null.
QString text(const nlohmann::ordered_json &object, const char *key, Refuse refuse);

// A finite number member; 0 when missing or null.
double number(const nlohmann::ordered_json &object, const char *key, Refuse refuse);

} // namespace StrictMembers
