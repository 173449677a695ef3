#include "core/utils/bounded_json.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Objects this small are searched in place; larger ones get an index of their keys.
constexpr std::size_t kIndexFrom = 16;

std::size_t keyHash(const std::string &key)
{
    return std::hash<std::string>{}(key);
}

// Keys that hash alike make probes long. Honest keys at most half filling the table never come
// near this; keys chosen to collide would make the read quadratic, so they end it instead.
constexpr std::size_t kMaxProbe = 512;

// The positions of an object's members by key: a flat table probed in place, so indexing a wide
// object costs no allocation per key (a node-based map spends most of its time there).
class KeyIndex
{
public:
    bool empty() const { return m_slots.empty(); }

    // Indexes every member read so far.
    void build(const Json::object_t::Container &members)
    {
        reset(members.size());
        for (std::size_t i = 0; i < members.size(); ++i)
            place(keyHash(members[i].first), i);
    }

    // The position of `name` among the members, or members.size() when it is not there.
    std::size_t find(const Json::object_t::Container &members, const std::string &name, std::size_t hash)
    {
        std::size_t steps = 0;
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const Slot &slot = m_slots[at];
            if (slot.position == kEmpty)
                return members.size();
            if (slot.hash == hash && members[slot.position].first == name)
                return slot.position;
            if (++steps > kMaxProbe) {
                m_flooded = true;
                return members.size();
            }
        }
    }

    // Whether a probe ran past kMaxProbe: the keys were chosen to collide.
    bool flooded() const { return m_flooded; }

    void insert(std::size_t hash, std::size_t position)
    {
        // Kept at most half full, so a probe ends soon.
        if ((m_used + 1) * 2 > m_slots.size()) {
            std::vector<Slot> old = std::move(m_slots);
            reset(m_used + 1);
            for (const Slot &slot : old) {
                if (slot.position != kEmpty)
                    place(slot.hash, slot.position);
            }
        }
        place(hash, position);
    }

private:
    static constexpr std::size_t kEmpty = std::size_t(-1);
    struct Slot
    {
        std::size_t hash = 0;
        std::size_t position = kEmpty;
    };

    void place(std::size_t hash, std::size_t position)
    {
        std::size_t at = hash & m_mask;
        while (m_slots[at].position != kEmpty)
            at = (at + 1) & m_mask;
        m_slots[at] = Slot{hash, position};
        ++m_used;
    }

    // An empty table with room for `members` entries at most half full.
    void reset(std::size_t members)
    {
        std::size_t size = 64;
        while (size < members * 4)
            size *= 2;
        m_slots.assign(size, Slot{});
        m_mask = size - 1;
        m_used = 0;
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_used = 0;
    bool m_flooded = false;
};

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
        if (members.size() >= kIndexFrom && frame.index.empty())
            frame.index.build(members);
        std::size_t at = members.size();
        std::size_t hash = 0;
        if (!frame.index.empty()) {
            hash = keyHash(name);
            at = frame.index.find(members, name, hash);
            if (frame.index.flooded())
                return false;
        } else {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == name) {
                    at = i;
                    break;
                }
            }
        }
        if (at == members.size()) {
            members.emplace_back(std::move(name), nullptr);
            if (!frame.index.empty())
                frame.index.insert(hash, at);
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
        KeyIndex index;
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
