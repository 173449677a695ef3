/*
 * Checks the paths that Endpoints builds, without a server. Ids go through the functions that join
 * them into a path and must come back unchanged or throw std::invalid_argument. Optional bounds go
 * through withDays, whose query must name calendar days.
 */
#include "core/api/endpoints.h"
#include "local_zone.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <stdexcept>

TEST(Endpoints, onlyAPlainIdIsJoinedIntoAPath)
{
    struct Case
    {
        QString id;
        // `plain` is what pathId takes and `fromServer` what serverPathId takes; a %LOCAL_...% id
        // passes the first and is refused by the second.
        bool plain, fromServer;
    };
    const Case cases[] = {
        {u"42"_qs, true, true},       {u"a1b2-c3_d4"_qs, true, true}, {u"%LOCAL_abc-1%"_qs, true, false},
        {u""_qs, false, false},       {u"42\n"_qs, false, false},     {u"42/../7"_qs, false, false},
        {u"42?x=1"_qs, false, false}, {u"4 2"_qs, false, false},      {u"%LOCAL_abc%\n"_qs, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        if (c.plain)
            EXPECT_EQ(Endpoints::pathId(c.id), c.id);
        else
            EXPECT_THROW(Endpoints::pathId(c.id), std::invalid_argument);
        if (c.fromServer)
            EXPECT_EQ(Endpoints::serverPathId(c.id), c.id);
        else
            EXPECT_THROW(Endpoints::serverPathId(c.id), std::invalid_argument);
    }
    EXPECT_EQ(Endpoints::accountStatement(u"7"_qs), u"/accounts/7/statement"_qs);
    EXPECT_THROW(Endpoints::accountStatement(u"7\n"_qs), std::invalid_argument);
}

TEST(Endpoints, aPeriodAsksForTheCalendarDaysOfTheBoundsThatAreSet)
{
    // Berlin is two hours ahead of UTC in May, so 22:00Z on the 9th is already the 10th. The last
    // bound, 23:30Z on the 10th, would be the 11th there, but it is held in UTC and keeps its day.
    const LocalZone zone("Europe/Berlin");
    const auto at = [](const char *iso) {
        return DateTime::fromMSecs(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
    };
    struct Case
    {
        std::optional<DateTime> from;
        std::optional<DateTime> to;
        const char *path;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "/statement"},
        {at("2026-05-09T22:00:00Z"), std::nullopt, "/statement?from=2026-05-10"}, // local midnight
        {std::nullopt, at("2026-05-10T21:59:59Z"), "/statement?to=2026-05-10"},   // its last second
        {at("2026-05-01T10:00:00Z"), at("2026-05-31T10:00:00Z"), "/statement?from=2026-05-01&to=2026-05-31"},
        {at("2026-05-10T23:30:00Z").toUtc(), std::nullopt, "/statement?from=2026-05-10"}, // a UTC bound's own day
    };
    for (const Case &c : cases)
        EXPECT_EQ(Endpoints::withDays(u"/statement"_qs, c.from, c.to), QString::fromLatin1(c.path));
}
