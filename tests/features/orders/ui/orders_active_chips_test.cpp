/*
 * Checks the row of chips that shows the active parts of an order filter: which chips appear, in
 * what order, with which label in English and Arabic, and what removing one gives. The widget is
 * handed a filter through setState() and answers a tap by calling onChanged with the next filter.
 * The fixture records these answers in a list and does not pass them back, so the chips keep
 * showing the old filter until a test calls setState() itself. Names of single customers and
 * products are read from the database, so those labels change a little after the chip appears.
 */
#include "features/orders/ui/widgets/orders_active_chips.h"

#include "core/db/app_database.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include "contacts_table.h"
#include "products_table.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Reads the parts as local time, the same clock on which a user picks days.
DateTime at(int y, int m, int d, int h = 0, int mi = 0, int sec = 0)
{
    return DateTime::fromMSecs(QDateTime(QDate(y, m, d), QTime(h, mi, sec)).toMSecsSinceEpoch());
}

class OrdersActiveChipsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        chips = new OrdersActiveChips(scope.appScope(), &window);
        // Records the filter without applying it, so several removals can be tried against one
        // unchanged starting state.
        chips->onChanged = [this](OrdersFilterState next) { changes.push_back(std::move(next)); };
        layout->addWidget(chips);
        window.resize(1200, 120);
        window.show();
    }

    // The direction also chooses the language of the labels: right to left gives Arabic. It is set
    // before the state so that the labels made for that state already use it.
    void show(const OrdersFilterState &state, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        window.setLayoutDirection(direction);
        chips->setState(state);
    }

    // Chip keys from first to last, with the common prefix cut off: "activeChip_sort" becomes
    // "sort". The button that clears everything is one of them, under "clearAll".
    std::vector<std::string> names() const
    {
        std::vector<std::string> shown;
        for (QWidget *chip : chips->chips())
            shown.push_back(s(chip->objectName().mid(QStringLiteral("activeChip_").size())));
        return shown;
    }
    QString label(const QString &key) const
    {
        QWidget *chip = chips->findChild<QWidget *>(QStringLiteral("activeChip_") + key);
        // A missing chip gives a readable text instead of a null access, so a failed comparison
        // shows what went wrong.
        return chip ? chip->accessibleName() : QStringLiteral("<no chip>");
    }
    void remove(const QString &key)
    {
        auto *button = chips->findChild<QAbstractButton *>(QStringLiteral("activeChipRemove_") + key);
        // A failed assertion here leaves this helper but not the calling test; callers notice
        // because the count of recorded changes is then too low.
        ASSERT_NE(button, nullptr) << s(key);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    TestScope scope;
    QWidget window;
    OrdersActiveChips *chips = nullptr;
    std::vector<OrdersFilterState> changes;
};

// Starts from the empty filter, so the parts set in the changes are the only active ones.
OrdersFilterState with(const OrdersFilterState::Changes &c)
{
    return OrdersFilterState::empty().copyWith(c);
}
} // namespace

TEST_F(OrdersActiveChipsTest, anEmptyFilterShowsNoRowAtAll)
{
    show(OrdersFilterState::empty());
    EXPECT_TRUE(names().empty()) << "not even Clear all";
    // The widget stays in the layout, so it has to give up its height as well as its chips.
    EXPECT_EQ(chips->height(), 0);
}

TEST_F(OrdersActiveChipsTest, removingTheOnlyChipEmptiesTheFilterAndTheRow)
{
    OrdersFilterState::Changes c;
    c.sort = AmountSort::desc;
    show(with(c));
    EXPECT_EQ(names(), (std::vector<std::string>{"sort", "clearAll"}));
    EXPECT_EQ(s(label(u"sort"_qs)), "Highest");
    EXPECT_GT(chips->height(), 0);

    remove(u"sort"_qs);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].isEmpty());
    // The recorded filter is handed back by the test, as the owner of the filter would do, and
    // only then does the row empty.
    chips->setState(changes[0]);
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(chips->height(), 0);
}

TEST_F(OrdersActiveChipsTest, labelsFollowTheFilterInBothLanguages)
{
    struct Case
    {
        const char *what;
        OrdersFilterState::Changes changes;
        const char *key;
        const char *en;
        const char *ar;
    };
    // Lets each table entry fill in just the fields it needs and still be written as one
    // expression.
    auto make = [](auto &&fill) {
        OrdersFilterState::Changes c;
        fill(c);
        return c;
    };
    // Amounts are rounded to whole numbers: 99.6 reads 100, 10.4 reads 10, 2500.5 reads 2501 and
    // 0.2 reads 0. Values without a translation, such as "refunded" or "kiosk", appear as stored
    // in both languages. Lists of customers and products show their count from two upwards,
    // whereas one category is already shown as a count. In Arabic the arrow between two days
    // points left, to suit the reading direction.
    const std::vector<Case> cases = {
        {"trimmed order number",
         make([](auto &c) { c.orderNumber = TextFilter(TextMatchMode::contains, u"  abc  "_qs); }), "orderNumber",
         "# Contains 'abc'", "رقم يحتوي 'abc'"},
        {"status as stored", make([](auto &c) { c.status = u"refunded"_qs; }), "status", "refunded", "refunded"},
        {"delivered", make([](auto &c) { c.status = u"delivered"_qs; }), "status", "Delivered", "مُسلَّم"},
        {"start alone", make([](auto &c) { c.dateRange = DateRange(at(2026, 1, 1), std::nullopt); }), "date", "Custom",
         "مخصّص"},
        {"month before day",
         make([](auto &c) { c.dateRange = DateRange::forDays(QDate(2026, 1, 1), QDate(2026, 1, 31)); }), "date",
         "01/01 → 01/31", "01/01 ← 01/31"},
        {"two customers", make([](auto &c) {
             c.customerIds = QStringList{u"a"_qs, u"b"_qs};
         }),
         "customers", "Customers (2)", "عملاء (2)"},
        {"customer name", make([](auto &c) { c.customerName = TextFilter(TextMatchMode::startsWith, u"Sa"_qs); }),
         "customerName", "Customer Starts with 'Sa'", "العميل يبدأ بـ 'Sa'"},
        {"three products", make([](auto &c) {
             c.productIds = QStringList{u"a"_qs, u"b"_qs, u"c"_qs};
         }),
         "products", "Products (3)", "مواد (3)"},
        {"categories", make([](auto &c) { c.categoryIds = QStringList{u"k"_qs}; }), "categories", "Categories (1)",
         "تصنيفات (1)"},
        {"methods in order", make([](auto &c) {
             c.paymentMethods = QStringList{u"card"_qs, u"cash"_qs, u"bank_transfer"_qs};
         }),
         "paymentMethods", "Card · Cash · Transfer", "بطاقة · نقدي · تحويل"},
        {"sources", make([](auto &c) {
             c.sources = QStringList{u"pos"_qs, u"online_store"_qs, u"kiosk"_qs};
         }),
         "sources", "POS · Store · kiosk", "POS · متجر · kiosk"},
        {"partial return", make([](auto &c) { c.returnStatus = u"partial"_qs; }), "returnStatus", "Partial return",
         "مرتجع جزئي"},
        {"without coupon", make([](auto &c) { c.couponFlag = TernaryFlag::no; }), "coupon", "Without coupon",
         "بدون قسيمة"},
        {"not synced", make([](auto &c) { c.syncFlag = TernaryFlag::no; }), "sync", "Pending", "قيد الانتظار"},
        {"rounded minimum", make([](auto &c) { c.amountRange = AmountRange(99.6, std::nullopt); }), "amount",
         "Amount: ≥ 100", "المبلغ: ≥ 100"},
        {"whole range", make([](auto &c) { c.amountRange = AmountRange(10.4, 2500.5); }), "amount", "Amount: 10 – 2501",
         "المبلغ: 10 – 2501"},
        {"maximum", make([](auto &c) { c.amountRange = AmountRange(std::nullopt, 0.2); }), "amount", "Amount: ≤ 0",
         "المبلغ: ≤ 0"},
        {"lowest first", make([](auto &c) { c.sort = AmountSort::asc; }), "sort", "Lowest", "الأدنى مبلغاً"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        show(with(c.changes));
        EXPECT_EQ(s(label(QString::fromLatin1(c.key))), c.en);
        // The same filter is given again because a change of direction has to be followed by
        // setState() for the labels to be compared in Arabic.
        show(with(c.changes), Qt::RightToLeft);
        EXPECT_EQ(s(label(QString::fromLatin1(c.key))), c.ar);
        EXPECT_EQ(s(label(u"clearAll"_qs)), "مسح الكل");
    }
}

// The parts are filled in exactly the reverse of the expected order. Thirteen parts give fourteen
// names, with "clearAll" at the end.
TEST_F(OrdersActiveChipsTest, chipsComeInTheirFixedOrder)
{
    OrdersFilterState::Changes c;
    c.sort = AmountSort::desc;
    c.amountRange = AmountRange(5, std::nullopt);
    c.syncFlag = TernaryFlag::yes;
    c.couponFlag = TernaryFlag::yes;
    // "none" is a chosen value and gets a chip; it is not the same as having no return filter.
    c.returnStatus = u"none"_qs;
    c.sources = QStringList{u"pos"_qs};
    c.paymentMethods = QStringList{u"cash"_qs};
    c.unitIds = QStringList{u"u"_qs};
    c.brandIds = QStringList{u"b"_qs};
    c.productName = TextFilter(TextMatchMode::contains, u"x"_qs);
    c.customerName = TextFilter(TextMatchMode::contains, u"y"_qs);
    c.status = u"pending"_qs;
    c.orderNumber = TextFilter(TextMatchMode::equals, u"7"_qs);
    show(with(c));
    EXPECT_EQ(names(), (std::vector<std::string>{"orderNumber", "status", "customerName", "productName", "brands",
                                                 "units", "paymentMethods", "sources", "returnStatus", "coupon",
                                                 "sync", "amount", "sort", "clearAll"}));
}

TEST_F(OrdersActiveChipsTest, oneCustomerOrProductIsNamedFromItsRowAndAMissingOneStaysRemovable)
{
    await(scope.database().insert(ProductsCompanion::insert(u"p1"_qs, u"Cola 330ml"_qs, 2.5)));
    OrdersFilterState::Changes c;
    // No contact row has this id, while the product below does have a row, so one name can be
    // found and the other cannot. A single id uses the key "customer", not "customers" as a list
    // of two does.
    c.customerIds = QStringList{u"gone"_qs};
    c.productIds = QStringList{u"p1"_qs};
    c.status = u"pending"_qs;
    show(with(c));
    EXPECT_EQ(s(label(u"customer"_qs)), "Customer: …") << "while the name is read";
    EXPECT_EQ(s(label(u"product"_qs)), "Product: …");
    // The two reads answer in order, so once the product is named the customer's read is done.
    ASSERT_TRUE(waitUntil([&] { return label(u"product"_qs) == u"Product: Cola 330ml"_qs; })) << s(label(u"product"_qs));
    EXPECT_EQ(s(label(u"customer"_qs)), "Customer: …") << "no contact has that id";

    // A chip whose name was not found still has to be removable, or the user would be left with a
    // filter that cannot be taken off. The product and the status must come through unchanged.
    remove(u"customer"_qs);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].customerIds().isEmpty());
    EXPECT_EQ(changes[0].productIds(), QStringList{u"p1"_qs});
    EXPECT_EQ(changes[0].status(), std::optional<QString>(u"pending"_qs));
}

TEST_F(OrdersActiveChipsTest, anExistingCustomerIsNamedInArabicToo)
{
    // Written before the chip is shown, so the row is there when its name is read.
    await(scope.database().insert(ContactsCompanion::insert(u"c1"_qs, u"سارة أحمد"_qs)));
    OrdersFilterState::Changes c;
    c.customerIds = QStringList{u"c1"_qs};
    show(with(c), Qt::RightToLeft);
    ASSERT_TRUE(waitUntil([&] { return label(u"customer"_qs) == u"العميل: سارة أحمد"_qs; }))
        << s(label(u"customer"_qs));
}

TEST_F(OrdersActiveChipsTest, removingOnePartKeepsEveryOtherAndClearAllEmptiesAll)
{
    OrdersFilterState::Changes c;
    c.status = u"confirmed"_qs;
    c.dateRange = DateRange::forDays(QDate(2026, 3, 3), QDate(2026, 3, 9));
    c.productName = TextFilter(TextMatchMode::endsWith, u"kg"_qs);
    c.paymentMethods = QStringList{u"card"_qs};
    c.returnStatus = u"full"_qs;
    c.amountRange = AmountRange(10, 20);
    const OrdersFilterState state = with(c);
    show(state);

    remove(u"status"_qs);
    OrdersFilterState::Changes noStatus;
    // An unset field in the changes means keep, so taking a nullable part away needs this separate
    // flag.
    noStatus.clearStatus = true;
    ASSERT_EQ(changes.size(), 1u);
    // Comparing the JSON covers all parts of the filter at once, including those not checked one
    // by one.
    EXPECT_EQ(s(changes[0].toJson()), s(state.copyWith(noStatus).toJson()));
    EXPECT_EQ(changes[0].returnStatus(), std::optional<QString>(u"full"_qs)) << "the other nullable part stays";

    remove(u"returnStatus"_qs);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[1].returnStatus());
    // The status is back although it was removed a moment ago: the first result was not handed to
    // the chips, so this removal again starts from all six parts.
    EXPECT_EQ(changes[1].status(), std::optional<QString>(u"confirmed"_qs));

    auto *clear = chips->findChild<QAbstractButton *>(u"activeChip_clearAll"_qs);
    ASSERT_NE(clear, nullptr);
    // Tapped four pixels from the left edge, so the button has to respond away from its centre
    // too.
    QTest::mouseClick(clear, Qt::LeftButton, {}, QPoint(4, clear->height() / 2));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_TRUE(changes[2].isEmpty());
    // Six parts were set above: status, dates, product name, payment method, return status and
    // amount.
    EXPECT_EQ(state.activeCount(), 6) << "the chips never change the filter they were given";
}
