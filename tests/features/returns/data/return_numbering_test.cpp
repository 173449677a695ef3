/*
 * Checks how returns are numbered, as a prefix per kind, the clock's year and a counter one above
 * the highest stored. The first test writes numbers straight into the two return tables and asks
 * ReturnRepository::nextNumber for the next one, so odd stored texts can be tried without creating
 * returns. The second goes through createReturn, where the number is taken as part of the write,
 * and covers two creates that overlap. Both run on a ReturnShop, whose database and clock they set
 * up first.
 */
#include "return_shop.h"

#include "std_text.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Mid-June keeps the local date well away from New Year, so the year that ends up in the number is
// the one passed in.
DateTime inYear(int year)
{
    return DateTime::parseLocal(QString::number(year) + u"-06-15 10:00:00"_qs);
}

// Writes rows directly, bypassing the repository, so malformed numbers can be stored too. Each row
// has the same return_date, so a date cannot tell the highest number apart.
void storeNumbers(ReturnShop &shop, ReturnKind kind, const QStringList &numbers)
{
    const QString table = QString::fromLatin1(ReturnKindInfo::of(kind).table);
    for (const QString &number : numbers)
        MinimalRows::insert(shop.db, table, ReturnShop::newId(),
                            {{u"return_number"_qs, number}, {u"return_date"_qs, qint64(1735000000)}});
}

// Asks for a number without storing a return. The lambda holds its own copies of kind and now, so
// it does not depend on this call's references.
QString nextNumber(ReturnShop &shop, ReturnKind kind, const DateTime &now)
{
    return await(shop.db.run([kind, now](SqlConnection &c) { return ReturnRepository::nextNumber(c, kind, now); }));
}

} // namespace

TEST(ReturnNumbering, theNextCounterFollowsTheHighestStoredNumberOfItsKindInAnyYear)
{
    ReturnShop shop;
    const struct
    {
        const char *name;
        ReturnKind kind;
        // Both lists are stored whichever kind is asked for, which lets a case show that the other
        // kind's numbers have no effect.
        QStringList sales;
        QStringList purchase;
        // Year of the clock handed to nextNumber; the stored numbers may carry other years.
        int year;
        QString expected;
    } cases[] = {
        {"an empty sales table", ReturnKind::sales, {}, {}, 2025, u"SR-2025-00001"_qs},
        {"an empty purchase table", ReturnKind::purchase, {}, {}, 2025, u"PR-2025-00001"_qs},
        {"the counter runs on across years",
         ReturnKind::sales,
         {u"SR-2024-00007"_qs, u"SR-2025-00003"_qs},
         {},
         2025,
         u"SR-2025-00008"_qs},
        {"the year is the clock's, not the stored one's",
         ReturnKind::sales,
         {u"SR-2024-00042"_qs},
         {},
         2031,
         u"SR-2031-00043"_qs},
        {"numbers of another shape count for nothing",
         ReturnKind::sales,
         {u"SR-99999"_qs, u"RET-1"_qs},
         {},
         2025,
         u"SR-2025-00001"_qs},
        {"the shape inside a longer text counts",
         ReturnKind::sales,
         {u"X-SR-2025-00012-A"_qs},
         {},
         2025,
         u"SR-2025-00013"_qs},
        {"digits past a 64-bit integer count as 0",
         ReturnKind::sales,
         {u"SR-2025-99999999999999999999"_qs, u"SR-2025-00004"_qs},
         {},
         2025,
         u"SR-2025-00005"_qs},
        {"the largest 64-bit counter still has a successor",
         ReturnKind::sales,
         {u"SR-2025-9223372036854775807"_qs},
         {},
         2025,
         u"SR-2025-9223372036854775808"_qs},
        {"past five digits the counter grows",
         ReturnKind::sales,
         {u"SR-2025-99999"_qs},
         {},
         2025,
         u"SR-2025-100000"_qs},
        {"purchase numbers never move the sales counter",
         ReturnKind::sales,
         {u"SR-2025-00002"_qs},
         {u"PR-2025-00500"_qs},
         2025,
         u"SR-2025-00003"_qs},
        {"nor the reverse",
         ReturnKind::purchase,
         {u"SR-2025-00900"_qs},
         {u"PR-2025-00041"_qs},
         2025,
         u"PR-2025-00042"_qs},
        {"the match is case-sensitive",
         ReturnKind::sales,
         {u"sr-2025-00050"_qs, u"SR-2025-00001"_qs},
         {},
         2025,
         u"SR-2025-00002"_qs},
        {"only the first place of the shape counts",
         ReturnKind::sales,
         {u"SR-2025-00002 SR-2025-00090"_qs},
         {},
         2025,
         u"SR-2025-00003"_qs},
        {"a prefix of the wrong shape does not hide a later one",
         ReturnKind::sales,
         {u"SR-12345-9 SR-2025-00031"_qs},
         {},
         2025,
         u"SR-2025-00032"_qs},
        {"the year takes exactly four digits",
         ReturnKind::sales,
         {u"SR-20255-00070"_qs, u"SR-202-00071"_qs},
         {},
         2025,
         u"SR-2025-00001"_qs},
        {"the counter takes every digit that follows",
         ReturnKind::sales,
         {u"SR-2025-0000123x45"_qs},
         {},
         2025,
         u"SR-2025-00124"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One shop serves the whole table, so both tables are emptied first. Otherwise the 00042
        // of one case would still be there when the next expects 00001.
        execute(shop.db, u"DELETE FROM sales_returns"_qs);
        execute(shop.db, u"DELETE FROM purchase_returns"_qs);
        storeNumbers(shop, ReturnKind::sales, c.sales);
        storeNumbers(shop, ReturnKind::purchase, c.purchase);
        // For stored 00007 (2024) and 00003 (2025) the highest is 7, so 2025 gets 00008. In
        // SR-2025-0000123x45 the digits stop at the x, giving 123 and then 00124.
        EXPECT_EQ(nextNumber(shop, c.kind, inYear(c.year)), c.expected);
    }
}

TEST(ReturnNumbering, createsNumberEachKindFromTheRepositorysClockAndCreatesStartedTogetherNeverShareOne)
{
    ReturnShop shop;
    shop.scope.setOnline(false);
    const QString tea = shop.product(u"9"_qs);
    // The drafts keep a return date in 2025, so the 2026 in their numbers can only come from this
    // clock.
    shop.scope.clock().set(inYear(2026));
    const QString first = shop.draft(ReturnKind::sales, {ReturnShop::item(tea, 1)});
    const QString purchase = shop.draft(ReturnKind::purchase, {ReturnShop::item(tea, 1)});
    EXPECT_EQ(shop.record(ReturnKind::sales, first).returnNumber, u"SR-2026-00001");
    EXPECT_EQ(shop.record(ReturnKind::purchase, purchase).returnNumber, u"PR-2026-00001");

    // Started before either has written: each takes its number inside its own write.
    const auto twoAtOnce = [&]() -> QCoro::Task<QStringList> {
        // The kind stays at its default; the lookups below read both returns as sales.
        ReturnDraft d;
        d.items = {ReturnShop::item(tea, 1)};
        d.returnDate = ReturnShop::march7;
        // A QCoro task starts running when it is called, so both creates are under way before the
        // first co_await.
        auto a = shop.returns.createReturn(d);
        auto b = shop.returns.createReturn(d);
        const QString idA = co_await a;
        const QString idB = co_await b;
        co_return QStringList{idA, idB};
    };
    // The coroutine reads its captures through the lambda object, so twoAtOnce has to outlive this
    // await.
    const QStringList ids = await(twoAtOnce());
    // A set, because either create may get the lower number. A shared number would collapse to one
    // element and fail the comparison with 2 and 3.
    const QSet<QString> numbers{shop.record(ReturnKind::sales, ids[0]).returnNumber,
                                shop.record(ReturnKind::sales, ids[1]).returnNumber};
    EXPECT_EQ(numbers, (QSet<QString>{u"SR-2026-00002"_qs, u"SR-2026-00003"_qs}));
}
