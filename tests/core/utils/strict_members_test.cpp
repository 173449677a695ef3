// Reply members read strictly: the default for missing or null, the caller's refusal for a
// member of another kind or a number that is not finite.

#include "core/utils/strict_members.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using json = nlohmann::ordered_json;

namespace {

// A type of its own, so the catch below takes only what refuse threw and another exception fails
// the test.
struct Refused : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] void refuse(const std::string &what)
{
    throw Refused(what);
}

} // namespace

TEST(StrictMembers, missingOrNullGivesTheDefaultAndAnyOtherKindIsRefused)
{
    // The json object holds infinity as a number, so inf passes the check of kind and is stopped
    // by the one for finite values.
    const json reply = {{"name", "Cash"}, {"debit", 12.5}, {"none", nullptr},
                        {"count", "3"},   {"label", 7},    {"inf", std::numeric_limits<double>::infinity()}};
    EXPECT_EQ(StrictMembers::text(reply, "name", refuse), u"Cash"_qs);
    EXPECT_EQ(StrictMembers::number(reply, "debit", refuse), 12.5);
    for (const char *key : {"none", "missing"}) {
        EXPECT_EQ(StrictMembers::text(reply, key, refuse), QString()) << key;
        EXPECT_EQ(StrictMembers::number(reply, key, refuse), 0.0) << key;
        // A null member gives nullptr as well, so present does not tell it from an absent one.
        EXPECT_EQ(StrictMembers::present(reply, key), nullptr) << key;
    }
    EXPECT_EQ(StrictMembers::present(json::array({1}), "name"), nullptr) << "no object, no member";

    const struct
    {
        const char *key;
        bool asText;
        const char *message;
    } refusals[] = {
        {"count", false, "count is not a number"},
        {"label", true, "label is not a text"},
        {"inf", false, "inf is not a finite number"},
    };
    for (const auto &r : refusals) {
        try {
            // The casts give both branches the type void, which the conditional needs, and drop
            // the unused results.
            r.asText ? (void)StrictMembers::text(reply, r.key, refuse)
                     : (void)StrictMembers::number(reply, r.key, refuse);
            ADD_FAILURE() << r.key << " was accepted";
        } catch (const Refused &e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
}
