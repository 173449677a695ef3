// Calendar days in the shop's zone: the last and first second of a day, a UTC instant's own day,
// a day whose clocks skip midnight, and the 23- and 25-hour days around changes of clocks.

#include "core/utils/local_days.h"

#include "local_zone.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

DateTime localDaysUtc(const char *iso)
{
    return DateTime::fromMSecs(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
}

QString isoUtc(const DateTime &instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant.toMSecs(), Qt::UTC).toString(Qt::ISODate);
}

} // namespace

TEST(LocalDays, anInstantsDayItsMidnightAndTheNextByTheCalendar)
{
    struct Case
    {
        const char *zone;
        const char *instant; // a local instant, given in UTC
        bool utcInstant;
        QDate day;
        const char *midnight; // UTC
        qint64 dayHours;
    };
    const Case cases[] = {
        // 23:59:59 and 00:00:00 in Berlin (summer, UTC+2)
        {"Europe/Berlin", "2026-05-10T21:59:59Z", false, QDate(2026, 5, 10), "2026-05-09T22:00:00Z", 24},
        {"Europe/Berlin", "2026-05-10T22:00:00Z", false, QDate(2026, 5, 11), "2026-05-10T22:00:00Z", 24},
        // A UTC instant keeps its own day: 23:30 UTC is already the 11th in Berlin
        {"Europe/Berlin", "2026-05-10T23:30:00Z", true, QDate(2026, 5, 10), "2026-05-09T22:00:00Z", 24},
        // The clocks go forward on 29 March and back on 25 October
        {"Europe/Berlin", "2026-03-29T12:00:00Z", false, QDate(2026, 3, 29), "2026-03-28T23:00:00Z", 23},
        {"Europe/Berlin", "2026-10-25T12:00:00Z", false, QDate(2026, 10, 25), "2026-10-24T22:00:00Z", 25},
        // São Paulo skipped 00:00 on 4 November 2018: the day opened at 01:00
        {"America/Sao_Paulo", "2018-11-04T12:00:00Z", false, QDate(2018, 11, 4), "2018-11-04T03:00:00Z", 23},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.instant);
        const LocalZone zone(c.zone);
        const DateTime given = c.utcInstant ? localDaysUtc(c.instant).toUtc() : localDaysUtc(c.instant);
        EXPECT_EQ(LocalDays::calendarDay(given), c.day);
        EXPECT_EQ(isoUtc(LocalDays::midnight(c.day)), QString::fromLatin1(c.midnight));
        EXPECT_EQ(LocalDays::startOfDay(given), LocalDays::midnight(c.day));
        EXPECT_EQ(LocalDays::nextMidnight(c.day).toUnixSeconds() - LocalDays::midnight(c.day).toUnixSeconds(),
                  c.dayHours * 3600);
    }
}

TEST(LocalDays, stepsGoByCalendarDaysAcrossAChangeOfClocks)
{
    const LocalZone zone("Europe/Berlin");
    const DateTime saturdayNoon = localDaysUtc("2026-03-28T11:00:00Z");
    EXPECT_EQ(isoUtc(LocalDays::stepDays(saturdayNoon, 2)), u"2026-03-29T22:00:00Z"_qs) << "Monday's midnight, UTC+2";
    EXPECT_EQ(isoUtc(LocalDays::stepDays(saturdayNoon, 0)), u"2026-03-27T23:00:00Z"_qs);
    EXPECT_EQ(isoUtc(LocalDays::stepDays(saturdayNoon, -1)), u"2026-03-26T23:00:00Z"_qs);
}
