#include "core/utils/bounded_json.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Objects this small are searched in place; larger ones get an index of their keys.
constexpr std::size_t kIndexFrom = 16;

class LinearDomReader
{
public:
    explicit LinearDomReader(int maxDepth) : m_maxDepth(maxDepth) {}

    Json take() { return std::move(m_root); }

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string &) { return place(Json(value)); }
    bool string(std::string &value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t &value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string &name)
    {
        Frame &frame = m_stack.back();
        // ordered_map is a vector of pairs underneath: reading it as one skips its look-ups.
        auto &members = static_cast<Json::object_t::Container &>(frame.value->get_ref<Json::object_t &>());
        if (members.size() >= kIndexFrom && frame.index.empty()) {
            frame.index.reserve(members.size() * 2);
            for (std::size_t i = 0; i < members.size(); ++i)
                frame.index.emplace(members[i].first, i);
        }
        std::size_t at = members.size();
        if (!frame.index.empty()) {
            if (const auto found = frame.index.find(name); found != frame.index.end())
                at = found->second;
        } else {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == name) {
                    at = i;
                    break;
                }
            }
        }
        if (at == members.size()) {
            members.emplace_back(name, nullptr);
            if (!frame.index.empty())
                frame.index.emplace(std::move(name), at);
        }
        frame.pendingMember = &members[at].second;
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    struct Frame
    {
        Json *value = nullptr;
        Json *pendingMember = nullptr;
        std::unordered_map<std::string, std::size_t> index;
    };

    // Puts a finished value where the reader stands: the root, the next array element, or the
    // member whose key was just read.
    Json *put(Json &&value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Frame &frame = m_stack.back();
        if (frame.value->is_array()) {
            auto &elements = frame.value->get_ref<Json::array_t &>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *frame.pendingMember = std::move(value);
        return frame.pendingMember;
    }

    bool place(Json &&value)
    {
        put(std::move(value));
        return true;
    }

    bool open(Json &&container)
    {
        if (static_cast<int>(m_stack.size()) >= m_maxDepth)
            return false;
        Json *placed = put(std::move(container));
        m_stack.push_back(Frame{placed, nullptr, {}});
        return true;
    }

    bool close()
    {
        m_stack.pop_back();
        return true;
    }

    int m_maxDepth;
    Json m_root;
    // Pointers into the values being built stay valid: an array's elements can move when it
    // grows, but only the innermost container grows while it is open, and it is the last frame.
    std::vector<Frame> m_stack;
};

} // namespace

std::optional<nlohmann::ordered_json> parseBoundedJson(std::string_view text, int maxDepth)
{
    LinearDomReader reader(maxDepth);
    bool read = false;
    try {
        read = Json::sax_parse(text.begin(), text.end(), &reader, Json::input_format_t::json, true, false);
    } catch (const nlohmann::detail::exception &) {
        return std::nullopt;
    }
    if (!read)
        return std::nullopt;
    return reader.take();
}

int jsonDepth(const nlohmann::ordered_json &value)
{
    // Walked with a stack of its own, so a value built deep elsewhere cannot overflow this one.
    int deepest = 0;
    std::vector<std::pair<const Json *, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [at, depth] = pending.back();
        pending.pop_back();
        if (!at->is_structured())
            continue;
        deepest = std::max(deepest, depth + 1);
        for (const Json &child : *at)
            pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}
