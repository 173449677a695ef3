/*
 * Pins the exact texts Formatters gives for dates, amounts and compact amounts. Dates come out as
 * year/month/day in Arabic-Indic digits, while amounts use Western digits with grouping commas and
 * a decimal point. Tables of values and expected texts drive the checks of each format. The last
 * test repeats a few of them under several default locales, because that setting is shared by the
 * whole process and must not leak into the texts.
 */
#include "core/utils/formatters.h"

#include "core/db/date_time.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Restores the process-wide default locale, so that a test which changes it leaves no trace.
class DefaultLocaleGuard
{
public:
    ~DefaultLocaleGuard() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale takes the default locale of that moment, so the guard must
    // exist before the first setDefault.
    QLocale m_previous;
};

} // namespace

TEST(Formatters, datesUseArabicIndicDigitsAndTheGregorianCalendar)
{
    const struct
    {
        QDateTime value;
        const char *date;
        const char *dateTime;
    } cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7)), "٢٠٢٤/٠٣/٠٥", "٢٠٢٤/٠٣/٠٥ ١٤:٠٧"},
        {QDateTime(QDate(2023, 12, 31), QTime(9, 5)), "٢٠٢٣/١٢/٣١", "٢٠٢٣/١٢/٣١ ٠٩:٠٥"},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0)), "٢٠٢٤/٠١/٠١", "٢٠٢٤/٠١/٠١ ٠٠:٠٠"},
        {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)), "٢٠٢٤/٠٢/٢٩", "٢٠٢٤/٠٢/٢٩ ٢٣:٥٩"},
        {QDateTime(QDate(987, 6, 7), QTime(1, 2)), "٠٩٨٧/٠٦/٠٧", "٠٩٨٧/٠٦/٠٧ ٠١:٠٢"},
    };
    // Seconds are cut, not rounded: 23:59:59.999 shows as 23:59 and stays on its day. The year 987
    // is padded to four digits.
    for (const auto &c : cases) {
        EXPECT_EQ(Formatters::date(c.value), utf8(c.date));
        EXPECT_EQ(Formatters::dateTime(c.value), utf8(c.dateTime));
    }
}

TEST(Formatters, aDateShowsItsOwnFieldsWithoutConvertingTheZone)
{
    // Half an hour before the new year, a conversion to a zone ahead of UTC by 30 minutes or more
    // would show 1 January 2024.
    const QDateTime utc(QDate(2023, 12, 31), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(Formatters::dateTime(utc), utf8("٢٠٢٣/١٢/٣١ ٢٣:٣٠"));
    const QDateTime local(QDate(2023, 12, 31), QTime(23, 30));
    EXPECT_EQ(Formatters::dateTime(local), utf8("٢٠٢٣/١٢/٣١ ٢٣:٣٠"));

    // The true marks the instant as UTC, so its UTC fields are shown; ourLocal leaves it out and
    // shows local ones.
    const DateTime ourUtc = DateTime::fromMSecs(utc.toMSecsSinceEpoch(), true);
    EXPECT_EQ(Formatters::dateTime(ourUtc), utf8("٢٠٢٣/١٢/٣١ ٢٣:٣٠"));
    EXPECT_EQ(Formatters::date(ourUtc), utf8("٢٠٢٣/١٢/٣١"));
    const DateTime ourLocal = DateTime::fromMSecs(local.toMSecsSinceEpoch());
    EXPECT_EQ(Formatters::dateTime(ourLocal), utf8("٢٠٢٣/١٢/٣١ ٢٣:٣٠"));
}

TEST(Formatters, amountsInEnUsConventions)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The sign is settled after rounding: -0.001 with two places gives 0.00 without a minus. A
    // negative that remains puts its minus before the symbol, as in -SAR 12.50. NaN drops the
    // symbol while infinity keeps it, and places below zero count as zero, so 12.345 with -1 gives
    // 12.
    const struct
    {
        double value;
        int decimals;
        const char *symbol;
        const char *text;
    } cases[] = {
        {1234.5, 2, "", "1,234.50"},
        {0, 2, "", "0.00"},
        {-0.0, 2, "", "0.00"},
        {-250, 2, "", "-250.00"},
        {1234567.891, 2, "", "1,234,567.89"},
        {1234.5, 0, "", "1,235"},
        {0.1, 3, "", "0.100"},
        {12.5, 2, "SAR ", "SAR 12.50"},
        {-12.5, 2, "SAR ", "-SAR 12.50"},
        {5, 2, "$", "$5.00"},
        // Grouping boundaries.
        {999.99, 2, "", "999.99"},
        {1000, 2, "", "1,000.00"},
        {999999, 0, "", "999,999"},
        {1000000, 0, "", "1,000,000"},
        {-1234567, 0, "", "-1,234,567"},
        // Halves go away from zero, and a round-up carries into the integer part and its groups.
        {0.125, 2, "", "0.13"},
        {-0.125, 2, "", "-0.13"},
        {-0.001, 2, "", "0.00"},
        {-0.004, 2, "SAR ", "SAR 0.00"},
        {2.5, 0, "", "3"},
        {-2.5, 0, "", "-3"},
        {0.5, 0, "", "1"},
        {999.995, 2, "", "1,000.00"},
        {999999.5, 0, "", "1,000,000"},
        // 1.005 is stored just below the half, so it rounds down.
        {1.005, 2, "", "1.00"},
        {1e15, 2, "", "1,000,000,000,000,000.00"},
        {std::nan(""), 2, "SAR ", "NaN"},
        {inf, 2, "", "∞"},
        {-inf, 2, "SAR ", "-SAR ∞"},
        {12.345, -1, "", "12"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Formatters::amount(c.value, c.decimals, utf8(c.symbol)), utf8(c.text))
            << c.value << " decimals " << c.decimals;
}

TEST(Formatters, compactAmounts)
{
    // The unit is chosen before rounding: 999999 stays in thousands as 1000.0K, and 999.6 stays
    // plain as 1000. There is no unit above M, so 1234567890 gives 1234.6M. The minus follows the
    // prefix here, as in SAR -1.5K, unlike in amount.
    const struct
    {
        double value;
        const char *prefix;
        const char *text;
    } cases[] = {
        {1500, "", "1.5K"},          {2345678, "", "2.3M"},        {999, "", "999"},
        {999.6, "", "1000"},         {999.4, "", "999"},           {999999, "", "1000.0K"},
        {999950, "", "1000.0K"},     {999949, "", "999.9K"},       {1000000, "", "1.0M"},
        {1000, "", "1.0K"},          {999.5, "", "1000"},          {-2500, "", "-2.5K"},
        {-999.5, "", "-1000"},       {-1250000, "", "-1.3M"},      {0, "", "0"},
        {1500, "SAR ", "SAR 1.5K"},  {-1500, "SAR ", "SAR -1.5K"}, {12, "SAR ", "SAR 12"},
        {1234567890, "", "1234.6M"},
        // A negative that rounds to nothing shows no sign.
        {-0.4, "", "0"},            {-0.5, "", "-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Formatters::compactAmount(utf8(c.prefix), c.value), utf8(c.text)) << c.value;
}

// The shell sets the default locale to the interface language; these texts must not follow it.
TEST(Formatters, theInterfaceLanguageDoesNotChangeTheTexts)
{
    DefaultLocaleGuard guard;
    const QDateTime value(QDate(2024, 3, 5), QTime(14, 7));
    // French groups with spaces and writes a decimal comma, so an amount that followed the default
    // locale would fail in that round.
    for (const char *language : {"en_US", "ar_SA", "fr_FR"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(language)));
        EXPECT_EQ(Formatters::date(value), utf8("٢٠٢٤/٠٣/٠٥")) << language;
        EXPECT_EQ(Formatters::amount(1234567.5), utf8("1,234,567.50")) << language;
        EXPECT_EQ(Formatters::compactAmount({}, 1500.0), utf8("1.5K")) << language;
    }
}
