/*
 * Drives the salary, payroll and payslip screens against a real local database and checks both
 * what they show and what they store. Tests seed rows with PayrollRows, open a route through
 * PayrollScreenShop, and wait for the screen to load before reading its widgets. Actions are
 * called on the screen or dialog objects, and those that ask for confirmation are answered while
 * their coroutine is still suspended. Results are then read from widget texts, the snack message,
 * the repositories and the sync queue. The last two tests need no shop: they check the label
 * helpers and the layout of the figures alone.
 */
#include "features/hr/payroll_shop.h"
#include "features/orders/ui/order_screen_fixture.h"

#include "features/hr/ui/screens/payroll_detail_screen.h"
#include "features/hr/ui/screens/payroll_screen.h"
#include "features/hr/ui/screens/payslip_screen.h"
#include "features/hr/ui/screens/salary_config_screen.h"
#include "features/hr/ui/widgets/payroll_figure.h"
#include "features/hr/ui/widgets/payroll_generate_dialog.h"
#include "features/hr/ui/widgets/payroll_item_card.h"
#include "features/hr/ui/widgets/payroll_labels.h"
#include "features/hr/ui/widgets/salary_card.h"
#include "features/hr/ui/widgets/salary_form_dialog.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QComboBox>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Adds the payroll repositories to the order screens' shop, so that a test can seed or check rows
// behind the screen it has open. Accessors look the services up in the inherited scope at each
// call and hold no state of their own.
struct PayrollScreenShop : OrderScreenShop
{
    using OrderScreenShop::OrderScreenShop;

    AppDatabase &db() { return scope.database(); }
    SalaryRepository &salaries() { return scope.appScope().service<SalaryRepository>(); }
    PayrollRepository &payrolls() { return scope.appScope().service<PayrollRepository>(); }
    std::vector<SyncQueueData> queue() { return queuedChanges(scope); }

    // Opens the path and returns the visible screen of type T. The result can be null when no such
    // screen is showing, and being found does not mean its rows have arrived, so callers check the
    // pointer and then wait for the content.
    template <class T> T *screen(const char *path)
    {
        open(QString::fromLatin1(path));
        return visible<T>();
    }
    // Answers the confirmation dialog of an action that has been started but not yet awaited. Call
    // it between the two: awaiting first would block on an answer that nobody gives. The ASSERT
    // leaves only this function, so after a timeout the calling test still carries on to its
    // await.
    void answer(bool yes)
    {
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        if (yes)
            dialog()->confirm();
        else
            dialog()->cancel();
    }
};

// Sets the text through the controller instead of sending key events, replacing whatever the field
// held.
void type(VTextField *field, const QString &text)
{
    field->controller()->setText(text);
}

// A field without an error yields an empty string, so tables of expected errors can write "" for
// "accepted".
QString fieldError(VTextField *field)
{
    return field->errorText().value_or(QString());
}

} // namespace

// Huda's net is 1000 + 100 - 2000 = -900, which must be shown with its sign and not be cut off at
// zero. Her stored frequency, "fortnightly", is expected to read Monthly, while Omar's "weekly"
// has a label of its own.
TEST(SalaryScreen, aCardShowsTheFiguresWithANetThatMayBeNegativeAndTheFrequencyAsStored)
{
    PayrollScreenShop shop;
    PayrollRows::salary(shop.db(), PayrollRows::employee(shop.db(), u"Huda"_qs), 1000, 100, 2000, true, {},
                        u"fortnightly"_qs);
    PayrollRows::salary(shop.db(), PayrollRows::employee(shop.db(), u"Omar"_qs), 1000, 0, 0, false, {}, u"weekly"_qs);
    auto *screen = shop.screen<SalaryConfigScreen>("/hr/salaries");
    ASSERT_TRUE(screen);
    // The rows load after the screen appears, so both cards must exist before they are indexed.
    // Huda is expected first and Omar second.
    ASSERT_TRUE(waitUntil([&] { return screen->grid()->itemViews().size() == 2; }));
    const auto *huda = qobject_cast<SalaryCard *>(screen->grid()->itemViews()[0]);
    ASSERT_TRUE(huda);
    EXPECT_EQ(huda->findChild<VText *>(u"salaryFrequency"_qs)->text(), u"Monthly");
    EXPECT_EQ(huda->findChild<QWidget *>(u"salaryNet"_qs)->findChild<VText *>(u"figureValue"_qs)->text(), u"-900.00");
    EXPECT_EQ(huda->findChild<VStatusBadge *>(u"salaryActive"_qs)->label(), u"Active");
    const auto *omar = qobject_cast<SalaryCard *>(screen->grid()->itemViews()[1]);
    EXPECT_EQ(omar->findChild<VText *>(u"salaryFrequency"_qs)->text(), u"Weekly");
    EXPECT_EQ(omar->findChild<VStatusBadge *>(u"salaryActive"_qs)->label(), u"Inactive");
}

// Runs one dialog through refused amounts, then a good save, then opens it again to hit the
// one-configuration-per-employee rule. The row count is checked after each refusal, because a
// message alone would not prove that nothing was written.
TEST(SalaryScreen, theDialogRefusesBadAmountsSavesGoodOnesAndKeepsWhatWasTypedOnADuplicate)
{
    PayrollScreenShop shop;
    const QString huda = PayrollRows::employee(shop.db(), u"Huda"_qs);
    auto *screen = shop.screen<SalaryConfigScreen>("/hr/salaries");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->view() == SalaryConfigScreen::View::empty; }));
    EXPECT_EQ(screen->emptyState()->title(), u"No salary configurations found");

    screen->showSalaryDialog(std::nullopt);
    auto *dialog = shop.visible<SalaryFormDialog>();
    ASSERT_TRUE(dialog);
    // The employee list is filled asynchronously; selecting index 0 before it arrives would select
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return dialog->employeeBox()->count() == 1; }));
    EXPECT_EQ(dialog->allowancesField()->controller()->text(), u"0");

    // Each case gives the two typed amounts and the error expected under each. "1,000" is refused
    // because a grouping separator is not accepted. The last case has two bad amounts and expects
    // both errors from a single save, so validation may not stop at the first bad field.
    const struct
    {
        const char *base;
        const char *allowances;
        const char *baseError;
        const char *allowancesError;
    } refused[] = {
        {"", "0", "This field is required", ""},
        {"1,000", "0", "Must be a valid number (>= 0)", ""},
        {"-5", "abc", "Must be a valid number (>= 0)", "Must be a valid number (>= 0)"},
    };
    // An employee is chosen up front so that the amounts are the only thing left to refuse.
    dialog->employeeBox()->setCurrentIndex(0);
    for (const auto &c : refused) {
        SCOPED_TRACE(c.base);
        type(dialog->baseField(), QString::fromUtf8(c.base));
        type(dialog->allowancesField(), QString::fromUtf8(c.allowances));
        await(dialog->save());
        EXPECT_EQ(fieldError(dialog->baseField()), QString::fromUtf8(c.baseError));
        EXPECT_EQ(fieldError(dialog->allowancesField()), QString::fromUtf8(c.allowancesError));
        EXPECT_EQ(count(shop.db(), u"employee_salaries"_qs), 0);
    }

    type(dialog->baseField(), u"3000"_qs);
    type(dialog->allowancesField(), u"0"_qs);
    // Emptied deductions are allowed and stored as 0, unlike an empty base, which the first case
    // above shows to be required.
    type(dialog->deductionsField(), QString());
    await(dialog->save());
    EXPECT_EQ(shop.snackText(), u"Salary configuration saved successfully");
    const std::optional<EmployeeSalary> saved = await(shop.salaries().getByEmployee(huda));
    ASSERT_TRUE(saved);
    EXPECT_DOUBLE_EQ(saved->baseSalary, 3000);
    EXPECT_DOUBLE_EQ(saved->deductions, 0);
    // A new configuration must leave "active" out of its payload altogether, whereas an edit sends
    // it as null, as the next test checks.
    EXPECT_FALSE(shop.queue().front().payload.contains(u"active"));

    // The same employee again: refused, and the dialog keeps its values.
    screen->showSalaryDialog(std::nullopt);
    // The dialog is looked up again on each poll, since the pointer from the first dialog must not
    // be reused for the second. The employee is still offered although a salary exists, so the
    // duplicate is caught on saving and not by the list.
    ASSERT_TRUE(waitUntil([&] {
        dialog = shop.visible<SalaryFormDialog>();
        return dialog && dialog->employeeBox()->count() == 1;
    }));
    dialog->employeeBox()->setCurrentIndex(0);
    type(dialog->baseField(), u"9000"_qs);
    await(dialog->save());
    EXPECT_EQ(shop.snackText(), u"Salary configuration already exists for this employee");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->baseField()->controller()->text(), u"9000");
    EXPECT_EQ(count(shop.db(), u"employee_salaries"_qs), 1);
}

// An edit differs from a new entry in three ways: there is no employee box, the amounts arrive
// formatted (12.5 as "12.50"), and the stored server id 17 becomes part of the endpoint. The
// seeded row queues nothing, so the single queue entry must come from this edit.
TEST(SalaryScreen, editingShowsTheStoredAmountsWithTwoDecimalsAndNoEmployeeField)
{
    PayrollScreenShop shop;
    const QString id =
        PayrollRows::salary(shop.db(), PayrollRows::employee(shop.db(), u"Huda"_qs), 3000, 12.5, 0, true, u"17"_qs);
    auto *screen = shop.screen<SalaryConfigScreen>("/hr/salaries");
    ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 1; }));
    screen->showSalaryDialog(screen->rows().front());
    auto *dialog = shop.visible<SalaryFormDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->employeeBox());
    EXPECT_EQ(dialog->baseField()->controller()->text(), u"3000.00");
    EXPECT_EQ(dialog->allowancesField()->controller()->text(), u"12.50");
    type(dialog->baseField(), u"3100"_qs);
    await(dialog->save());
    const auto queue = shop.queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].endpoint, u"/hr/salary/store/17");
    // Checking the end of the text also fixes the key order: "active" has to be the last member of
    // the JSON object.
    EXPECT_TRUE(queue[0].payload.endsWith(u"\"active\":null}"));
    EXPECT_DOUBLE_EQ(await(shop.salaries().getById(id))->baseSalary, 3100);
}

TEST(SalaryScreen, aDeclinedDeleteKeepsTheConfigurationAndAConfirmedOneRemovesIt)
{
    PayrollScreenShop shop;
    const QString id = PayrollRows::salary(shop.db(), PayrollRows::employee(shop.db(), u"Huda"_qs), 3000);
    auto *screen = shop.screen<SalaryConfigScreen>("/hr/salaries");
    ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 1; }));
    // The task starts running at the call and stops at its dialog. Holding it unawaited leaves
    // room to answer; awaiting it afterwards makes sure the deletion, or its refusal, has finished
    // before the row is read.
    QCoro::Task<void> declined = screen->deleteSalary(id);
    shop.answer(false);
    await(std::move(declined));
    EXPECT_TRUE(await(shop.salaries().getById(id)));
    QCoro::Task<void> confirmed = screen->deleteSalary(id);
    shop.answer(true);
    await(std::move(confirmed));
    EXPECT_FALSE(await(shop.salaries().getById(id)));
    EXPECT_EQ(shop.snackText(), u"Salary configuration deleted");
    // The row has no server id, so deleting it must leave no change to send.
    EXPECT_TRUE(shop.queue().empty()) << "it never reached the server";
}

TEST(PayrollScreens, theGenerateDialogOffersTheMonthsInArabicAndFiveYearsAroundThisOne)
{
    PayrollScreenShop shop;
    auto *screen = shop.screen<PayrollScreen>("/hr/payroll");
    ASSERT_TRUE(screen);
    // The clock has to be replaced before the dialog opens, because the dialog takes its
    // preselected month and year from it. With 9 March 2026 the years run from 2026 - 2 to 2026 +
    // 2.
    screen->setToday([] { return QDate(2026, 3, 9); });
    screen->showGenerateDialog();
    auto *dialog = shop.visible<PayrollGenerateDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->monthBox()->count(), 12);
    // The item's data is the month number counted from 1, while the item positions count from 0,
    // so January sits at index 0 and March carries 3.
    EXPECT_EQ(dialog->monthBox()->currentData().toInt(), 3);
    EXPECT_EQ(dialog->monthBox()->itemText(0), u"يناير");
    QStringList years;
    for (int i = 0; i < dialog->yearBox()->count(); ++i)
        years << dialog->yearBox()->itemText(i);
    EXPECT_EQ(years, (QStringList{u"2024"_qs, u"2025"_qs, u"2026"_qs, u"2027"_qs, u"2028"_qs}));
    EXPECT_EQ(dialog->yearBox()->currentText(), u"2026");
    dialog->cancelButton()->click();
    EXPECT_EQ(count(shop.db(), u"payrolls"_qs), 0);
}

// Walks generate() through its three outcomes for one period: refused without an active salary,
// successful, and refused because the period already has a payroll.
TEST(PayrollScreens, generatingSaysWhyNotThenOpensTheNewDraftWithOnlyItsApproveButton)
{
    PayrollScreenShop shop;
    auto *screen = shop.screen<PayrollScreen>("/hr/payroll");
    ASSERT_TRUE(waitUntil([&] { return screen->view() == PayrollScreen::View::empty; }));
    await(screen->generate(3, 2025));
    EXPECT_EQ(shop.snackText(), u"No active salary configurations found");

    // The empty name is deliberate: it makes the avatar on the item card fall back to "?".
    PayrollRows::salary(shop.db(), PayrollRows::employee(shop.db(), u""_qs), 3000);
    await(screen->generate(3, 2025));
    auto *detail = shop.visible<PayrollDetailScreen>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->isLoaded(); }));
    ASSERT_TRUE(detail->actionButton());
    EXPECT_EQ(detail->actionButton()->objectName(), u"payrollApprove");
    auto *card = detail->findChild<PayrollItemCard *>();
    ASSERT_TRUE(card);
    // Items cannot be paid while the payroll is a draft; approval has to come first.
    EXPECT_FALSE(card->payButton());
    EXPECT_EQ(card->findChild<PayrollAvatar *>()->initial(), u"?");

    // Returns to the list and lets the navigation settle, so that the second attempt starts from
    // the same place as the first.
    shop.router->pop();
    shop.settle();
    await(screen->generate(3, 2025));
    EXPECT_EQ(shop.snackText(), u"Payroll already exists for this period");
    EXPECT_EQ(count(shop.db(), u"payrolls"_qs), 1);
}

// Follows one payroll from approved to paid. The total is 1000 + 2000 = 3,000.00, and the pending
// count goes from 2 to 1 after one payment and to 0 after paying the rest.
TEST(PayrollScreens, theDetailsButtonsFollowTheStatusAndItsTotalsFollowTheItems)
{
    PayrollScreenShop shop;
    PayrollRows::salary(shop.db(), PayrollRows::employee(shop.db(), u"Amal"_qs), 1000);
    PayrollRows::salary(shop.db(), PayrollRows::employee(shop.db(), u"Badr"_qs), 2000);
    const QString id = await(shop.payrolls().generatePayroll(6, 2025));
    await(shop.payrolls().approvePayroll(id));
    shop.open(u"/hr/payroll/"_qs + id);
    auto *detail = shop.visible<PayrollDetailScreen>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->isLoaded(); }));
    EXPECT_EQ(detail->actionButton()->objectName(), u"payrollPayAll");
    EXPECT_EQ(detail->totalText()->text(), u"3,000.00");
    EXPECT_EQ(detail->pendingText()->text(), u"2");
    const QList<PayrollItemCard *> cards = detail->findChildren<PayrollItemCard *>();
    ASSERT_EQ(cards.size(), 2);
    for (PayrollItemCard *card : cards)
        EXPECT_TRUE(card->payButton());

    const QString first = detail->items().front().item.id;
    QCoro::Task<void> paying = detail->markItemPaid(first);
    shop.answer(true);
    await(std::move(paying));
    EXPECT_EQ(shop.snackText(), u"Marked as paid successfully");
    // The counters are refreshed after the payment completes, so the test waits for the paid count
    // before reading the pending one.
    ASSERT_TRUE(waitUntil([&] { return detail->paidText()->text() == u"1"; }));
    EXPECT_EQ(detail->pendingText()->text(), u"1");

    QCoro::Task<void> payingAll = detail->markAllPaid();
    shop.answer(true);
    await(std::move(payingAll));
    ASSERT_TRUE(waitUntil([&] { return detail->pendingText()->text() == u"0"; }));
    EXPECT_FALSE(detail->actionButton()) << "a paid payroll offers nothing";
    EXPECT_EQ(detail->statusBadge()->label(), u"Paid");
    // The cards are searched for afresh, since the list taken earlier may point to widgets the
    // screen has since rebuilt.
    for (PayrollItemCard *card : detail->findChildren<PayrollItemCard *>())
        EXPECT_FALSE(card->payButton());

    // A status the device does not know shows as a draft and offers nothing.
    execute(shop.db(), u"UPDATE payrolls SET status = 'processing'"_qs);
    shop.open(u"/hr/payroll/"_qs + id);
    detail = shop.visible<PayrollDetailScreen>();
    ASSERT_TRUE(waitUntil([&] { return detail->isLoaded(); }));
    EXPECT_EQ(detail->statusBadge()->label(), u"Draft");
    EXPECT_FALSE(detail->actionButton());
}

// A fresh id matches no row. Loading must still finish, with a message in place of the figures, or
// the wait would run out.
TEST(PayrollScreens, aMissingPayrollShowsNoData)
{
    PayrollScreenShop shop;
    shop.open(u"/hr/payroll/"_qs + PayrollRows::newId());
    auto *detail = shop.visible<PayrollDetailScreen>();
    ASSERT_TRUE(waitUntil([&] { return detail->isLoaded(); }));
    EXPECT_EQ(detail->message()->text(), u"No data available");
}

// The absences exist before the payroll is generated and are part of its stored figures: three
// days at 100.00 give 300.00, so earnings of 3000 + 500 less 200 + 300 leave 3,000.00. The daily
// rate matches 3000 / 30, not March's 31 days. The late days are added afterwards and must show
// all the same, as the attendance counts are read when the payslip opens.
TEST(PayrollScreens, thePayslipShowsTheStoredFiguresAndTheMonthAsItIsNow)
{
    PayrollScreenShop shop;
    const QString huda = PayrollRows::employee(shop.db(), u"Huda"_qs);
    const QString omar = PayrollRows::employee(shop.db(), u"Omar"_qs, std::nullopt, u"0555"_qs);
    PayrollRows::salary(shop.db(), huda, 3000, 500, 200);
    PayrollRows::attendanceDays(shop.db(), huda, 3, 2025, u"absent"_qs, 3, 1);
    const QString id = await(shop.payrolls().generatePayroll(3, 2025));
    // Starts at day 10 so that these rows do not share a day with the absences on days 1 to 3.
    PayrollRows::attendanceDays(shop.db(), huda, 3, 2025, u"late"_qs, 2, 10);

    shop.open(u"/hr/payslip/"_qs + id + u'/' + huda);
    auto *slip = shop.visible<PayslipScreen>();
    ASSERT_TRUE(slip);
    ASSERT_TRUE(waitUntil([&] { return slip->isLoaded(); }));
    const struct
    {
        const char *name;
        QString text;
    } shown[] = {
        {"payslipEarnings", u"3,500.00"_qs},   {"payslipAbsent", u"-300.00"_qs},
        {"payslipDeductionsTotal", u"500.00"_qs}, {"payslipDailyRate", u"100.00"_qs},
        {"payslipNet", u"3,000.00"_qs},        {"payslipDaysAbsent", u"3"_qs},
        {"payslipAbsentDays", u"3"_qs},        {"payslipLate", u"2"_qs},
        {"payslipPeriod", u"مارس 2025"_qs},
    };
    for (const auto &s : shown)
        EXPECT_EQ(slip->shown(QString::fromLatin1(s.name)), s.text) << s.name;
    EXPECT_TRUE(slip->shown(u"payslipPhone"_qs).isEmpty()) << "no phone, no row";
    EXPECT_TRUE(slip->findChild<VText *>(u"payslipDaysWorked"_qs));

    // Omar has no salary, so generating gave him no item; a valid payroll id with his employee id
    // must end in the message, not in an empty payslip.
    shop.open(u"/hr/payslip/"_qs + id + u'/' + omar);
    slip = shop.visible<PayslipScreen>();
    ASSERT_TRUE(waitUntil([&] { return slip->isLoaded(); }));
    EXPECT_EQ(slip->message()->text(), u"No data available");
}

// The initial is taken after trimming and is uppercased, so "  omar" gives "O"; a name with
// nothing in it gives "?".
TEST(PayrollScreens, thePeriodIsArabicInEitherLanguageWithThePlainYear)
{
    EXPECT_EQ(PayrollLabels::period(12, 2025), u"ديسمبر 2025");
    EXPECT_EQ(PayrollLabels::initial(u"  omar"_qs), u"O");
    EXPECT_EQ(PayrollLabels::initial(QString()), u"?");
}

TEST(PayrollScreens, figuresGoTwoToARowWhereFourColumnsWouldCutTheirCaptionsAndStandUnderTheirCaptionsStart)
{
    QWidget host;
    // The host has no layout, so the test sets the width of the figures itself; the host is there
    // to pass its layout direction down.
    host.setLayoutDirection(Qt::RightToLeft);
    auto *figures = new PayrollFigures(&host);
    for (int i = 0; i < 4; ++i)
        figures->add(new PayrollFigure(u"الاستقطاعات"_qs, u"-1,000.00"_qs, false, figures));
    host.show();
    // The last width is narrow again after the wide one, which proves that the figures fold back
    // to two columns as well as spread out to four.
    const struct
    {
        int width;
        int columns;
    } cases[] = {{340, 2}, {900, 4}, {300, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        figures->resize(c.width, 120);
        // Lets the pending resize and layout events run before the column count is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(figures->columns(), c.columns);
    }
    const auto *figure = figures->findChild<PayrollFigure *>();
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->value()->layoutDirection(), Qt::LeftToRight) << "the sign stays in front of the digits";
    EXPECT_TRUE(figure->value()->alignment() & Qt::AlignRight) << "under a right-to-left caption's start";
    // The same figure is checked after the direction flips, so its alignment must follow the
    // change and not be fixed at construction.
    host.setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(figure->value()->alignment() & Qt::AlignLeft);
}
