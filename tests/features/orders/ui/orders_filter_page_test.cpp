/*
 * Drives the order filter page as a user would, with real clicks and key presses against a test
 * database that holds three orders. The fixture opens the page in a window and a small coroutine
 * stores what the page returns once it closes. Edits go to a working copy that is readable through
 * pending(), and the section summaries, the badge and the reset button follow it at once. The
 * number on the apply button and the rows of the pick lists come later, so tests wait for them.
 * Applying returns the working copy, while closing returns nothing.
 */
#include "features/orders/ui/widgets/orders_filter_page.h"
#include "features/orders/ui/widgets/orders_filter_section.h"

#include "core/db/app_database.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_choice_chip.h"
#include "shared/filters/ui/filter_multi_pick_list.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/filter_sheet_header.h"
#include "shared/filters/ui/filter_text_condition.h"
#include "shared/filters/ui/filter_text_condition_input.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_date_range_picker.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include "categories_table.h"
#include "contacts_table.h"
#include "orders_table.h"
#include "products_table.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using Section = OrdersFilterPage::Section;

namespace {
// Uses local time, so that days in the test are the same days the page shows. Leaving out the time
// gives midnight.
DateTime filterPageAt(int y, int m, int d, int h = 0, int mi = 0, int sec = 0)
{
    return DateTime::fromMSecs(QDateTime(QDate(y, m, d), QTime(h, mi, sec)).toMSecsSinceEpoch());
}

// Bridges the awaitable page to plain test code. A QCoro task starts running when called, so the
// page is created before this returns to open(), and the lines after co_await run once the page
// has closed. The result and the flag are references, so they must outlive the wait; fixture
// members do.
QCoro::Task<void> showInto(QWidget *context, AppScope &scope, OrdersFilterState initial, OrdersFilterPage::Clock clock,
                           std::optional<OrdersFilterState> &out, bool &done)
{
    auto shown = OrdersFilterPage::show(context, scope, std::move(initial), std::move(clock));
    out = co_await shown;
    done = true;
}

// Holds the database, the window and the outcome of one page. Helpers that use ASSERT end just
// themselves on failure, not the test that called them.
class OrdersFilterPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 9 March 2026, a Monday.
        scope.clock().set(filterPageAt(2026, 3, 9, 14, 0));
        // These rows fix the counts used below: three orders in all, two pending (o1, o2), one
        // paid by card (o2), and none that is both at least 500 and at most 100.
        addOrder(u"o1"_qs, 40, u"pending"_qs, u"cash"_qs);
        addOrder(u"o2"_qs, 150, u"pending"_qs, u"card"_qs);
        addOrder(u"o3"_qs, 900, u"delivered"_qs, u"cash"_qs);
        window.resize(420, 900);
        window.show();
    }

    // Waits for the insert to finish, so the row is stored before a page can count it.
    void addOrder(const QString &id, double amount, const QString &status, const QString &method)
    {
        OrdersCompanion row = OrdersCompanion::insert(id, amount);
        row.orderStatus = status;
        row.paymentMethod = method;
        await(scope.database().insert(row));
    }

    // Reads the scope's clock on each call, so the page works from the date set in SetUp and not
    // from the real one.
    OrdersFilterPage::Clock clock()
    {
        return [this] { return scope.clock().now(); };
    }

    // Returns null when no page appears, and callers wrap the call in ASSERT_TRUE to stop there. A
    // failure in here can use EXPECT alone, because ASSERT needs a function that returns void.
    OrdersFilterPage *open(const OrdersFilterState &initial = OrdersFilterState::empty(),
                           Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        // Must come before the page is shown: the texts follow the layout direction, Arabic for
        // right to left.
        window.setLayoutDirection(direction);
        showInto(&window, scope.appScope(), initial, clock(), result, done);
        // Takes the first page found under the window, so an earlier page has to be gone before
        // another is opened.
        page = window.findChild<OrdersFilterPage *>();
        EXPECT_NE(page, nullptr);
        return page;
    }

    std::string summary(Section section) const { return s(page->row(section)->summaryLabel()->text()); }
    QString applyLabel() const { return page->footer()->applyButton()->label(); }
    // Compares the whole English label, so it suits pages opened left to right. The count arrives
    // after the edit, so call this inside waitUntil.
    bool counted(int n) const { return applyLabel() == QStringLiteral("Apply (%1)").arg(n); }

    // Clicking the header toggles the section. Calling this on an open section would close it and
    // fail the assertion.
    void expand(Section section)
    {
        QTest::mouseClick(page->row(section)->header(), Qt::LeftButton);
        ASSERT_TRUE(page->isExpanded(section));
    }
    // Finds a control by its object name inside one section, so equal names in other sections
    // cannot be mixed up. Gives null when the section has no body or nothing with that name and
    // type, so expand the section first.
    template <class W = QAbstractButton> W *control(Section section, const QString &name) const
    {
        OrdersFilterSection *body = page->body(section);
        return body ? body->findChild<W *>(name) : nullptr;
    }
    void tap(Section section, const QString &name)
    {
        auto *button = control(section, name);
        ASSERT_NE(button, nullptr) << s(name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Goes down to the inner QLineEdit, because key presses have to be sent to the widget that
    // takes the text.
    QLineEdit *nameField(Section section, const QString &conditionName) const
    {
        auto *condition = control<FilterTextCondition>(section, conditionName);
        return condition ? condition->input()->field()->lineEdit() : nullptr;
    }
    // A chip that does not exist counts as not selected, so a false answer does not prove that the
    // chip is there.
    bool selected(Section section, const QString &name) const
    {
        auto *chip = control<FilterChoiceChip>(section, name);
        return chip && chip->isSelected();
    }

    // Declared before the window so that it is destroyed after it: a test may end with the page
    // still open, and the page then goes away while the database still exists.
    TestScope scope;
    QWidget window;
    OrdersFilterPage *page = nullptr;
    std::optional<OrdersFilterState> result;
    // Needed besides the result, which is empty both while the page is open and after it was
    // closed without applying.
    bool done = false;
};
} // namespace

TEST_F(OrdersFilterPageTest, opensOnTheEmptyFilterWithEverySummaryAtAllAndCountsTheOrders)
{
    ASSERT_TRUE(open());
    // Stops before the last section, which is the sort order. Its resting text is "Newest", not
    // "All".
    for (int i = 0; i < OrdersFilterPage::sectionCount - 1; ++i)
        EXPECT_EQ(summary(Section(i)), "All") << i;
    EXPECT_EQ(summary(Section::sort), "Newest");
    EXPECT_FALSE(page->header()->badge()->isVisible());
    EXPECT_FALSE(page->footer()->resetButton()->isEnabled());
    // An empty filter matches the three orders from SetUp.
    EXPECT_TRUE(waitUntil([&] { return counted(3); })) << s(applyLabel());
    for (int i = 0; i < OrdersFilterPage::sectionCount; ++i)
        EXPECT_FALSE(page->isExpanded(Section(i))) << "every section starts closed";
    auto *sheet = window.findChild<VSheet *>();
    ASSERT_TRUE(sheet && sheet->dragRange());
    EXPECT_EQ(sheet->dragRange()->min, 0.5);
    EXPECT_EQ(sheet->dragRange()->initial, 0.85);
    EXPECT_EQ(sheet->dragRange()->max, 0.95);
}

TEST_F(OrdersFilterPageTest, opensOnAGivenFilterAndApplyWithoutEditsGivesItBack)
{
    OrdersFilterState::Changes c;
    c.status = u"completed"_qs;
    // Deliberately inverted: the page has to carry such a range through unchanged.
    c.amountRange = AmountRange(100, 12.5);
    c.sort = AmountSort::desc;
    c.sources = QStringList{u"pos"_qs, u"pos_web"_qs};
    const OrdersFilterState initial = OrdersFilterState::empty().copyWith(c);
    ASSERT_TRUE(open(initial, Qt::RightToLeft));
    // Status, amount, sort and sources make four. Two bounds count once, and so do two sources.
    EXPECT_EQ(s(page->header()->badge()->text()), "4");
    EXPECT_EQ(summary(Section::status), "completed");
    EXPECT_EQ(summary(Section::amount), "100 — 12.50") << "the bounds as given, not swapped";
    EXPECT_EQ(summary(Section::source), "POS · ويب");
    EXPECT_EQ(summary(Section::sort), "الأعلى");
    // The fields hold the plain number with a decimal, "100.0", while the summary formats it for
    // reading, "100".
    EXPECT_EQ(s(page->minController()->text()), "100.0");
    EXPECT_EQ(s(page->maxController()->text()), "12.5");
    EXPECT_TRUE(page->footer()->resetButton()->isEnabled());

    // The stored status has no chip. The "all" chip must stay unselected as well, since a status
    // filter is in force.
    expand(Section::status);
    for (const char *name : {"statusChip_all", "statusChip_pending", "statusChip_confirmed", "statusChip_delivered",
                             "statusChip_cancelled"})
        EXPECT_FALSE(selected(Section::status, QString::fromLatin1(name))) << name << ": no chip for completed";

    QTest::mouseClick(page->footer()->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(result);
    // Comparing the JSON covers the whole state in one check, including the unknown status and the
    // inverted bounds.
    EXPECT_EQ(s(result->toJson()), s(initial.toJson()));
}

TEST_F(OrdersFilterPageTest, editsChangeTheWorkingCopyTheSummaryAndTheCount)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitUntil([&] { return counted(3); }));
    expand(Section::status);
    // The working copy, summary and badge are checked straight after the tap without waiting; the
    // count below needs the database and is waited for.
    tap(Section::status, u"statusChip_pending"_qs);
    EXPECT_EQ(page->pending().status(), std::optional<QString>(u"pending"_qs));
    EXPECT_EQ(summary(Section::status), "Pending");
    EXPECT_EQ(s(page->header()->badge()->text()), "1");
    EXPECT_TRUE(page->footer()->resetButton()->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return counted(2); })) << s(applyLabel());

    // Status is a single choice: tapping the selected chip does not clear it, and "all" is the way
    // back.
    tap(Section::status, u"statusChip_pending"_qs);
    EXPECT_EQ(page->pending().status(), std::optional<QString>(u"pending"_qs)) << "tapping it again keeps it";
    EXPECT_TRUE(selected(Section::status, u"statusChip_pending"_qs));
    tap(Section::status, u"statusChip_all"_qs);
    EXPECT_FALSE(page->pending().status());
    EXPECT_TRUE(selected(Section::status, u"statusChip_all"_qs));

    // Payment methods are a multiple choice: a tap adds the method at the end, and a second tap
    // removes it. Cash then card leaves card once cash is tapped again.
    expand(Section::paymentMethod);
    tap(Section::paymentMethod, u"paymentChip_cash"_qs);
    tap(Section::paymentMethod, u"paymentChip_card"_qs);
    EXPECT_EQ(page->pending().paymentMethods(), (QStringList{u"cash"_qs, u"card"_qs}));
    EXPECT_EQ(summary(Section::paymentMethod), "Cash · Card");
    tap(Section::paymentMethod, u"paymentChip_cash"_qs);
    EXPECT_EQ(page->pending().paymentMethods(), QStringList{u"card"_qs});
    // Card alone matches o2, the order of 150.
    EXPECT_TRUE(waitUntil([&] { return counted(1); })) << s(applyLabel());
    EXPECT_TRUE(page->isExpanded(Section::status)) << "any number of sections stay open";
}

TEST_F(OrdersFilterPageTest, amountsAreTakenAsTypedAndAnUnreadableOneIsNoBound)
{
    ASSERT_TRUE(open());
    expand(Section::amount);
    auto *from = control<VTextField>(Section::amount, u"rangeMin"_qs);
    auto *to = control<VTextField>(Section::amount, u"rangeMax"_qs);
    ASSERT_TRUE(from && to);
    // The amount is checked right after typing, with no Enter and no change of focus, so the
    // fields must commit while the text changes.
    QTest::keyClicks(from->lineEdit(), u"500"_qs);
    QTest::keyClicks(to->lineEdit(), u"100"_qs);
    EXPECT_EQ(page->pending().amountRange(), AmountRange(500, 100)) << "an inverted range is kept";
    EXPECT_EQ(summary(Section::amount), "500 — 100");
    // No amount can be at least 500 and at most 100, so the count falls to zero.
    EXPECT_TRUE(waitUntil([&] { return counted(0); })) << s(applyLabel());

    // Typing passes through "1.2", which is a readable number, before ending at "1.2.3". The upper
    // bound must then be missing, not left at 1.2 or at the earlier 100.
    to->lineEdit()->clear();
    QTest::keyClicks(to->lineEdit(), u"1.2.3"_qs);
    EXPECT_EQ(page->pending().amountRange(), AmountRange(500, std::nullopt));
    EXPECT_EQ(summary(Section::amount), "≥ 500");
}

TEST_F(OrdersFilterPageTest, closingGivesNothingWhateverWasEdited)
{
    ASSERT_TRUE(open());
    expand(Section::sort);
    // Makes the working copy differ from the start, so the empty result below shows that the edit
    // was dropped.
    tap(Section::sort, u"sortChip_desc"_qs);
    EXPECT_EQ(page->pending().sort(), AmountSort::desc);
    QTest::mouseClick(page->header()->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(result);
}

TEST_F(OrdersFilterPageTest, resetEmptiesTheCopyAndTheFieldsAndKeepsSectionsOpen)
{
    OrdersFilterState::Changes c;
    // Gives the amount fields text at the start, so that clearing them on reset can be seen.
    c.amountRange = AmountRange(5, 50);
    ASSERT_TRUE(open(OrdersFilterState::empty().copyWith(c)));
    expand(Section::product);
    expand(Section::amount);
    // This pointer is read again after the reset, so the reset has to empty the open section's
    // field in place and not rebuild it.
    QLineEdit *product = nameField(Section::product, u"productNameCondition"_qs);
    ASSERT_TRUE(product);
    QTest::keyClicks(product, u"cola"_qs);
    EXPECT_EQ(s(page->pending().productName().query()), "cola");
    EXPECT_EQ(summary(Section::product), "Contains 'cola'");

    QTest::mouseClick(page->footer()->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(page->pending().isEmpty());
    EXPECT_TRUE(product->text().isEmpty()) << "the open product section follows the reset";
    EXPECT_TRUE(page->minController()->text().isEmpty());
    EXPECT_TRUE(page->maxController()->text().isEmpty());
    EXPECT_TRUE(page->pending().isEmpty()) << "emptying the amount fields commits nothing back";
    EXPECT_TRUE(page->isExpanded(Section::product));
    EXPECT_TRUE(page->isExpanded(Section::amount));
    EXPECT_FALSE(page->footer()->resetButton()->isEnabled());
    EXPECT_EQ(summary(Section::product), "All");

    // Applying after a reset returns an empty filter, which is not the same as returning nothing:
    // the caller is told to clear its filter.
    QTest::mouseClick(page->footer()->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isEmpty());
}

TEST_F(OrdersFilterPageTest, aClosedProductSectionStartsEmptyAfterAReset)
{
    ASSERT_TRUE(open());
    expand(Section::product);
    QTest::keyClicks(nameField(Section::product, u"productNameCondition"_qs), u"tea"_qs);
    // Clicks the header directly because expand() asserts that the section ends up open.
    QTest::mouseClick(page->row(Section::product)->header(), Qt::LeftButton);
    EXPECT_FALSE(page->isExpanded(Section::product));
    EXPECT_EQ(summary(Section::product), "Contains 'tea'") << "closing a section keeps its condition";

    QTest::mouseClick(page->footer()->resetButton(), Qt::LeftButton);
    expand(Section::product);
    // Looks the field up again, as the one typed into before may not have survived closing the
    // section.
    QLineEdit *field = nameField(Section::product, u"productNameCondition"_qs);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(OrdersFilterPageTest, customersListedAreNarrowedByTheNameAndSayWhenNoneIs)
{
    // The supplier shares the first name of a customer, so it can be left out only because of its
    // customer flag.
    for (const auto &[id, name, customer] :
         {std::tuple{"c1", "Sara Ali", true}, std::tuple{"c2", "Omar Haddad", true}, std::tuple{"s1", "Sara Supplies", false}}) {
        ContactsCompanion row = ContactsCompanion::insert(QString::fromLatin1(id), QString::fromLatin1(name));
        row.isCustomer = customer;
        await(scope.database().insert(row));
    }
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // The flag is still true from the first round, and without this the wait for the second
        // page to close would end at once.
        done = false;
        ASSERT_TRUE(open(OrdersFilterState::empty(), direction));
        expand(Section::customer);
        auto *list = control<FilterMultiPickList>(Section::customer, u"customerPickList"_qs);
        ASSERT_TRUE(list);
        // The rows load later. Waiting for c2 first gives the check for s1 meaning, as an empty
        // list would pass it too.
        ASSERT_TRUE(waitUntil([&] { return list->findChild<QAbstractButton *>(u"pickRow_c2"_qs) != nullptr; }));
        EXPECT_EQ(list->findChild<QAbstractButton *>(u"pickRow_s1"_qs), nullptr) << "suppliers are not offered";

        QTest::mouseClick(list->findChild<QAbstractButton *>(u"pickRow_c2"_qs), Qt::LeftButton);
        EXPECT_EQ(page->pending().customerIds(), QStringList{u"c2"_qs});
        QTest::mouseClick(list->findChild<QAbstractButton *>(u"pickRow_c2"_qs), Qt::LeftButton);
        EXPECT_TRUE(page->pending().customerIds().isEmpty());

        // No contact name contains "zz", so the list must run empty and show its message.
        QTest::keyClicks(nameField(Section::customer, u"customerNameCondition"_qs), u"zz"_qs);
        EXPECT_EQ(s(page->pending().customerName().query()), "zz");
        ASSERT_TRUE(waitUntil([&] {
            auto *empty = list->findChild<QLabel *>(u"pickListEmpty"_qs);
            // Asks for visibility relative to the list, because the label may exist while it is
            // hidden.
            return empty && empty->isVisibleTo(list);
        }));
        EXPECT_EQ(s(list->findChild<QLabel *>(u"pickListEmpty"_qs)->text()),
                  direction == Qt::RightToLeft ? "لا يوجد عملاء" : "No customers");
        page->dismiss();
        ASSERT_TRUE(waitUntil([&] { return done; }));
        // Waits until the page is really deleted. Otherwise open() in the next round could find
        // this one.
        waitUntil([&] { return !window.findChild<OrdersFilterPage *>(); });
    }
}

TEST_F(OrdersFilterPageTest, productsAreListedByNameAndLookupsReplaceTheirIds)
{
    await(scope.database().insert(ProductsCompanion::insert(u"p1"_qs, u"Tea"_qs, 3)));
    await(scope.database().insert(ProductsCompanion::insert(u"p2"_qs, u"Apple"_qs, 1)));
    await(scope.database().insert(ProductsCompanion::insert(u"p3"_qs, u"Milk"_qs, 2)));
    await(scope.database().insert(CategoriesCompanion::insert(u"k1"_qs, u"Drinks"_qs)));
    OrdersFilterState::Changes c;
    // Tea is last by name, so its first place in the list can come only from being picked.
    c.productIds = QStringList{u"p1"_qs};
    ASSERT_TRUE(open(OrdersFilterState::empty().copyWith(c)));
    expand(Section::product);
    auto *list = control<FilterMultiPickList>(Section::product, u"productPickList"_qs);
    ASSERT_TRUE(list);
    QStringList rows;
    // The whole list is gathered afresh on each try, since rows may be added or hidden between
    // tries. Hidden rows are skipped, and mid(8) drops the prefix "pickRow_" to leave the id.
    ASSERT_TRUE(waitUntil([&] {
        rows.clear();
        for (QAbstractButton *b : list->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(list) && b->objectName().startsWith(u"pickRow_"_qs))
                rows << b->objectName().mid(8);
        return rows.size() == 3;
    }));
    EXPECT_EQ(rows, (QStringList{u"p1"_qs, u"p2"_qs, u"p3"_qs})) << "the picked one first, then by name";

    QAbstractButton *drinks = nullptr;
    // The chip appears once the categories have loaded. The condition stores the pointer as it
    // finds it, ready for the click.
    ASSERT_TRUE(waitUntil([&] { return (drinks = control(Section::product, u"lookupChip_k1"_qs)) != nullptr; }));
    QTest::mouseClick(drinks, Qt::LeftButton);
    // Choosing a category must leave the picked products alone, and the summary then joins both
    // parts.
    EXPECT_EQ(page->pending().categoryIds(), QStringList{u"k1"_qs});
    EXPECT_EQ(page->pending().productIds(), QStringList{u"p1"_qs});
    EXPECT_EQ(summary(Section::product), "1 picked · cat");
}

TEST_F(OrdersFilterPageTest, datePresetsSelectByDaysAndACustomRangeCoversWholeDays)
{
    ASSERT_TRUE(open());
    expand(Section::date);
    // The clock stands on Monday 9 March, so today is the 9th and the week preset runs from
    // Saturday the 7th to Friday the 13th.
    tap(Section::date, u"dateChip_today"_qs);
    EXPECT_EQ(summary(Section::date), "Today");
    EXPECT_TRUE(selected(Section::date, u"dateChip_today"_qs));
    EXPECT_FALSE(selected(Section::date, u"dateChip_custom"_qs));
    EXPECT_EQ(s(control<FilterChoiceChip>(Section::date, u"dateChip_custom"_qs)->label()), "Custom");

    tap(Section::date, u"dateChip_week"_qs);
    EXPECT_EQ(summary(Section::date), "03/07 — 03/13") << "the week starts on the Saturday before";

    tap(Section::date, u"dateChip_custom"_qs);
    auto *picker = window.findChild<VDateRangePicker *>();
    ASSERT_TRUE(picker);
    // The first tap sets the start and the second the end. Nothing is taken over until the button
    // is clicked.
    picker->tapDay(QDate(2026, 3, 3));
    picker->tapDay(QDate(2026, 3, 9));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return selected(Section::date, u"dateChip_custom"_qs); }));
    // The picker deals in days, and the filter gets the start of the first day and the last second
    // of the last, so orders made during the 9th are included.
    EXPECT_EQ(page->pending().dateRange(), DateRange(filterPageAt(2026, 3, 3), filterPageAt(2026, 3, 9, 23, 59, 59)));
    EXPECT_EQ(s(control<FilterChoiceChip>(Section::date, u"dateChip_custom"_qs)->label()), "03/03 → 03/09");
    EXPECT_FALSE(selected(Section::date, u"dateChip_week"_qs));

    // The old picker must be gone, or the search below could return it instead of the new one.
    waitUntil([&] { return !window.findChild<VDateRangePicker *>(); });
    tap(Section::date, u"dateChip_custom"_qs);
    picker = window.findChild<VDateRangePicker *>();
    ASSERT_TRUE(picker);
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    waitUntil([&] { return !window.findChild<VDateRangePicker *>(); });
    EXPECT_EQ(page->pending().dateRange(), DateRange(filterPageAt(2026, 3, 3), filterPageAt(2026, 3, 9, 23, 59, 59)))
        << "a cancelled pick changes nothing";

    tap(Section::date, u"dateChip_all"_qs);
    EXPECT_FALSE(page->pending().dateRange().isActive());
}
