/*
 * Checks the text that says how long ago a report was computed, against a fixed moment so that no
 * case depends on the running clock.
 */
#include "features/reports/providers/report_freshness.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportFreshness, TheAgeCutDownToWholeUnits)
{
    const DateTime now = DateTime::fromUnixSeconds(1741200000);
    const std::vector<std::pair<qint64, QString>> cases{
        {0, u"محسوب قبل 0 ثانية"_qs},
        {59, u"محسوب قبل 59 ثانية"_qs},
        {90, u"محسوب قبل 1 دقيقة"_qs},
        {3599, u"محسوب قبل 59 دقيقة"_qs},
        {23 * 3600 + 59 * 60, u"محسوب قبل 23 ساعة"_qs},
        {24 * 3600, u"محسوب قبل 1 يوم"_qs},
        // The server's clock ahead of the device's: just computed.
        {-600, u"محسوب قبل 0 ثانية"_qs},
    };
    // The age is streamed to a failure, to tell the cases apart.
    for (const auto &[age, label] : cases)
        EXPECT_EQ(ReportFreshness::label(now.addSecs(-age), now), label) << age;
    EXPECT_EQ(ReportFreshness::label(std::nullopt, now), std::nullopt);
}

} // namespace
