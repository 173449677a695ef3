/*
 * Checks the short texts that stand for an order or an amount on screen. The order references are
 * cut from the local id or taken from the server id, and the two number formats are compared
 * against tables of exact strings.
 */
#include "features/orders/data/order_text.h"

#include "orders_table.h"

#include <gtest/gtest.h>

namespace {

TEST(OrderText, ReferencesNameAnOrderByTheEndOfItsLocalId)
{
    const QString id = u"3f2a9c1e-7b4d-4e8a-9c21-5d8e0a7bc1f4"_qs;
    EXPECT_EQ(OrderText::reference(id), u"#0A7BC1F4"_qs);
    EXPECT_EQ(OrderText::referenceNumber(id), u"0A7BC1F4"_qs);
    // An id shorter than the reference is shown whole.
    EXPECT_EQ(OrderText::reference(u"ab12"_qs), u"#AB12"_qs);
}

// Without a server id the fallback is the first eight characters of the local id, not the last
// eight used by reference, so one order can show two different numbers. Passing false keeps the
// letters as stored.
TEST(OrderText, TheServerReferencePrefersTheServerId)
{
    Order order;
    order.id = u"3f2a9c1e-7b4d-4e8a-9c21-5d8e0a7bc1f4"_qs;
    order.serverId = u"1042"_qs;
    EXPECT_EQ(OrderText::serverReference(order), u"#1042"_qs);
    order.serverId.reset();
    EXPECT_EQ(OrderText::serverReference(order), u"#3F2A9C1E"_qs);
    EXPECT_EQ(OrderText::serverReference(order, false), u"#3f2a9c1e"_qs);
    // An empty server id is none: the reference never reads "#" alone.
    order.serverId = QString();
    EXPECT_EQ(OrderText::serverReference(order), u"#3F2A9C1E"_qs);
}

TEST(OrderText, PlainRealsAlwaysCarryAFraction)
{
    const std::pair<double, const char *> cases[] = {
        {2, "2.0"}, {2.5, "2.5"}, {1.25, "1.25"}, {0.1, "0.1"}, {-3, "-3.0"}, {1000000, "1000000.0"}, {0, "0.0"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(OrderText::plainReal(value), QString::fromLatin1(text)) << value;
}

// From 1000 up, amounts are written in thousands with one decimal, which is left out only when the
// value divides exactly: 2000 gives 2k, while 1999.99 rounds to 2.0k. Halves round up, so 1250
// gives 1.3k. Smaller amounts get two decimals unless they are whole.
TEST(OrderText, ShortAmountsOfTheFilterSummary)
{
    const std::pair<double, const char *> cases[] = {
        {1000, "1k"},    {1500, "1.5k"},   {1234, "1.2k"},  {1250, "1.3k"},    {1050, "1.1k"}, {2000, "2k"},
        {1999.99, "2.0k"}, {250000, "250k"}, {7, "7"},       {12.5, "12.50"},   {0, "0"},       {999, "999"},
        {12.345, "12.35"}, {0.005, "0.01"},  {99.994, "99.99"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(OrderText::shortAmount(value), QString::fromLatin1(text)) << value;
}

} // namespace
