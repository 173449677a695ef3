/*
 * Drives the contact statement tab much as a user would, with vouchers written to a test scope's
 * database and the scope set offline, and checks the rows, chips, counts and messages it ends up
 * showing. The filter lives in a service keyed by contact id and the period in another that has no
 * contact key, so tests reach both directly as well as through the widgets. Loading is
 * asynchronous: a test opens the tab and waits for it to leave the loading view before it looks at
 * rows, whereas a filter change has to show at once. Two tests without the fixture cover the
 * Arabic wording and where the list paints.
 */
#include "features/contacts/ui/widgets/contact_statement_tab.h"

#include "app/app_routes.h"
#include "catalogue_writes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "features/contacts/providers/contact_statement_filters.h"
#include "features/contacts/providers/statement_watch.h"
#include "features/contacts/ui/widgets/contact_statement_active_chips.h"
#include "features/contacts/ui/widgets/contact_statement_filter_button.h"
#include "features/contacts/ui/widgets/contact_statement_filter_page.h"
#include "features/contacts/ui/widgets/contact_statement_list.h"
#include "profiles.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/saved_filters_repository.h"
#include "shared/filters/ui/filter_choice_chip.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/save_filter_sheet.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"
#include "statement_fixture.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

using namespace StatementFixture;
using Filter = ContactStatementFilterState;

// Builds the instant from wall-clock time in the machine's own zone. The period checks below use
// local QDateTime values too, so the edges of a month agree in whatever zone the tests run.
DateTime local(int month, int day, int hour = 12)
{
    return DateTime::fromMSecs(QDateTime(QDate(2026, month, day), QTime(hour, 0)).toMSecsSinceEpoch());
}

// The tab on a page of the application's navigation, offline, with a contact of three rows.
class StatementTabTest : public ::testing::Test
{
protected:
    // The offline state may reach the monitor late, hence the wait before signing in. A failed
    // ASSERT in SetUp makes gtest skip the test body, so no test runs with the scope still online.
    void SetUp() override
    {
        scope.setOnline(false);
        ASSERT_TRUE(waitUntil([&] { return !scope.appScope().connectivityMonitor().latestOnline(); }));
        signInOffline(scope);
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
        // With 20 March as today, the sheet's month chip covers 1 to 31 March: the sale and the
        // receipt fall inside it, the journal of 10 February outside.
        scope.clock().set(local(3, 20));
        contact(scope, u"c1"_qs);
        // The vouchers are written with the oldest last, so a list that merely kept insertion
        // order would fail. Their amounts, 300, 120 and 15, all differ, which gives the amount
        // sort a single right answer.
        voucher(scope, {.id = u"sale"_qs,
                        .contactId = u"c1"_qs,
                        .type = u"POS_RV"_qs,
                        .date = at(2026, 3, 2),
                        .lines = {{300, 0, u"Accounts receivable"_qs}}});
        voucher(scope, {.id = u"receipt"_qs,
                        .contactId = u"c1"_qs,
                        .type = u"RV"_qs,
                        .date = at(2026, 3, 5),
                        .lines = {{0, 120, u"Accounts receivable"_qs}}});
        // Its line names the account differently from the other two vouchers, and the row is still
        // expected on the statement.
        voucher(scope, {.id = u"journal"_qs,
                        .contactId = u"c1"_qs,
                        .type = u"JV"_qs,
                        .date = at(2026, 2, 10),
                        .lines = {{15, 0, u"Receivable"_qs}}});
        router = AppRoutes::makeRouter(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Sheets are looked up as descendants of the window, so the router's view has to live
        // inside it.
        layout->addWidget(router->view());
        window.resize(420, 800);
        window.show();
        router->go(u"/accounts"_qs);
        QCoreApplication::processEvents();
    }
    // Runs while the fixture's members are still alive, so the scope can take the call. An empty
    // period means all time.
    void TearDown() override { scope.appScope().service<StatementDateRangeState>().setPeriod(std::nullopt); }

    // The current page becomes the tab's parent and owner; the member is a plain pointer that the
    // next call overwrites without closing the earlier tab. The time is passed as a function, so
    // it is read from the scope's clock when asked for. The tab comes back still loading, so
    // callers wait on settled() before reading rows.
    ContactStatementTab *open(const QString &contactId = u"c1"_qs)
    {
        QWidget *page = router->currentPage();
        tab = new ContactStatementTab(
            scope.appScope(), contactId, [this] { return scope.clock().now(); }, page);
        tab->resize(400, 700);
        tab->show();
        return tab;
    }
    // Rows, empty and error all count as settled. A failed read therefore ends the wait as well,
    // and the check after it reports the wrong view instead of a timeout.
    bool settled() const { return tab->view() != ContactStatementTab::View::loading; }
    // Reads the model and not the painted cards, so rows scrolled out of sight are included and
    // the order is the model's.
    QStringList shownNumbers() const
    {
        QStringList numbers;
        for (const StatementEntry &e : tab->list()->statementModel()->entries())
            numbers << e.voucherNumber;
        return numbers;
    }
    ContactStatementFilters &filters() { return scope.appScope().service<ContactStatementFilters>(); }
    const std::optional<StatementPeriod> &period()
    {
        return scope.appScope().service<StatementDateRangeState>().period();
    }
    // Searches anew on each call and gives null when there is no sheet, which is how the tests
    // tell that one has opened or closed. Don't keep the pointer across a dismissal or an Apply.
    ContactStatementFilterPage *sheet() const { return window.findChild<ContactStatementFilterPage *>(); }
    // The Clear all button is one of the chips, so the expected lists end with its text.
    QStringList chipTexts() const
    {
        QStringList texts;
        for (QWidget *chip : tab->activeChips()->chips())
            texts << ContactStatementActiveChips::chipText(chip);
        return texts;
    }

    // Members are destroyed in reverse order: the router, then the window with its remaining
    // children, and last the scope whose services they use.
    TestScope scope;
    QWidget window;
    std::unique_ptr<Router> router;
    ContactStatementTab *tab = nullptr;
};

TEST_F(StatementTabTest, TheRowsInStatementOrderAndWhatAFilterLeaves)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(tab->view(), ContactStatementTab::View::rows);
    // Oldest first: 10 February, 2 March, 5 March. The fixture's ids come back here as upper-case
    // voucher numbers.
    EXPECT_EQ(shownNumbers(), (QStringList{u"JOURNAL"_qs, u"SALE"_qs, u"RECEIPT"_qs}));
    EXPECT_EQ(tab->filterButton()->activeCount(), 0);
    EXPECT_EQ(tab->activeChips()->height(), 0);

    filters().setFilter(u"c1"_qs, Filter().copyWith({.txnKind = VoucherTxnKind::payment,
                                                     .paymentStatus = PaymentStatus::paid,
                                                     .sort = AmountSort::desc}));
    // Checked without a wait, so the tab has to narrow its loaded rows within the setFilter()
    // call. Kind, payment status and sort each count as one on the button, giving 3, even though a
    // sort removes no row.
    EXPECT_EQ(shownNumbers(), (QStringList{u"RECEIPT"_qs}));
    EXPECT_EQ(tab->filterButton()->activeCount(), 3);
    EXPECT_EQ(chipTexts(), (QStringList{u"Payments"_qs, u"Paid"_qs, u"Highest"_qs, u"Clear all"_qs}));

    // A filter that leaves nothing: the empty state, the chips still there.
    filters().setFilter(u"c1"_qs, Filter().copyWith({.amountRange = AmountRange(1000, std::nullopt)}));
    // The range starts at 1000 and has no upper end, while the largest row is 300, so nothing
    // passes.
    EXPECT_EQ(tab->view(), ContactStatementTab::View::empty);
    EXPECT_EQ(tab->emptyState()->title(), u"No transactions found"_qs);
    EXPECT_EQ(chipTexts(), (QStringList{u"≥ 1000"_qs, u"Clear all"_qs}));

    // Removing the chip goes through the contact's filter.
    QTest::mouseClick(tab->activeChips()->findChild<QAbstractButton *>(u"activeChipRemove_amount"_qs), Qt::LeftButton);
    EXPECT_TRUE(filters().filter(u"c1"_qs).isEmpty());
    EXPECT_EQ(tab->view(), ContactStatementTab::View::rows);
    EXPECT_EQ(shownNumbers().size(), 3);
}

TEST_F(StatementTabTest, TheSheetAppliesTheFilterAndItsPeriodWhileChipsLeaveThePeriod)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    QTest::mouseClick(tab->filterButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    // The rows loaded, not what the working copy would keep.
    EXPECT_EQ(sheet()->footer()->applyButton()->label(), u"Apply (3)"_qs);
    // These taps alter the sheet alone; the contact's filter and the shared period change when
    // Apply is pressed.
    QTest::mouseClick(sheet()->chip(u"dateChip_month"_qs), Qt::LeftButton);
    QTest::mouseClick(sheet()->chip(u"kindChip_invoice"_qs), Qt::LeftButton);
    QTest::mouseClick(sheet()->footer()->applyButton(), Qt::LeftButton);

    // March only, from the database again, then the invoices of it.
    ASSERT_TRUE(
        waitUntil([&] { return sheet() == nullptr && settled() && shownNumbers() == QStringList{u"SALE"_qs}; }));
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(period());
    EXPECT_EQ(period()->start, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    // The period ends on the last whole second of the month, not on the midnight that begins
    // April.
    EXPECT_EQ(period()->end, QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
    EXPECT_EQ(filters().filter(u"c1"_qs).txnKind(), VoucherTxnKind::invoice);
    // The period gets a chip of its own ahead of the kind, although it is not part of the
    // contact's filter.
    EXPECT_EQ(chipTexts(), (QStringList{u"03/01 → 03/31"_qs, u"Invoices"_qs, u"Clear all"_qs}));

    // Clear all empties the filter, the period stays: the loaded rows are still March's.
    QTest::mouseClick(tab->activeChips()->findChild<QAbstractButton *>(u"activeChip_clearAll"_qs), Qt::LeftButton);
    EXPECT_TRUE(filters().filter(u"c1"_qs).isEmpty());
    ASSERT_TRUE(period());
    // With the invoice filter gone the receipt returns, but the February journal stays out because
    // the period still holds.
    EXPECT_EQ(shownNumbers(), (QStringList{u"SALE"_qs, u"RECEIPT"_qs}));

    // A sheet closed without Apply changes nothing.
    QTest::mouseClick(tab->filterButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    QTest::mouseClick(sheet()->chip(u"sortChip_asc"_qs), Qt::LeftButton);
    sheet()->dismiss();
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    EXPECT_TRUE(filters().filter(u"c1"_qs).isEmpty());

    // Applied with no period: all time again.
    QTest::mouseClick(tab->filterButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    // Nothing is tapped in this sheet, yet Apply drops March: the sheet does not take over the
    // period in force, and Apply writes an empty period as readily as a chosen one.
    QTest::mouseClick(sheet()->footer()->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !period() && settled() && shownNumbers().size() == 3; }));
}

TEST_F(StatementTabTest, TheSheetOpenedWhileLoadingCountsNoRows)
{
    open();
    // No events have been processed since the tab was made, so its read is still pending. If it
    // had finished, the zero below would not be testing anything.
    ASSERT_EQ(tab->view(), ContactStatementTab::View::loading);
    (void)tab->openFilter();
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    // The read may finish during the wait above; the label is still expected to show the count
    // from when the sheet was opened.
    EXPECT_EQ(sheet()->footer()->applyButton()->label(), u"Apply (0)"_qs);
    sheet()->dismiss();
}

TEST_F(StatementTabTest, APresetIsSavedOfferedOnEveryContactAndAppliedWithoutThePeriod)
{
    // This contact has no vouchers, so its statement stays empty; the saved preset must be offered
    // there all the same.
    contact(scope, u"c2"_qs);
    open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    // Nothing to save yet, nothing saved: no strip.
    EXPECT_FALSE(tab->savedFiltersStrip()->isVisible());
    const Filter payments = Filter().copyWith({.txnKind = VoucherTxnKind::payment});
    filters().setFilter(u"c1"_qs, payments);
    (void)tab->openSaveSheet();
    SaveFilterSheet *save = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (save = window.findChild<SaveFilterSheet *>()) != nullptr; }));
    save->nameField()->lineEdit()->setText(u"Payments only"_qs);
    save->submit();
    VSnackBar *bar = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (bar = VSnackBar::shown(&window)) != nullptr; }));
    EXPECT_EQ(bar->text(), u"Filter saved"_qs);
    EXPECT_EQ(bar->duration(), 2000ms);
    // Reads the preset back from storage under the tab's screen key and the user's server id. Its
    // JSON must equal that of the contact's filter.
    const auto saved = await(
        tab->savedFilters().repository().getAll(ContactStatementTab::screenKey, tab->savedFilters().userServerId()));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].filterJson(), payments.toJson());
    ASSERT_TRUE(waitUntil([&] { return tab->savedFiltersStrip()->presetChips().size() == 1; }));
    // A preset is active while the contact's filter equals it. That holds here, as it was just
    // saved from that filter, and not yet for the second contact, whose filter is empty.
    EXPECT_TRUE(tab->savedFiltersStrip()->presetChips()[0]->property("active").toBool());

    // On another contact's statement the preset is offered, and applies there alone.
    delete tab;
    // The first tab had to be deleted, since open() only overwrites the pointer and the page would
    // hold both.
    open(u"c2"_qs);
    ASSERT_TRUE(waitUntil([&] { return settled() && tab->savedFiltersStrip()->presetChips().size() == 1; }));
    EXPECT_FALSE(tab->savedFiltersStrip()->presetChips()[0]->property("active").toBool());
    QTest::mouseClick(tab->savedFiltersStrip()->presetChips()[0], Qt::LeftButton);
    EXPECT_EQ(filters().filter(u"c2"_qs), payments);
    EXPECT_FALSE(period());
    EXPECT_TRUE(tab->savedFiltersStrip()->presetChips()[0]->property("active").toBool());
    // The time of last use may be written after the click returns, so the database is polled. The
    // size check comes first to keep touched[0] in range, and it also rules out a second copy of
    // the preset.
    ASSERT_TRUE(waitUntil([&] {
        const auto touched = await(tab->savedFilters().repository().getAll(ContactStatementTab::screenKey,
                                                                           tab->savedFilters().userServerId()));
        return touched.size() == 1 && touched[0].lastUsedAt().has_value();
    }));
}

TEST_F(StatementTabTest, AFailedReadShowsTheErrorAndRetryReadsAgain)
{
    // The statement reads voucher lines from this table, so renaming it makes the query fail while
    // the data survives for the retry. It must happen before open(), which starts the read.
    await(scope.database().rawExecute(u"ALTER TABLE voucher_items RENAME TO voucher_items_away"_qs));
    open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(tab->view(), ContactStatementTab::View::error);
    EXPECT_TRUE(tab->errorText()->text().startsWith(u"Error: "_qs));
    // The prefix takes 7 characters, so a length above 8 means that some message follows it.
    EXPECT_GT(tab->errorText()->text().size(), 8);
    await(scope.database().rawExecute(u"ALTER TABLE voucher_items_away RENAME TO voucher_items"_qs));
    QTest::mouseClick(tab->retryButton(), Qt::LeftButton);
    // Waits for the rows view itself, because settled() is already true while the error shows.
    ASSERT_TRUE(waitUntil([&] { return tab->view() == ContactStatementTab::View::rows; }));
    EXPECT_EQ(shownNumbers().size(), 3);
}

TEST_F(StatementTabTest, ATappedRowOpensItsVoucherAndTheFilterOutlivesTheTab)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    ContactStatementList *list = tab->list();
    // Item views take clicks on their viewport, and visualRect() answers in the viewport's
    // coordinates. Row 0 is the oldest voucher, the journal.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/vouchers/journal"_qs; }));
    EXPECT_TRUE(router->canPop());

    router->go(u"/accounts"_qs);
    QCoreApplication::processEvents();
    // Set before the new tab is made, so the tab has to pick the filter up from the service when
    // it is built.
    filters().setFilter(u"c1"_qs, Filter().copyWith({.sort = AmountSort::asc}));
    open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(tab->filterButton()->activeCount(), 1);
    // Ascending by amount, 15, 120, 300, which puts the receipt ahead of the sale that precedes it
    // by date.
    EXPECT_EQ(shownNumbers(), (QStringList{u"JOURNAL"_qs, u"RECEIPT"_qs, u"SALE"_qs}));
}

TEST(StatementTabRtl, ArabicWords)
{
    // The direction belongs to the whole application and selects the Arabic texts. The inner block
    // destroys the tab and its scope before the direction is set back.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    {
        TestScope scope;
        scope.setOnline(false);
        // No vouchers are written for this contact, so loading ends in the empty view, whose title
        // is checked below.
        contact(scope, u"c1"_qs);
        scope.appScope().service<ContactStatementFilters>().setFilter(
            u"c1"_qs, Filter().copyWith({.txnKind = VoucherTxnKind::journal, .paymentStatus = PaymentStatus::unpaid}));
        ContactStatementTab tab(scope.appScope(), u"c1"_qs);
        ASSERT_TRUE(waitUntil([&] { return tab.view() != ContactStatementTab::View::loading; }));
        EXPECT_EQ(tab.filterButton()->label(), u"تصفية"_qs);
        EXPECT_EQ(tab.emptyState()->title(), u"لا توجد حركات"_qs);
        QStringList texts;
        for (QWidget *chip : tab.activeChips()->chips())
            texts << ContactStatementActiveChips::chipText(chip);
        EXPECT_EQ(texts, (QStringList{u"قيود"_qs, u"غير مدفوعة"_qs, u"مسح الكل"_qs}));
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// A list that stands below other widgets paints its first card at its own top, not shifted up
// by its distance from the window's top (where it would be cut off or not painted at all).
TEST(StatementListPainting, theFirstCardFillsTheTopOfTheListWhereverTheListStands)
{
    TestScope scope;
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    // A colour unlike the cards', so a spot that no card covers cannot pass for one when the
    // pixels are sampled.
    palette.setColor(QPalette::Window, Qt::magenta);
    window.setPalette(palette);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Keeps the list at least 300 pixels below the window's top, so a mix-up of list and window
    // coordinates moves the cards by a distance that the samples notice.
    column->addSpacing(300);
    auto *list = new ContactStatementList(scope.appScope(), &window);
    column->addWidget(list, 1);
    StatementEntry sale;
    sale.voucherNumber = u"POS-1"_qs;
    sale.voucherType = u"POS_RV"_qs;
    sale.description = u"Credit sale"_qs;
    sale.debit = 100;
    sale.balance = 100;
    // The entries go straight into the list, so no tab or query takes part. Two of them make the
    // cards carry on below the first.
    list->setEntries({sale, sale});
    window.resize(400, 700);
    window.show();
    QCoreApplication::processEvents();

    const QImage shot = window.grab().toImage();
    // The picture is taken of the whole window, so the viewport's origin is translated into window
    // coordinates before sampling.
    const QPoint listTop = list->viewport()->mapTo(&window, QPoint());
    ASSERT_GE(listTop.y(), 300);
    const QColor card = AppTheme::of(list).mode.card;
    EXPECT_EQ(shot.pixelColor(listTop + QPoint(4, 4)).rgb(), card.rgb());
    // The same small inset, 80 pixels further down: the cards must continue there too, not just
    // begin in the right place.
    EXPECT_EQ(shot.pixelColor(listTop + QPoint(4, 80 + 4)).rgb(), card.rgb());
}

} // namespace
