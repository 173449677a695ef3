#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

// Limits on JSON that comes from outside (server replies, channel frames, stored copies of
// them). A value nested deeper than this is refused before anything copies or prints it: both
// recurse, and a reply nested a hundred thousand levels would overflow the stack.
inline constexpr int kMaxJsonDepth = 256;

// Reads outside JSON into an ordered value in time that grows with its size. The library's own
// parse into an ordered object looks each key up in a list, so an object of 200,000 keys costs
// seconds; here an object's keys are indexed while it is read. A repeated key keeps its last
// value, in the place of its first, as the library does. Nothing when the text is not JSON, is
// nested deeper than `maxDepth`, or holds anything after the value.
std::optional<nlohmann::ordered_json> parseBoundedJson(std::string_view text, int maxDepth = kMaxJsonDepth);

// How deep a value nests: 0 for a scalar, 1 for a flat array or object.
int jsonDepth(const nlohmann::ordered_json &value);
