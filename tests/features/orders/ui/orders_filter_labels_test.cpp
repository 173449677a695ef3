/*
 * Checks the short summary texts that the order filter shows for its conditions, in English and
 * Arabic. The tests build filter values or a whole filter state, pass them to the static label
 * functions with a language flag, and compare the returned text with a literal. Most cases go
 * through a shared table that holds both languages in one row. The date cases also pass a fixed
 * current time, because the same range reads differently depending on the day it is viewed.
 */
#include "features/orders/data/orders_filter_state.h"
#include "features/orders/ui/widgets/orders_date_presets.h"
#include "features/orders/ui/widgets/orders_filter_colors.h"
#include "features/orders/ui/widgets/orders_filter_labels.h"

#include "std_text.h"

#include <gtest/gtest.h>

#include <QDateTime>

using L = OrdersFilterLabels;

namespace {
// Builds the moment from local date and time, so the expected month/day texts match the calendar
// day in whatever time zone the test runs. Leaving out the time gives midnight.
DateTime filterLabelsAt(int y, int m, int d, int h = 0, int mi = 0, int sec = 0)
{
    return DateTime::fromMSecs(QDateTime(QDate(y, m, d), QTime(h, mi, sec)).toMSecsSinceEpoch());
}

// One row holds texts already produced by the label functions: they run while the table is being
// built, before check() compares anything.
struct LabelCase
{
    const char *what;
    QString en;
    QString ar;
    const char *expectedEn;
    const char *expectedAr;
};

// Compares both languages of a row even when the first differs, since EXPECT does not stop the
// loop. The trace adds the row's name to a failure, which would otherwise point at the same two
// lines for the whole table.
void check(const std::vector<LabelCase> &cases)
{
    for (const LabelCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s(c.en), c.expectedEn);
        EXPECT_EQ(s(c.ar), c.expectedAr);
    }
}

// Starting from the empty state means that just the fields set in the changes can contribute to a
// label.
OrdersFilterState filterLabelsWith(const OrdersFilterState::Changes &changes)
{
    return OrdersFilterState::empty().copyWith(changes);
}

// Reads the query as UTF-8 and leaves its spaces alone, so the padded and blank queries below
// reach the label code untrimmed.
TextFilter cond(TextMatchMode mode, const char *query)
{
    return TextFilter(mode, QString::fromUtf8(query));
}
} // namespace

TEST(OrdersFilterLabels, textConditionsAndSingleChoices)
{
    const TextFilter blankEquals = cond(TextMatchMode::equals, "   ");
    const TextFilter padded = cond(TextMatchMode::startsWith, "  ab c ");
    // An empty optional means no choice was made. That differs from the stored value "none" used
    // for returns, which is a real choice and reads "No return".
    const std::optional<QString> none;
    const auto status = [](const char *v) { return std::optional<QString>(QString::fromUtf8(v)); };
    // A query of spaces counts as no condition and reads "All". Trimming touches the ends alone: "
    // ab c " becomes 'ab c' with its inner space kept. A status without a label of its own is
    // shown as stored, in both languages.
    check({
        {"blank condition", L::text(blankEquals, false), L::text(blankEquals, true), "All", "الكل"},
        {"trimmed query", L::text(padded, false), L::text(padded, true), "Starts with 'ab c'", "يبدأ بـ 'ab c'"},
        {"not contains", L::text(cond(TextMatchMode::notContains, "x"), false),
         L::text(cond(TextMatchMode::notContains, "x"), true), "Not contains 'x'", "لا يحتوي 'x'"},
        {"no status", L::status(none, false), L::status(none, true), "All", "الكل"},
        {"delivered", L::status(status("delivered"), false), L::status(status("delivered"), true), "Delivered",
         "مُسلَّم"},
        {"cancelled", L::status(status("cancelled"), false), L::status(status("cancelled"), true), "Cancelled", "ملغى"},
        {"unknown status as stored", L::status(status("completed"), false), L::status(status("completed"), true),
         "completed", "completed"},
        {"no return", L::returnStatus(status("none"), false), L::returnStatus(status("none"), true), "No return",
         "بدون مرتجع"},
        {"partial return", L::returnStatus(status("partial"), false), L::returnStatus(status("partial"), true),
         "Partial", "مرتجع جزئي"},
        {"full return", L::returnStatus(status("full"), false), L::returnStatus(status("full"), true), "Full",
         "مرتجع كامل"},
        {"coupon any", L::coupon(TernaryFlag::any, false), L::coupon(TernaryFlag::any, true), "All", "الكل"},
        {"coupon yes", L::coupon(TernaryFlag::yes, false), L::coupon(TernaryFlag::yes, true), "With", "بقسيمة"},
        {"coupon no", L::coupon(TernaryFlag::no, false), L::coupon(TernaryFlag::no, true), "Without", "بدون"},
        {"sync no", L::sync(TernaryFlag::no, false), L::sync(TernaryFlag::no, true), "Pending", "قيد الانتظار"},
        {"sort none", L::sort(AmountSort::none, false), L::sort(AmountSort::none, true), "Newest", "الأحدث"},
        {"sort desc", L::sort(AmountSort::desc, false), L::sort(AmountSort::desc, true), "Highest", "الأعلى"},
        {"sort asc", L::sort(AmountSort::asc, false), L::sort(AmountSort::asc, true), "Lowest", "الأدنى"},
    });
    // The colour is optional: a known status yields its colour, while an unknown status or no
    // status yields nothing. Callers must therefore check it before use.
    EXPECT_EQ(L::statusColor(status("pending")), OrdersFilterColors::pending);
    EXPECT_EQ(L::statusColor(status("cancelled")), OrdersFilterColors::cancelled);
    EXPECT_FALSE(L::statusColor(status("completed"))) << "a status the sheet does not offer leaves the row untinted";
    EXPECT_FALSE(L::statusColor(none));
}

TEST(OrdersFilterLabels, listsOfMethodsSourcesAndCustomers)
{
    // "cheque" has no translated label, so it is expected unchanged in both languages, in third
    // place as picked.
    const QStringList methods{u"card"_qs, u"bank_transfer"_qs, u"cheque"_qs};
    const QStringList two{u"pos"_qs, u"pos_web"_qs};
    const QStringList store{u"online_store"_qs};
    const QStringList three{u"pos"_qs, u"pos_web"_qs, u"online_store"_qs};
    const QStringList ids{u"c1"_qs, u"c2"_qs};
    const TextFilter name = cond(TextMatchMode::contains, "Sara");
    // Up to two sources are named, and three turn into a count, which keeps the summary short.
    // Customers show the number picked, never the ids, and a name condition is joined after that
    // number.
    check({
        {"no method", L::paymentMethods({}, false), L::paymentMethods({}, true), "All", "الكل"},
        {"methods in picked order", L::paymentMethods(methods, false), L::paymentMethods(methods, true),
         "Card · Transfer · cheque", "بطاقة · تحويل · cheque"},
        {"two sources", L::sources(two, false), L::sources(two, true), "POS · Web", "POS · ويب"},
        {"the store", L::sources(store, false), L::sources(store, true), "Store", "المتجر"},
        {"three sources", L::sources(three, false), L::sources(three, true), "3 sources", "3 مصادر"},
        {"no customer", L::customer({}, TextFilter(), false), L::customer({}, TextFilter(), true), "All", "الكل"},
        {"picked customers", L::customer(ids, TextFilter(), false), L::customer(ids, TextFilter(), true), "2 picked",
         "2 مختار"},
        {"picked and named", L::customer(ids, name, false), L::customer(ids, name, true), "2 picked · Contains 'Sara'",
         "2 مختار · يحتوي 'Sara'"},
    });
}

TEST(OrdersFilterLabels, productGroupShowsThreePartsThenACount)
{
    // The states grow by one kind of condition at a time, so each case differs from the one before
    // by a single part. The copies are independent: adding brands to four leaves three as it was.
    OrdersFilterState::Changes picked;
    picked.productIds = QStringList{u"p1"_qs, u"p2"_qs};
    OrdersFilterState::Changes categories;
    categories.categoryIds = QStringList{u"k1"_qs, u"k2"_qs, u"k3"_qs};
    OrdersFilterState::Changes three = picked;
    three.productName = cond(TextMatchMode::contains, "x");
    three.categoryIds = categories.categoryIds;
    OrdersFilterState::Changes four = three;
    four.brandIds = QStringList{u"b"_qs};
    OrdersFilterState::Changes five = four;
    five.unitIds = QStringList{u"u"_qs};
    OrdersFilterState::Changes unitOnly;
    unitOnly.unitIds = QStringList{u"u"_qs};
    // Three parts are written out in full. Beyond three, the first two stay and the rest become a
    // number: four parts give two plus "+2", five give two plus "+3". The order is picked
    // products, name, then categories.
    check({
        {"nothing", L::product(OrdersFilterState::empty(), false), L::product(OrdersFilterState::empty(), true), "All",
         "الكل"},
        {"categories alone", L::product(filterLabelsWith(categories), false),
         L::product(filterLabelsWith(categories), true), "cat", "3 تصنيف"},
        {"units alone", L::product(filterLabelsWith(unitOnly), false), L::product(filterLabelsWith(unitOnly), true),
         "unit", "وحدة"},
        {"three parts", L::product(filterLabelsWith(three), false), L::product(filterLabelsWith(three), true),
         "2 picked · Contains 'x' · cat", "2 مختار · يحتوي 'x' · 3 تصنيف"},
        {"four parts", L::product(filterLabelsWith(four), false), L::product(filterLabelsWith(four), true),
         "2 picked · Contains 'x' · +2", "2 مختار · يحتوي 'x' · +2"},
        {"five parts", L::product(filterLabelsWith(five), false), L::product(filterLabelsWith(five), true),
         "2 picked · Contains 'x' · +3", "2 مختار · يحتوي 'x' · +3"},
    });
}

TEST(OrdersFilterLabels, amountsAreShortenedAndTakenAsTyped)
{
    struct Case
    {
        std::optional<double> min, max;
        const char *expected;
    };
    // From a thousand up, amounts shorten to at most one decimal: 1500 gives 1.5k, 1234 gives 1.2k
    // and 2000 gives 2k. Smaller whole numbers have no decimals, others have two, so 12.5 gives
    // 12.50. Zero is a real bound, unlike a missing one, and 500 to 100 is not swapped.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "All"},
        {1500, std::nullopt, "≥ 1.5k"},
        {std::nullopt, 999.99, "≤ 999.99"},
        {2000, 5000, "2k — 5k"},
        {500, 100, "500 — 100"},
        {7, std::nullopt, "≥ 7"},
        {std::nullopt, 12.5, "≤ 12.50"},
        {1234, 1000, "1.2k — 1k"},
        {0, std::nullopt, "≥ 0"},
    };
    for (const Case &c : cases) {
        // The rows have no name, so the expected text identifies the failing one.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(s(L::amount(AmountRange(c.min, c.max), false)), c.expected);
    }
    EXPECT_EQ(s(L::amount(AmountRange(), true)), "الكل");
}

// 9 March 2026 is a Monday; the Saturday before is the 7th.
TEST(OrdersFilterLabels, dateSummaryPrefersTodayThenThisMonthThenTheTwoDays)
{
    const DateTime monday = filterLabelsAt(2026, 3, 9, 14, 0);
    const DateTime firstOfMonth = filterLabelsAt(2026, 3, 1, 10, 0);
    const DateTime saturday = filterLabelsAt(2026, 3, 7, 10, 0);
    // The same range is used with two current times below. Seen on the 9th it is "This month";
    // seen on the 1st it starts today, and "Today" wins.
    const DateRange march = DateRange::forDays(QDate(2026, 3, 1), QDate(2026, 3, 31));
    struct Case
    {
        const char *what;
        DateRange range;
        DateTime now;
        const char *en;
        const char *ar;
    };
    // "Today" depends on the day the range starts, not where it ends: 9 to 16 March still reads
    // "Today" on the 9th. The week preset on a Saturday starts that same day, so it does too.
    // Thirty days before 9 March is 7 February, as February 2026 has 28 days. A range with one end
    // missing is "Custom".
    const Case cases[] = {
        {"all time", DateRange(), monday, "All", "الكل"},
        {"start alone", DateRange(filterLabelsAt(2026, 3, 2), std::nullopt), monday, "Custom", "مخصّص"},
        {"end alone", DateRange(std::nullopt, filterLabelsAt(2026, 3, 2)), monday, "Custom", "مخصّص"},
        {"today into next week", DateRange(filterLabelsAt(2026, 3, 9, 0, 0), filterLabelsAt(2026, 3, 16, 23, 59, 59)),
         monday, "Today", "اليوم"},
        {"this month", march, monday, "This month", "هذا الشهر"},
        {"this month on its first day", march, firstOfMonth, "Today", "اليوم"},
        {"last month", DateRange::forDays(QDate(2026, 2, 1), QDate(2026, 2, 28)), monday, "02/01 — 02/28",
         "02/01 — 02/28"},
        {"week preset on a Saturday", OrdersDatePresets::week(saturday), saturday, "Today", "اليوم"},
        {"week preset on a Monday", OrdersDatePresets::week(monday), monday, "03/07 — 03/13", "03/07 — 03/13"},
        {"last 30 days", OrdersDatePresets::last30(monday), monday, "02/07 — 03/09", "02/07 — 03/09"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s(L::date(c.range, false, c.now)), c.en);
        EXPECT_EQ(s(L::date(c.range, true, c.now)), c.ar);
    }
}
