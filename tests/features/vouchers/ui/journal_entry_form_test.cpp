/*
 * Drives the journal entry screen through a real router, window and local database, with mouse
 * clicks, key events and direct state updates. A test stores its accounts or cost centres, calls
 * open(), acts on the form, then compares the widgets with the lines held in the form's state.
 * Database answers, toasts and route changes arrive later, so they are awaited with waitUntil(),
 * and settle() flushes what is still queued. HeldLookups replaces the default-account look-up
 * where the order of answers matters. The save tests share the same fixture and go on to check the
 * stored vouchers and the route.
 */
#include "features/vouchers/ui/screens/journal_entry_form_screen.h"

#include "accounts_table.h"
#include "app/app_routes.h"
#include "catalogue_writes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/theme/app_motion.h"
#include "core/utils/formatters.h"
#include "db_probe.h"
#include "features/vouchers/providers/journal_entry_state.h"
#include "features/vouchers/ui/widgets/account_search_field.h"
#include "features/vouchers/ui/widgets/account_search_sheet.h"
#include "features/vouchers/ui/widgets/cost_center_dropdown.h"
#include "features/vouchers/ui/widgets/journal_line_card.h"
#include "features/vouchers/ui/widgets/journal_type_chip.h"
#include "profiles.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPromise>
#include <QTest>
#include <QVBoxLayout>

#include <map>

namespace {

// A signed-in shop with nothing answering, at the journal form.
class JournalEntryFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        signInOffline(scope);
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
    }

    // An active account holding the role; `age` orders the creation times, the lowest first.
    QString account(const QString &id, const std::optional<QString> &role, int age = 0, bool active = true,
                    const std::optional<QString> &nameAr = {})
    {
        // Code and name are derived from the id, so "till" gives "C-till" and "Account till",
        // which the tests compare against.
        AccountsCompanion row =
            AccountsCompanion::insert(id, u"C-"_qs + id, u"Account "_qs + id, u"asset"_qs, u"debit"_qs);
        row.defaultFor = role;
        row.active = active;
        row.nameAr = nameAr;
        // The age is added in seconds to a fixed moment, so creation order does not depend on how
        // fast the rows are inserted.
        row.createdAt = DateTime::fromUnixSeconds(1'700'000'000 + age);
        await(scope.database().insert(row));
        return id;
    }
    void costCentre(const QString &id, const QString &code, const QString &name, bool active = true)
    {
        execute(scope.database(),
                u"INSERT INTO cost_centers (id, name, code, type, is_active, sort_order, synced) "
                u"VALUES (?, ?, ?, 'cost_center', ?, 0, 1)"_qs,
                {id, name, code, active});
    }

    // An ASSERT in here ends this helper and not the test that called it, so a form that never
    // shows is reported here first.
    void open()
    {
        router = AppRoutes::makeRouter(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.resize(900, 1400);
        window.show();
        router->go(u"/vouchers/new"_qs);
        ASSERT_TRUE(waitUntil([&] { return form() && form()->isVisible(); }));
        settle();
    }
    void settle()
    {
        // processEvents() alone does not carry out a deleteLater() made outside a running event
        // loop, so deferred deletions are sent explicitly. Several rounds are run because handling
        // one event can post the next.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Searched afresh on each call, so it gives null once the screen is destroyed. Tests that
    // leave the route rely on that.
    JournalEntryFormScreen *form() const { return window.findChild<JournalEntryFormScreen *>(); }
    // A reference to the live state, not a snapshot: copy it to compare before and after.
    const std::vector<JournalEntryLine> &lines() const { return form()->state().lines(); }
    JournalLineCard *card(int i) const { return form()->cards().at(size_t(i)); }
    void press(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }
    void choose(const QString &type) { press(form()->typeChip(type)); }

    // Typed as a keyboard would: the text comes as one key event carrying it.
    void type(VTextField *field, const QString &text)
    {
        // A field of several lines edits in a text box, not a line edit.
        QWidget *input = field->input();
        QTest::mouseClick(input, Qt::LeftButton);
        // A null lineEdit() marks the field of several lines, where Ctrl+A does the selecting
        // instead.
        if (field->lineEdit())
            field->lineEdit()->selectAll();
        else
            QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        // Removes the selected old text. For an empty `text` this is the whole edit.
        QTest::keyClick(input, Qt::Key_Backspace);
        if (text.isEmpty())
            return;
        // The text lands in one change, so "1.2.3" is read once as a whole and never passes
        // through the valid "1.2" on the way.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(input, &press);
    }
    // Lets the amount fields' typing marks lapse.
    void pause() { QTest::qWait(JournalLineCard::editingHoldMs + 20); }

    // Picks the account listed at `row` through the field, as a tap and a tap in the sheet do.
    void pick(int line, int row)
    {
        AccountSearchField *field = card(line)->accountField();
        field->activate();
        // The sheet and its rows load later than the tap. Row 0 needs a count of at least 1, hence
        // the strict comparison.
        ASSERT_TRUE(waitUntil([&] { return field->openSheet() && field->openSheet()->rowCount() > row; }));
        field->openSheet()->pickRow(row);
        settle();
    }
    VConfirmDialog *dialog() const { return window.findChild<VConfirmDialog *>(); }
    bool toastSays(const QString &message)
    {
        // Waits for a visible toast with exactly this message; other toasts do not matter.
        return waitUntil([&] {
            for (VToast *toast : window.findChildren<VToast *>())
                if (toast->isVisible() && toast->message() == message)
                    return true;
            return false;
        });
    }
    // Looks once without waiting, so settle() first when a late toast is to be ruled out.
    bool anyToast() const
    {
        for (VToast *toast : window.findChildren<VToast *>())
            if (toast->isVisible())
                return true;
        return false;
    }
    // Fills line `i` without the picker: the account as a pick would give it, then the amounts.
    void fill(int i, const std::optional<QString> &accountId, double debit, double credit,
              std::optional<QString> description = {})
    {
        // Starts from a default line, not from the current one, so whatever the caller does not
        // pass, such as the cost centre, is sent as unset.
        JournalEntryLine line;
        if (accountId) {
            line.accountId = accountId;
            line.accountName = u"Account "_qs + *accountId;
        }
        line.debit = debit;
        line.credit = credit;
        line.description = std::move(description);
        form()->state().updateLine(i, line);
    }

    // Members are destroyed in reverse order: the router first, then the window with its child
    // widgets, and the scope that the router was built from after both. Keep the scope above them.
    AppMotion::Override motionOff;
    TestScope scope;
    QWidget window;
    std::unique_ptr<Router> router;
};

TEST_F(JournalEntryFormTest, ANewFormIsABlankJournalThatCannotBeSaved)
{
    open();
    EXPECT_EQ(form()->state().type(), u"JV"_qs);
    EXPECT_TRUE(form()->typeChip(u"JV"_qs)->isSelected());
    EXPECT_FALSE(form()->typeChip(u"RV"_qs)->isSelected());
    EXPECT_FALSE(form()->banner()->isVisible());
    ASSERT_EQ(form()->cards().size(), 2u);
    for (JournalLineCard *c : form()->cards()) {
        // Two lines are the minimum, so neither can be removed yet.
        EXPECT_FALSE(c->removeButton()->isVisible());
        EXPECT_FALSE(c->accountField()->isLocked());
        EXPECT_TRUE(c->debitField()->text().isEmpty());
    }
    EXPECT_FALSE(form()->saveButton()->isEnabled());
    // With no amounts entered the difference reads as a formatted zero. The word "Balanced"
    // appears once real amounts match, as in the save test with 1200 on both sides.
    EXPECT_EQ(form()->differenceText()->text(), Formatters::amount(0));
    EXPECT_EQ(form()->dateField()->text(), Formatters::date(form()->state().date()));
}

TEST_F(JournalEntryFormTest, EachTypeFillsItsTwoLinesWithTheEarliestActiveHolderOfEachRole)
{
    // Two accounts hold main cash: the earlier one is taken, not neither of them.
    account(u"till"_qs, u"main_cash"_qs, 1);
    account(u"second-till"_qs, u"main_cash"_qs, 2);
    // The lowest age of the three, so it would be chosen if inactive accounts were not skipped.
    account(u"old-till"_qs, u"main_cash"_qs, 0, /*active*/ false);
    account(u"customers"_qs, u"accounts_receivable"_qs);
    account(u"suppliers"_qs, u"accounts_payable"_qs);
    // No active account holds "bank".
    account(u"closed-bank"_qs, u"bank"_qs, 0, false);
    open();
    struct Case
    {
        const char *type;
        QString first;
        QString second;
    };
    // An empty string stands for a line without an account. The first line goes from blank to
    // till, suppliers, till and blank again, so it differs from the case before each time and the
    // wait below cannot pass on the previous fill. Keep that when adding or reordering cases.
    const Case cases[] = {
        {"RV", u"till"_qs, u"customers"_qs},
        {"PV", u"suppliers"_qs, u"till"_qs},
        {"CV", u"till"_qs, {}},
        {"JV", {}, {}},
    };
    for (const Case &c : cases) {
        const QString code = QString::fromLatin1(c.type);
        // Leaves an account, an amount and a description on the second line, to show that choosing
        // a type wipes them.
        fill(1, u"stale"_qs, 5, 0, u"typed before"_qs);
        choose(code);
        ASSERT_TRUE(waitUntil([&] { return lines()[0].accountId.value_or(QString()) == c.first; })) << c.type;
        // The wait covers the first line alone; the second line's look-up comes after it and
        // finishes in here.
        settle();
        EXPECT_EQ(lines()[1].accountId.value_or(QString()), c.second) << c.type;
        EXPECT_EQ(lines().size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(lines()[size_t(i)].debit, 0) << c.type;
            EXPECT_FALSE(lines()[size_t(i)].description) << c.type;
            // A line without an account is never locked.
            EXPECT_EQ(card(i)->accountField()->isLocked(), lines()[size_t(i)].hasAccount()) << c.type << i;
        }
        // The banner shows for a contra voucher too, although just one of its lines found an
        // account.
        EXPECT_EQ(form()->banner()->isVisible(), code != u"JV") << c.type;
        EXPECT_TRUE(form()->typeChip(code)->isSelected()) << c.type;
    }
    choose(u"RV"_qs);
    // The second line is filled last, so once it has an account the first is ready to be read as
    // well.
    ASSERT_TRUE(waitUntil([&] { return lines()[1].hasAccount(); }));
    EXPECT_EQ(lines()[0].accountCode, std::optional<QString>(u"C-till"_qs));
    EXPECT_EQ(lines()[0].accountName, std::optional<QString>(u"Account till"_qs));
    EXPECT_EQ(card(0)->accountField()->selectedAccountName(), u"Account till"_qs);
}

TEST_F(JournalEntryFormTest, TheArabicFormFillsArabicNames)
{
    // The layout direction belongs to the whole application. The destructor puts it back even when
    // an ASSERT leaves the test early, so later tests are not mirrored. It is set before open(),
    // so the form is built right to left.
    struct RightToLeft
    {
        RightToLeft() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
        ~RightToLeft() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } arabic;
    account(u"till"_qs, u"main_cash"_qs, 0, true, u"الصندوق"_qs);
    account(u"customers"_qs, u"accounts_receivable"_qs);
    open();
    choose(u"RV"_qs);
    ASSERT_TRUE(waitUntil([&] { return lines()[1].hasAccount(); }));
    EXPECT_EQ(lines()[0].accountName, std::optional<QString>(u"الصندوق"_qs));
    // Without an Arabic name the other one shows.
    EXPECT_EQ(lines()[1].accountName, std::optional<QString>(u"Account customers"_qs));
    // Debit sits at the start edge, right of credit in the Arabic layout, on the lines as in the
    // totals under them.
    const int debit = card(0)->debitField()->mapTo(&window, QPoint(0, 0)).x();
    // Window coordinates grow to the right in both directions, so the start edge of a mirrored
    // layout has the larger x.
    const int credit = card(0)->creditField()->mapTo(&window, QPoint(0, 0)).x();
    EXPECT_GT(debit, credit);
    // Found by object name, so a renamed widget fails at the ASSERT below and not on a null
    // pointer.
    auto *totalDebit = window.findChild<QWidget *>(u"journalTotalDebit"_qs);
    auto *totalCredit = window.findChild<QWidget *>(u"journalTotalCredit"_qs);
    ASSERT_TRUE(totalDebit && totalCredit);
    EXPECT_GT(totalDebit->mapTo(&window, QPoint(0, 0)).x(), totalCredit->mapTo(&window, QPoint(0, 0)).x());
}

// The look-ups answer when told to, so a type changed meanwhile can be tried.
struct HeldLookups
{
    // One unanswered question. The promise is shared with the waiting coroutine, so it can still
    // be answered after the screen that asked has gone.
    struct Pending
    {
        QString role;
        std::shared_ptr<QPromise<std::optional<Account>>> answer;
    };
    std::vector<Pending> pending;
    std::map<QString, Account> accounts;

    JournalEntryFormScreen::DefaultAccountLookup lookup()
    {
        // The lambda keeps a pointer to this object, which therefore has to outlive every look-up
        // the form starts. The role is taken by value, so it stays valid inside the coroutine.
        return [this](QString role) -> QCoro::Task<std::optional<Account>> {
            auto promise = std::make_shared<QPromise<std::optional<Account>>>();
            // Started but not finished, so the co_await below suspends until one of the answer
            // methods adds a result and finishes it.
            promise->start();
            pending.push_back({role, promise});
            const QFuture<std::optional<Account>> answered = promise->future();
            co_return co_await answered;
        };
    }
    void answerOldest()
    {
        ASSERT_FALSE(pending.empty());
        // Taken out of the list before it is answered: the form resumes during the answer and may
        // push its next look-up into the same vector.
        Pending first = pending.front();
        pending.erase(pending.begin());
        // A role missing from the map is answered with no account, as if nobody held it.
        const auto found = accounts.find(first.role);
        first.answer->addResult(found == accounts.end() ? std::nullopt : std::optional<Account>(found->second));
        first.answer->finish();
        QCoreApplication::processEvents();
    }
    void answerNewest()
    {
        // Same steps as answerOldest(), taken from the other end, so a later question can overtake
        // an earlier one.
        ASSERT_FALSE(pending.empty());
        Pending last = pending.back();
        pending.pop_back();
        const auto found = accounts.find(last.role);
        last.answer->addResult(found == accounts.end() ? std::nullopt : std::optional<Account>(found->second));
        last.answer->finish();
        QCoreApplication::processEvents();
    }
};

Account heldAccount(const QString &id)
{
    Account a;
    a.id = id;
    a.code = id;
    a.name = id;
    return a;
}

TEST_F(JournalEntryFormTest, TheLookupsOfAnEarlierTypeFillNothingOnceAnotherTypeIsChosen)
{
    open();
    HeldLookups held;
    held.accounts = {{u"main_cash"_qs, heldAccount(u"cash"_qs)},
                     {u"accounts_receivable"_qs, heldAccount(u"customers"_qs)},
                     {u"bank"_qs, heldAccount(u"bank"_qs)}};
    form()->setDefaultAccountLookup(held.lookup());

    choose(u"RV"_qs);
    // One look-up, not two: the role of the second line is asked for once the first has been
    // answered. It is there without a wait because the task runs at once up to its first
    // suspension.
    ASSERT_EQ(held.pending.size(), 1u);
    choose(u"CV"_qs);
    ASSERT_EQ(held.pending.size(), 2u);
    // The contra voucher's look-ups finish first ...
    held.answerNewest();
    // The answer took one away and the contra voucher asked for its bank account, so the list
    // holds the receipt's main_cash and the new bank question.
    ASSERT_TRUE(waitUntil([&] { return held.pending.size() == 2; }));
    held.answerNewest();
    settle();
    EXPECT_EQ(lines()[0].accountId, std::optional<QString>(u"cash"_qs));
    EXPECT_EQ(lines()[1].accountId, std::optional<QString>(u"bank"_qs));
    // ... then the receipt's late answer arrives and changes nothing, nor asks for more.
    held.answerOldest();
    settle();
    EXPECT_TRUE(held.pending.empty());
    EXPECT_EQ(lines()[1].accountId, std::optional<QString>(u"bank"_qs));

    // A journal voucher chosen while a receipt's look-up runs stays blank.
    choose(u"RV"_qs);
    // A journal voucher has no default accounts and asks nothing, so the single answer below
    // empties the list.
    choose(u"JV"_qs);
    held.answerOldest();
    settle();
    EXPECT_TRUE(held.pending.empty());
    EXPECT_FALSE(lines()[0].hasAccount());
    EXPECT_FALSE(lines()[1].hasAccount());
}

TEST_F(JournalEntryFormTest, AScreenClosedWhileItsLookupRunsFillsNothing)
{
    open();
    HeldLookups held;
    held.accounts = {{u"main_cash"_qs, heldAccount(u"cash"_qs)}};
    form()->setDefaultAccountLookup(held.lookup());
    choose(u"RV"_qs);
    router->go(u"/vouchers"_qs);
    // The answer must come after the screen is really destroyed, not just after the route has
    // changed.
    ASSERT_TRUE(waitUntil([&] { return form() == nullptr; }));
    held.answerOldest();
    settle();
    // An empty list shows that the abandoned fill did not go on to ask for accounts_receivable,
    // even though main_cash was found.
    EXPECT_TRUE(held.pending.empty());
}

TEST_F(JournalEntryFormTest, ALockedDefaultAsksForTheExpertUntilConfirmedAndATypeChangeLocksAgain)
{
    account(u"till"_qs, u"main_cash"_qs);
    account(u"customers"_qs, u"accounts_receivable"_qs);
    open();
    choose(u"RV"_qs);
    ASSERT_TRUE(waitUntil([&] { return lines()[1].hasAccount(); }));
    settle();

    AccountSearchField *field = card(1)->accountField();
    ASSERT_TRUE(field->isLocked());
    field->activate();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    // The warning comes in place of the picker, not on top of it.
    EXPECT_EQ(field->openSheet(), nullptr);
    EXPECT_EQ(dialog()->title(), u"Warning - Advanced Account Change"_qs);
    EXPECT_EQ(dialog()->message(),
              u"Changing default accounts may cause accounting issues. This is for qualified accountants only."_qs);
    EXPECT_EQ(dialog()->confirmButton()->label(), u"I'm an expert, proceed"_qs);
    press(dialog()->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    settle();
    // Cancelling leaves everything as it was, so the next tap has to ask again.
    EXPECT_FALSE(form()->isExpert());
    EXPECT_TRUE(form()->banner()->isVisible());
    EXPECT_TRUE(card(1)->accountField()->isLocked());

    card(1)->accountField()->activate();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    press(dialog()->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    settle();
    EXPECT_TRUE(form()->isExpert());
    EXPECT_FALSE(form()->banner()->isVisible());
    // One confirmation unlocks both lines, including the one that was not tapped.
    EXPECT_FALSE(card(0)->accountField()->isLocked());
    EXPECT_FALSE(card(1)->accountField()->isLocked());
    // The next tap opens the picker, and a pick keeps the line's amount.
    type(card(1)->creditField(), u"40"_qs);
    pause();
    // Which account row 0 holds is left open; what counts is that the line has one and still
    // carries its 40.
    pick(1, 0);
    EXPECT_TRUE(lines()[1].hasAccount());
    EXPECT_EQ(lines()[1].credit, 40);
    EXPECT_EQ(form()->cards().size(), 2u);

    // Choosing the same type again starts over, locked.
    choose(u"RV"_qs);
    ASSERT_TRUE(waitUntil([&] { return lines()[1].accountId == std::optional<QString>(u"customers"_qs); }));
    settle();
    EXPECT_FALSE(form()->isExpert());
    EXPECT_TRUE(form()->banner()->isVisible());
    EXPECT_TRUE(card(1)->accountField()->isLocked());
    // Starting over drops the typed 40 from the state and from the field alike.
    EXPECT_EQ(lines()[1].credit, 0);
    EXPECT_TRUE(card(1)->creditField()->text().isEmpty());
}

TEST_F(JournalEntryFormTest, AmountTextsAreReadWithoutCommasAndAnythingElseCountsAsNoAmount)
{
    open();
    // A comma is dropped, outer spaces are ignored and a third decimal is kept unrounded. Zero, a
    // negative number, "inf" and "nan" all store 0, although number parsers commonly accept them.
    const struct
    {
        const char *text;
        double stored;
    } cases[] = {
        {"1,250.50", 1250.5}, {"12.345", 12.345}, {" 7 ", 7}, {"1.2.3", 0}, {".", 0}, {"0", 0}, {"-5", 0},
        {"abc", 0},           {"inf", 0},         {"nan", 0}, {"", 0},
    };
    for (const auto &c : cases) {
        type(card(0)->debitField(), QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(lines()[0].debit, c.stored) << c.text;
        EXPECT_EQ(lines()[0].credit, 0) << c.text;
        // What was typed stays as typed.
        EXPECT_EQ(card(0)->debitField()->text(), QString::fromUtf8(c.text)) << c.text;
        pause();
    }
}

TEST_F(JournalEntryFormTest, ADebitAndACreditExcludeEachOtherOnALine)
{
    open();
    type(card(0)->debitField(), u"1,250.50"_qs);
    // Lets the hold on the debit field lapse before the credit is typed, since that field is
    // expected to be emptied next.
    pause();
    EXPECT_DOUBLE_EQ(lines()[0].debit, 1250.5);
    type(card(0)->creditField(), u"3"_qs);
    // The credit of 3 takes over: the 1250.5 leaves the state and its text leaves the field.
    EXPECT_EQ(lines()[0].debit, 0);
    EXPECT_EQ(lines()[0].credit, 3);
    EXPECT_TRUE(card(0)->debitField()->text().isEmpty());
    pause();
    // A credit that is no amount leaves the debit alone, and the other way round.
    type(card(0)->debitField(), u"8"_qs);
    pause();
    // Read as no amount, so it does not count as a credit and the 8 stays on the debit side and in
    // the total.
    type(card(0)->creditField(), u"-5"_qs);
    EXPECT_EQ(lines()[0].debit, 8);
    EXPECT_EQ(lines()[0].credit, 0);
    EXPECT_EQ(card(0)->debitField()->text(), u"8"_qs);
    EXPECT_EQ(form()->totalDebitText()->text(), Formatters::amount(8));
}

TEST_F(JournalEntryFormTest, AmountsAreWrittenInTheirShortestFormWithAPoint)
{
    const struct
    {
        double amount;
        const char *text;
    } cases[] = {{100, "100.0"}, {12.5, "12.5"}, {0, ""}, {0.1, "0.1"}, {1250.75, "1250.75"}};
    // A whole number keeps one decimal, as in "100.0", while zero gives an empty text so that an
    // unused field stays blank.
    for (const auto &c : cases)
        EXPECT_EQ(JournalLineCard::amountText(c.amount), QString::fromLatin1(c.text)) << c.amount;
}

TEST_F(JournalEntryFormTest, RemovingALineMovesTheLinesBelowUpWithTheirTexts)
{
    open();
    press(form()->addLineButton());
    press(form()->addLineBottomButton());
    ASSERT_EQ(form()->cards().size(), 4u);
    fill(0, u"a"_qs, 100, 0, u"first"_qs);
    fill(1, u"b"_qs, 0, 40, u"second"_qs);
    fill(2, u"c"_qs, 0, 60, u"third"_qs);
    ASSERT_TRUE(card(2)->removeButton()->isVisible());
    press(card(3)->removeButton());
    settle();
    press(card(1)->removeButton());
    settle();
    ASSERT_EQ(form()->cards().size(), 2u);
    // Line "c" has moved from index 2 to 1, and its card has to show all of its texts and not
    // those of the removed "b".
    EXPECT_EQ(lines()[1].accountId, std::optional<QString>(u"c"_qs));
    EXPECT_EQ(card(1)->descriptionField()->text(), u"third"_qs);
    EXPECT_EQ(card(1)->creditField()->text(), u"60.0"_qs);
    EXPECT_EQ(card(1)->accountField()->selectedAccountName(), u"Account c"_qs);
    EXPECT_FALSE(card(0)->removeButton()->isVisible());
    EXPECT_FALSE(card(1)->removeButton()->isVisible());
    // The 40 of the removed line is gone from the total, leaving the 60.
    EXPECT_EQ(form()->totalCreditText()->text(), Formatters::amount(60));

    // Clearing a description leaves the line without one.
    type(card(1)->descriptionField(), QString());
    EXPECT_FALSE(lines()[1].description);
    type(card(1)->descriptionField(), u"rent"_qs);
    EXPECT_EQ(lines()[1].description, std::optional<QString>(u"rent"_qs));
}

TEST_F(JournalEntryFormTest, TheCostCentreIsChosenAmongTheActiveOnesAndAnInactiveOneIsKept)
{
    // Stored out of order with equal sort_order, so the expected A1 before B2 comes from the code.
    // The inactive A0 would otherwise be listed first.
    costCentre(u"shop"_qs, u"B2"_qs, u"Shop"_qs);
    costCentre(u"office"_qs, u"A1"_qs, u"Office"_qs);
    costCentre(u"closed"_qs, u"A0"_qs, u"Closed"_qs, false);
    open();
    QComboBox *box = card(0)->costCenterDropdown()->box();
    // Three entries: the "---" for none and the two active centres.
    ASSERT_TRUE(waitUntil([&] { return card(0)->costCenterDropdown()->isVisible() && box->count() == 3; }));
    QStringList choices;
    for (int i = 0; i < box->count(); ++i)
        choices << box->itemText(i);
    EXPECT_EQ(choices, (QStringList{u"---"_qs, u"A1 - Office"_qs, u"B2 - Shop"_qs}));

    box->setCurrentIndex(2);
    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the test
    // emits it itself.
    emit box->activated(2);
    EXPECT_EQ(lines()[0].costCenterId, std::optional<QString>(u"shop"_qs));
    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_FALSE(lines()[0].costCenterId);

    // Works on a copy of the whole line so that the cost centre is the one thing changed.
    JournalEntryLine kept = lines()[1];
    kept.costCenterId = u"closed"_qs;
    form()->state().updateLine(1, kept);
    // The inactive centre is not among the choices, so the box falls back to "---". That is
    // display alone and must not be written back over the stored id.
    EXPECT_EQ(card(1)->costCenterDropdown()->box()->currentText(), u"---"_qs);
    EXPECT_EQ(lines()[1].costCenterId, std::optional<QString>(u"closed"_qs));

    // Once none is active the choice goes away.
    execute(scope.database(), u"UPDATE cost_centers SET is_active = 0"_qs);
    // The update above is plain SQL, so the change to the table is announced by hand for the
    // dropdown to follow it.
    scope.database().markTablesChanged({u"cost_centers"_qs});
    ASSERT_TRUE(waitUntil([&] { return !card(0)->costCenterDropdown()->isVisible(); }));
    // Hiding the dropdown does not clear the line either.
    EXPECT_EQ(lines()[1].costCenterId, std::optional<QString>(u"closed"_qs));
}

TEST_F(JournalEntryFormTest, APickedDateIsTheDaysMidnightWithinTheOfferedRange)
{
    open();
    QTest::mouseClick(form()->dateField()->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VDatePicker *>() != nullptr; }));
    VDatePicker *picker = window.findChild<VDatePicker *>();
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate::currentDate().addDays(365));
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate::currentDate());
    picker->calendar()->setSelectedDate(QDate(2024, 2, 29));
    press(picker->okButton());
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VDatePicker *>() == nullptr; }));
    settle();
    // Midnight in local time, since a QDateTime built from a date and a time alone is local.
    const DateTime expected = DateTime::fromMSecs(QDateTime(QDate(2024, 2, 29), QTime(0, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(form()->state().date(), expected);
    EXPECT_EQ(form()->dateField()->text(), Formatters::date(expected));
}

class JournalEntrySaveTest : public JournalEntryFormTest
{
protected:
    void SetUp() override
    {
        // Runs first because it signs the scope in and sets the profile. The accounts added after
        // it hold no role, so choosing a type fills no line with them.
        JournalEntryFormTest::SetUp();
        for (const char *id : {"cash", "rent", "sales"})
            account(QString::fromLatin1(id), std::nullopt);
    }
    qint64 vouchers() { return count(scope.database(), u"vouchers"_qs); }
};

TEST_F(JournalEntrySaveTest, RefusedEntriesAreToldAndTheFormKeepsWhatWasEntered)
{
    open();
    struct Case
    {
        const char *name;
        std::vector<std::tuple<std::optional<QString>, double, double>> lines;
        QString message;
    };
    // In the first case the totals agree at 100 to 60 + 40, so saving is enabled, but dropping the
    // line without an account leaves 100 to 60. In the second just the rent line is valid, as cash
    // has no amount. That single line is unbalanced as well, so its message also shows that the
    // number of lines is checked before the balance.
    const Case cases[] = {
        {"an amount without an account unbalances the kept lines",
         {{u"rent"_qs, 100, 0}, {u"cash"_qs, 0, 60}, {std::nullopt, 0, 40}},
         u"Voucher must be balanced (debit = credit)"_qs},
        {"one valid line",
         {{u"rent"_qs, 100, 0}, {std::nullopt, 0, 100}, {u"cash"_qs, 0, 0}},
         u"Voucher must have at least 2 valid line items"_qs},
    };
    // Each case fills three lines, and a new form has two.
    press(form()->addLineButton());
    for (const Case &c : cases) {
        for (size_t i = 0; i < c.lines.size(); ++i)
            fill(int(i), std::get<0>(c.lines[i]), std::get<1>(c.lines[i]), std::get<2>(c.lines[i]));
        ASSERT_TRUE(form()->saveButton()->isEnabled()) << c.name;
        // A copy, because lines() returns a reference that would always equal itself.
        const std::vector<JournalEntryLine> before = lines();
        press(form()->saveButton());
        EXPECT_TRUE(toastSays(c.message)) << c.name;
        EXPECT_FALSE(form()->isSaving());
        EXPECT_TRUE(form()->saveButton()->isEnabled());
        EXPECT_EQ(lines(), before) << c.name;
        EXPECT_EQ(vouchers(), 0) << c.name;
    }
    EXPECT_EQ(router->currentPath(), u"/vouchers/new"_qs);
}

TEST_F(JournalEntrySaveTest, AFailureOfTheRepositoryIsToldWithItsText)
{
    // Makes SQLite refuse each insert into vouchers with a known text, so the failure arises in
    // the database during a real save.
    execute(
        scope.database(),
        u"CREATE TRIGGER refuse_voucher BEFORE INSERT ON vouchers BEGIN SELECT RAISE(ABORT, 'disk is full'); END"_qs);
    open();
    fill(0, u"rent"_qs, 100, 0);
    fill(1, u"cash"_qs, 0, 100);
    press(form()->saveButton());
    ASSERT_TRUE(waitUntil([&] {
        for (VToast *toast : window.findChildren<VToast *>())
            if (toast->message().startsWith(u"Failed to save voucher: "_qs) &&
                toast->message().contains(u"disk is full"_qs))
                return true;
        return false;
    }));
    EXPECT_TRUE(form()->saveButton()->isEnabled());
    EXPECT_EQ(lines()[0].debit, 100);
}

TEST_F(JournalEntrySaveTest, ABalancedEntryIsSavedAsADraftAndItsDetailReplacesTheForm)
{
    open();
    // Chosen before fill(), because a change of type blanks the lines.
    choose(u"PV"_qs);
    type(form()->descriptionField(), u"March rent"_qs);
    fill(0, u"rent"_qs, 1200, 0, u"shop"_qs);
    fill(1, u"cash"_qs, 0, 1200);
    ASSERT_TRUE(form()->saveButton()->isEnabled());
    EXPECT_EQ(form()->differenceText()->text(), u"Balanced"_qs);
    press(form()->saveButton());
    // Read straight after the press, before any event runs, while the save is still under way. The
    // disabled button keeps a second press from saving twice.
    EXPECT_TRUE(form()->isSaving());
    EXPECT_FALSE(form()->saveButton()->isEnabled());
    ASSERT_TRUE(toastSays(u"Voucher saved successfully"_qs));
    const QStringList ids = texts(scope.database(), u"SELECT id FROM vouchers"_qs);
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(texts(scope.database(), u"SELECT type || '/' || status || '/' || description FROM vouchers"_qs),
              QStringList{u"PV/draft/March rent"_qs});
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/vouchers/"_qs + ids[0]; }));
    // Nothing lies beneath the detail, so going back cannot return to the form that was already
    // saved.
    EXPECT_FALSE(router->canPop());
}

TEST_F(JournalEntrySaveTest, AScreenClosedWhileItSavesSavesButTellsAndOpensNothing)
{
    open();
    fill(0, u"rent"_qs, 50, 0);
    fill(1, u"cash"_qs, 0, 50);
    press(form()->saveButton());
    // No events are processed between the press and this, so the screen is left before the save
    // can report back.
    router->go(u"/vouchers"_qs);
    ASSERT_TRUE(waitUntil([&] { return vouchers() == 1; }));
    // Gives a late toast or route change the chance to appear before both are ruled out.
    settle();
    EXPECT_FALSE(anyToast());
    EXPECT_EQ(router->currentPath(), u"/vouchers"_qs);
}

} // namespace
