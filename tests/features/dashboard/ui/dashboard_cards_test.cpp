/*
 * Checks the dashboard's cards in two ways: static helpers are called with tables of input, and
 * whole widgets are shown, filled and then inspected through accessors or children found by object
 * name. The widgets that load data start in a loading state and move on when showItems, showRows
 * or showError is called, and several tests reuse one widget to prove that old content goes away.
 * Widgets are shown before visibility is checked, because Qt reports a child as hidden while its
 * parent is. Product and order builders supply the rows, and times are fixed values instead of the
 * clock.
 */
#include "features/dashboard/ui/widgets/dashboard_colors.h"
#include "features/dashboard/ui/widgets/dashboard_greeting.h"
#include "features/dashboard/ui/widgets/dashboard_stat_card.h"
#include "features/dashboard/ui/widgets/mini_sparkline.h"
#include "features/dashboard/ui/widgets/quick_actions.h"
#include "features/dashboard/ui/widgets/recent_orders_list.h"
#include "features/dashboard/ui/widgets/stats_grid.h"
#include "features/dashboard/ui/widgets/stock_alert_card.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_text.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QGuiApplication>
#include <QTimeZone>

namespace {

// The name also serves as the id, so rows in one list need different names to be told apart.
// Quantity comes before the optional Arabic name because nearly every test depends on it or leaves
// the Arabic name out.
Product product(const QString &name, double quantity, std::optional<QString> nameAr = std::nullopt)
{
    Product p;
    p.id = name;
    p.name = name;
    p.nameAr = std::move(nameAr);
    p.quantity = quantity;
    p.active = true;
    return p;
}

// Amount and creation time are the same for each order; a test varies only the id and the status.
Order order(const QString &id, const QString &status)
{
    Order o;
    o.id = id;
    o.orderStatus = status;
    o.orderAmount = 1250.5;
    o.createdAt = DateTime::fromUnixSeconds(1767225600);
    return o;
}

} // namespace

// The direction comes from the sign and the text from the size, so -12.46 shows as 12.5% down. A
// missing change and a change of exactly zero both show nothing. The -999 appears only in the
// failure message of a case without a change.
TEST(DashboardStatCard, TheChangeShowsItsSizeWithOneDecimalAndNoneAtZero)
{
    struct Case
    {
        std::optional<double> delta;
        std::optional<VStatDelta> shown;
    };
    for (const Case &c : {Case{std::nullopt, std::nullopt}, Case{0.0, std::nullopt},
                          Case{25.0, VStatDelta{u"25.0%"_qs, VStatDeltaDirection::up}},
                          Case{-12.46, VStatDelta{u"12.5%"_qs, VStatDeltaDirection::down}},
                          Case{-25.0, VStatDelta{u"25.0%"_qs, VStatDeltaDirection::down}},
                          Case{100.0, VStatDelta{u"100.0%"_qs, VStatDeltaDirection::up}}})
        EXPECT_EQ(DashboardStatCard::deltaOf(c.delta), c.shown) << c.delta.value_or(-999);
}

// At least one day must be above zero: a single 3 is enough, while zeros or a lone return of -5
// leave nothing worth drawing. An unknown or zero change keeps the normal colour, and the smallest
// fall already switches it.
TEST(DashboardStatCard, ASparklineNeedsOnePositiveDayAndTurnsBrickRedOnlyWhenFalling)
{
    EXPECT_FALSE(DashboardStatCard::showsSparkline(std::nullopt));
    EXPECT_FALSE(DashboardStatCard::showsSparkline(std::vector<double>(7, 0.0)));
    EXPECT_FALSE(DashboardStatCard::showsSparkline(std::vector<double>{-5, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(DashboardStatCard::showsSparkline(std::vector<double>{0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(DashboardStatCard::sparklineColor(std::nullopt), DashboardColors::sparkline);
    EXPECT_EQ(DashboardStatCard::sparklineColor(0.0), DashboardColors::sparkline);
    EXPECT_EQ(DashboardStatCard::sparklineColor(-0.1), DashboardColors::falling);
}

TEST(DashboardStatCard, AFallingSalesDayShowsTheDownArrowAndARedSparkline)
{
    // Shown before it is filled, since isVisible() is false for every child of a hidden card.
    DashboardStatCard card;
    card.resize(240, 130);
    card.show();
    card.setItem({VIcons::cash, VIconTileTone::accentSoft, u"Today's Sales"_qs, u"150.00"_qs, u"SAR"_qs, -25.0,
                  std::vector<double>{0, 0, 0, 0, 0, 200, 150}, [] {}});
    // The item holds the label in mixed case, and the card writes it in capitals.
    EXPECT_EQ(card.findChild<VText *>(u"statLabel"_qs)->text(), u"TODAY'S SALES"_qs);
    EXPECT_TRUE(card.deltaLabel()->isVisible());
    EXPECT_EQ(card.deltaLabel()->text(), u"▼ 25.0%"_qs);
    EXPECT_TRUE(card.sparkline()->isVisible());
    EXPECT_EQ(card.sparkline()->color(), DashboardColors::falling);
    EXPECT_TRUE(card.suffixLabel()->isVisible());
    EXPECT_TRUE(card.isTappable());

    // The same card is filled a second time, so the arrow, sparkline and suffix of the first item
    // must be hidden and not left standing.
    card.setItem({VIcons::invoice, VIconTileTone::infoSoft, u"Today's Orders"_qs, u"0"_qs, std::nullopt, 0.0,
                  std::vector<double>(7, 0.0), [] {}});
    EXPECT_FALSE(card.deltaLabel()->isVisible());
    EXPECT_FALSE(card.sparkline()->isVisible());
    EXPECT_FALSE(card.suffixLabel()->isVisible());
}

// The largest value is multiplied by 1.2: 5 gives 6, while 0.5 gives 0.6 and is raised to 1. The
// lower limit also keeps a row of zeros from dividing by zero.
TEST(MiniSparkline, TheHeightRunsToAFifthAboveTheLargestValueOrToOne)
{
    EXPECT_DOUBLE_EQ(MiniSparkline::rangeTop({1, 5, 2}), 6.0);
    EXPECT_DOUBLE_EQ(MiniSparkline::rangeTop({0.5, 0.2}), 1.0);
    EXPECT_DOUBLE_EQ(MiniSparkline::rangeTop({0, 0}), 1.0);
    // The top of the range is 12 * 1.2 = 14.4. The points are spread evenly over the width, at x
    // 0, 28 and 56. Since y grows downwards, the value 0 lies on the bottom edge at 22 and 12 lies
    // near the top at about 3.67.
    const std::vector<QPointF> points = MiniSparkline::pointsIn({0, 6, 12}, QSizeF(56, 22));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], QPointF(0, 22));
    EXPECT_DOUBLE_EQ(points[1].x(), 28);
    EXPECT_NEAR(points[2].y(), 22 * (1 - 12 / 14.4), 1e-9);
}

// The card width is what remains after the gaps, divided by the cards in a row. 972 less three
// gaps of 12 is 936, or 234 each. 636 gives exactly 150 each; one pixel less switches to two
// cards, where (635 - 12) / 2 is cut down to 311.
TEST(StatsGrid, ItsOwnWidthDecidesFourAcrossOrTwo)
{
    struct Case
    {
        int width;
        int across;
        int card;
    };
    // 972: a 1280 window less the sidebar and the page margins.
    for (const Case &c : {Case{972, 4, 234}, Case{636, 4, 150}, Case{635, 2, 311}, Case{492, 2, 240},
                          Case{368, 2, 178}}) {
        EXPECT_EQ(StatsGrid::perRow(c.width), c.across) << c.width;
        EXPECT_EQ(StatsGrid::cardWidth(c.width), c.card) << c.width;
    }
}

TEST(StatsGrid, CardsTakeTheirPlacesFromTheStartEdgeAndSkeletonsHoldThemWhileLoading)
{
    // Both directions run the same checks, as only the edge where the first card stands may
    // differ.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        StatsGrid grid;
        grid.setLayoutDirection(direction);
        grid.resize(972, grid.heightForWidth(972));
        grid.show();
        EXPECT_TRUE(grid.isLoading());
        // While loading, the height follows from the number of rows: one skeleton row at 972, and
        // two rows with a gap between them at 368.
        EXPECT_EQ(grid.heightForWidth(972), StatsGrid::skeletonHeight);
        EXPECT_EQ(grid.heightForWidth(368), 2 * StatsGrid::skeletonHeight + StatsGrid::gap);
        std::array<StatItem, 4> items;
        for (StatItem &item : items)
            item.value = u"—"_qs;
        grid.showItems(items);
        // Real cards may need another height than the skeletons, so the height is asked for again
        // after the items are in.
        grid.resize(972, grid.heightForWidth(972));
        const QRect first = grid.card(0)->geometry();
        const QRect last = grid.card(3)->geometry();
        EXPECT_EQ(first.width(), 234);
        EXPECT_EQ(first.y(), last.y()) << "one row";
        // Right to left, the first card touches the right edge. QRect::right() is the last pixel
        // inside the rectangle, so a width of 972 gives 971.
        if (direction == Qt::LeftToRight)
            EXPECT_EQ(first.x(), 0);
        else
            EXPECT_EQ(first.right(), 971);
        // With two cards in a row the third starts the second row, straight below the first in
        // either direction.
        grid.resize(368, grid.heightForWidth(368));
        EXPECT_GT(grid.card(2)->y(), grid.card(0)->y());
        EXPECT_EQ(grid.card(2)->x(), grid.card(0)->x());
    }
}

TEST(QuickActions, FourAcrossFromAnInnerWidthOf460AndTwoBelow)
{
    // The widths are inner ones; the 32 added below is what the card's own padding takes from its
    // outer width.
    for (const auto &[inner, across] : {std::pair{459, 2}, std::pair{460, 4}}) {
        QuickActions actions;
        actions.resize(inner + 32, 400);
        actions.show();
        // heightForWidth can return a value that isn't positive when no such height is known, so
        // the starting height of 400 is kept in that case.
        actions.resize(inner + 32, actions.heightForWidth(inner + 32) > 0 ? actions.heightForWidth(inner + 32) : 400);
        ASSERT_EQ(actions.tileCount(), 4);
        // The gaps between tiles come off first and the rest is shared out in whole pixels, so an
        // odd remainder is dropped.
        const int expectedWidth = (inner - (across - 1) * QuickActions::gap) / across;
        EXPECT_EQ(actions.tile(0)->width(), expectedWidth) << inner;
        EXPECT_EQ(actions.tile(1)->y(), actions.tile(0)->y()) << inner;
        if (across == 2)
            EXPECT_GT(actions.tile(2)->y(), actions.tile(0)->y());
        else
            EXPECT_EQ(actions.tile(3)->y(), actions.tile(0)->y());
        EXPECT_GE(actions.tile(0)->height(), QuickActionTile::minHeight);
    }
}

// The hints are plain text on the tiles. The shortcut of each tile must stay empty, so that a hint
// doesn't start to act on a key press here.
TEST(QuickActions, KeyHintsAreLabelsAndOnlyNewSaleIsPrimary)
{
    QuickActions actions;
    QStringList hints;
    for (int i = 0; i < actions.tileCount(); ++i) {
        hints.append(actions.tile(i)->action().keyHint);
        EXPECT_EQ(actions.tile(i)->action().primary, i == 0);
        EXPECT_TRUE(actions.tile(i)->shortcut().isEmpty()) << "no key is bound";
    }
    EXPECT_EQ(hints, (QStringList{u"F2"_qs, u"F3"_qs, u"F4"_qs, u"F5"_qs}));
}

TEST(DashboardGreeting, MorningUntilNoonInArabicAndTheDayClamped)
{
    // The same zone is given to each time below, so the hour and the weekday read from it are the
    // ones written here, whatever zone the machine uses.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // 2026-01-05 was a Monday.
    EXPECT_EQ(DashboardGreeting::line(QDateTime(QDate(2026, 1, 5), QTime(11, 59), zone)), u"صباح الخير · الاثنين"_qs);
    // The greeting changes exactly at 12:00, one minute after the case above.
    EXPECT_EQ(DashboardGreeting::line(QDateTime(QDate(2026, 1, 5), QTime(12, 0), zone)), u"مساء الخير · الاثنين"_qs);
    // Midnight already counts as morning. Six days after that Monday is a Sunday, the last name in
    // the week.
    EXPECT_EQ(DashboardGreeting::line(QDateTime(QDate(2026, 1, 11), QTime(0, 0), zone)), u"صباح الخير · الأحد"_qs);
    EXPECT_EQ(DashboardGreeting::weekdayAr(0), u"الاثنين"_qs);
    EXPECT_EQ(DashboardGreeting::weekdayAr(5), u"الجمعة"_qs);
    // An index past the end is held at 6, so 9 gives Sunday and doesn't read beyond the names.
    EXPECT_EQ(DashboardGreeting::weekdayAr(9), u"الأحد"_qs);
}

// Red includes 3.0 itself as well as zero and negative stock, and 3.5 is already orange. Whole
// numbers gain a decimal, as in 3.0, while 9.99 keeps both of its own and isn't rounded.
TEST(StockAlerts, TheLowStockPillIsRedAtThreeOrLessAndAlwaysHasADecimal)
{
    struct Case
    {
        double quantity;
        const char *text;
        QColor color;
    };
    for (const Case &c : {Case{3.0, "3.0", DashboardColors::red}, Case{3.5, "3.5", DashboardColors::orange},
                          Case{0, "0.0", DashboardColors::red}, Case{-2, "-2.0", DashboardColors::red},
                          Case{9.99, "9.99", DashboardColors::orange}}) {
        const AlertPill pill = LowStockAlert::pillFor(c.quantity);
        EXPECT_EQ(pill.text, QString::fromLatin1(c.text));
        EXPECT_EQ(pill.color, c.color) << c.quantity;
    }
}

TEST(StockAlerts, TheExpiryPillCountsWholeDaysLeft)
{
    const DateTime now = DateTime::fromUnixSeconds(1767225600);
    // An empty inSeconds stands for a product without an expiry date, which is treated as expired.
    struct Case
    {
        std::optional<qint64> inSeconds;
        bool english;
        const char16_t *text;
        QColor color;
    };
    // Only full days of 86400 seconds count. 23 hours are 0 days and read as expired, exactly
    // 86400 seconds are 1 day, and 7 days and an hour are still 7. Orange lasts up to 7 days and
    // amber begins at 8. The English text has no singular, so one day reads "1 days left".
    for (const Case &c : {Case{23 * 3600, true, u"Expired", DashboardColors::red},
                          Case{-3600, true, u"Expired", DashboardColors::red},
                          Case{std::nullopt, false, u"منتهي الصلاحية", DashboardColors::red},
                          Case{86400, true, u"1 days left", DashboardColors::orange},
                          Case{7 * 86400 + 3600, true, u"7 days left", DashboardColors::orange},
                          Case{8 * 86400 + 3600, true, u"8 days left", DashboardColors::amber},
                          Case{8 * 86400 + 3600, false, u"8 يوم متبقي", DashboardColors::amber}}) {
        const std::optional<DateTime> expiry =
            c.inSeconds ? std::optional<DateTime>(now.addSecs(*c.inSeconds)) : std::nullopt;
        const AlertPill pill = ExpiryAlert::pillFor(expiry, now, c.english);
        EXPECT_EQ(pill.text, QString::fromUtf16(c.text));
        EXPECT_EQ(pill.color, c.color) << c.inSeconds.value_or(0);
    }
}

// One card goes through loading, error, empty and filled in turn, so each step also proves that
// the step before left no count behind.
TEST(StockAlerts, EachStateShowsItsBodyAndOnlyRowsCarryTheCount)
{
    LowStockAlert alert;
    alert.resize(400, 300);
    alert.show();
    EXPECT_EQ(alert.view(), StockAlertCard::View::loading);
    EXPECT_TRUE(alert.countText().isEmpty());

    alert.showError();
    // Stops here if the text is missing, because the next line uses the pointer without a check.
    ASSERT_TRUE(alert.findChild<VText *>(u"alertFallback"_qs));
    EXPECT_EQ(alert.findChild<VText *>(u"alertFallback"_qs)->text(), u"No data available"_qs);
    EXPECT_TRUE(alert.countText().isEmpty());

    alert.showRows({});
    EXPECT_EQ(alert.view(), StockAlertCard::View::empty);
    EXPECT_TRUE(alert.findChild<QWidget *>(u"alertEmptyCheck"_qs));
    EXPECT_TRUE(alert.countText().isEmpty());

    // Quantities run from 0 to 9 in row order, so row 3 holds a quantity of 3 and must carry the
    // pill for 3.0.
    std::vector<Product> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(product(u"P%1"_qs.arg(i), i));
    alert.showRows(ten);
    EXPECT_EQ(alert.countText(), u"10 items low on stock"_qs);
    EXPECT_EQ(alert.rowNames().size(), 10);
    EXPECT_EQ(alert.rowPills()[3], LowStockAlert::pillFor(3.0));

    // The expiry card takes its current time from a callback, which is fixed here so the result
    // doesn't depend on the day the test runs.
    ExpiryAlert expiry([] { return DateTime::fromUnixSeconds(1767225600); });
    expiry.showRows({product(u"Milk"_qs, 4)});
    EXPECT_EQ(expiry.countText(), u"1 expiring soon"_qs);
}

TEST(StockAlerts, AnArabicLayoutShowsTheArabicNameWhenThereIsOne)
{
    EXPECT_EQ(StockAlertCard::displayName(product(u"Rice"_qs, 2, u"أرز"_qs), true), u"أرز"_qs);
    EXPECT_EQ(StockAlertCard::displayName(product(u"Rice"_qs, 2, u""_qs), true), u"Rice"_qs);
    EXPECT_EQ(StockAlertCard::displayName(product(u"Rice"_qs, 2), true), u"Rice"_qs);
    EXPECT_EQ(StockAlertCard::displayName(product(u"Rice"_qs, 2, u"أرز"_qs), false), u"Rice"_qs);
    // The flag turns round here: false selects Arabic in countText, while true stands for an
    // Arabic layout in displayName.
    EXPECT_EQ(StockAlertCard::countText(StockAlertCard::Kind::lowStock, 4, false), u"4 منتجات بمخزون منخفض"_qs);
    EXPECT_EQ(StockAlertCard::countText(StockAlertCard::Kind::expiry, 2, false), u"2 قارب على الانتهاء"_qs);
}

// Letter case is ignored, so Completed and PENDING match like their lower-case forms. A status
// that isn't known, such as on_hold, gets the default variant and not an error colour.
TEST(RecentOrdersList, StatusesPickTheirVariantWhateverTheirCase)
{
    struct Case
    {
        const char *status;
        VBadgeVariant variant;
    };
    for (const Case &c : {Case{"Completed", VBadgeVariant::ok}, Case{"delivered", VBadgeVariant::ok},
                          Case{"paid", VBadgeVariant::ok}, Case{"PENDING", VBadgeVariant::warn},
                          Case{"processing", VBadgeVariant::warn}, Case{"cancelled", VBadgeVariant::danger},
                          Case{"refunded", VBadgeVariant::danger}, Case{"failed", VBadgeVariant::danger},
                          Case{"approved", VBadgeVariant::info}, Case{"synced", VBadgeVariant::info},
                          Case{"", VBadgeVariant::def}, Case{"on_hold", VBadgeVariant::def}})
        EXPECT_EQ(RecentOrdersList::variantFor(QString::fromLatin1(c.status)), c.variant) << c.status;
}

TEST(RecentOrdersList, RowsShowTheShortIdAndTheStoredStatusWithADividerBetween)
{
    const QString longId = u"0b9c2f1e-7d4a-4c9e-9a31-2f6d8e5b7c10"_qs;
    // The short id is a # and the first ten characters, dash included; an id shorter than that is
    // kept whole.
    EXPECT_EQ(RecentOrdersList::shortId(longId), u"#0b9c2f1e-7"_qs);
    EXPECT_EQ(RecentOrdersList::shortId(u"abc"_qs), u"#abc"_qs);

    RecentOrdersList list;
    list.resize(500, 400);
    list.show();
    EXPECT_EQ(list.view(), RecentOrdersList::View::loading);
    list.showRows({order(longId, u"Completed"_qs)});
    ASSERT_EQ(list.rowCount(), 1);
    // A divider belongs below each row except the last, and a single row is the last one.
    EXPECT_FALSE(list.row(0)->property("divider").toBool());
    auto *badge = list.row(0)->findChild<VStatusBadge *>(u"recentOrderStatus"_qs);
    // The badge shows the status in its stored spelling, although its variant is chosen without
    // regard to case.
    EXPECT_EQ(badge->label(), u"Completed"_qs);
    EXPECT_EQ(badge->effectiveVariant(), VBadgeVariant::ok);

    // A second call replaces the rows, so row 0 now has a row after it and gains a divider.
    list.showRows({order(u"a"_qs, u"pending"_qs), order(u"b"_qs, u"cancelled"_qs)});
    EXPECT_TRUE(list.row(0)->property("divider").toBool());
    EXPECT_FALSE(list.row(1)->property("divider").toBool());

    // A failed load ends in the same view as a list without orders, so the user sees the empty
    // state and not a separate error.
    list.showError();
    EXPECT_EQ(list.view(), RecentOrdersList::View::empty);
    ASSERT_TRUE(list.findChild<VEmptyState *>(u"recentOrdersEmpty"_qs));
    EXPECT_EQ(list.findChild<VEmptyState *>(u"recentOrdersEmpty"_qs)->title(), u"No recent orders"_qs);
    EXPECT_TRUE(list.findChild<QWidget *>(u"recentOrdersViewAll"_qs)->isVisible()) << "the action stays";
}
