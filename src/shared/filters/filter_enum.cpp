#include "shared/filters/filter_enum.h"

#include <nlohmann/json.hpp>

int FilterEnum::indexOfName(const nlohmann::ordered_json &value, std::span<const char *const> names)
{
    // Only a text can equal a name; a number, a list or null never does.
    if (!value.is_string())
        return -1;
    const std::string &text = value.get_ref<const std::string &>();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (text == names[i])
            return int(i);
    }
    return -1;
}
