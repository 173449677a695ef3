/*
 * Drives the quick receipt and quick payment screens with key presses and mouse clicks, then
 * checks what the window shows, where the router stands and which rows the local database holds.
 * The fixture holds one window and one router, and its helpers look the widgets up in that window
 * by type or object name. Order matters in a test: sign in first, since the account helper asks
 * whether a server exists, then fill the chart, then open the route, since the screen looks its
 * default accounts up when it opens. Database reads and saves finish later, so results are polled
 * for instead of being read straight after an action.
 */
#include "features/vouchers/ui/screens/quick_voucher_screen.h"

#include "accounts_table.h"
#include "app/app_routes.h"
#include "app/ledger/ledger_routes.h"
#include "catalogue_writes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_motion.h"
#include "db_probe.h"
#include "features/supplier_payments/ui/record_supplier_payment_sheet.h"
#include "features/vouchers/ui/widgets/account_search_field.h"
#include "features/vouchers/ui/widgets/account_search_sheet.h"
#include "features/vouchers/ui/widgets/amount_input_field.h"
#include "features/vouchers/ui/widgets/contact_picker_sheet.h"
#include "loopback_server.h"
#include "profiles.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// A shop's chart with the quick vouchers' roles, a few contacts, and the ledger routes in a
// signed-in window. Offline (nothing answering, engine paused) unless a test signs in to the
// loopback server first.
class QuickVoucherScreenTest : public ::testing::Test
{
protected:
    void SetUp() override { scope.appScope().currentUserProfile().setProfile(profileWith(1, {})); }

    void offline() { signInOffline(scope); }
    // Call this before chart() or account(): they test the server pointer, and an account made
    // earlier would get no server id. The reference stays valid until the fixture is torn down, as
    // the fixture owns the server.
    LoopbackServer &online()
    {
        server = std::make_unique<LoopbackServer>(scope);
        server->signInDemo(scope);
        scope.appScope().syncEngine().pause();
        return *server;
    }

    // An account; with a server it is known there too, so vouchers naming it post at once.
    QString account(const QString &code, const QString &name, const QString &nameAr, std::optional<QString> role,
                    const QString &nature = u"debit"_qs, double balance = 0)
    {
        // The id is built from the code, so 1110 becomes "acc-1110", and the tests can name
        // accounts by literal ids without keeping what this returns.
        const QString id = u"acc-"_qs + code;
        std::optional<QString> serverId;
        if (server) {
            // The number the server's store gives the account is kept as text in the local row;
            // offline, serverId stays empty.
            serverId =
                QString::number(server->server().pushStore().insert(u"account"_qs, {{"code", code.toStdString()},
                                                                                    {"name", name.toStdString()},
                                                                                    {"type", "asset"},
                                                                                    {"nature", nature.toStdString()}}));
        }
        // The type is "asset" for every account, payables and rent included. Only the nature
        // varies, so do not build a test on the account type without adding a parameter for it.
        AccountsCompanion row = AccountsCompanion::insert(id, code, name, u"asset"_qs, nature);
        row.serverId = serverId;
        row.nameAr = std::optional<QString>(nameAr);
        // With no role, as for Rent, the account is in the chart but cannot be found as a default.
        row.defaultFor = role;
        row.currentBalance = balance;
        row.synced = true;
        // Created in the order of their codes.
        row.createdAt = DateTime::fromUnixSeconds(1'700'000'000 + code.toLongLong());
        await(scope.database().insert(row));
        return id;
    }
    void chart()
    {
        // Petty Cash goes in after Bank although its code and creation time come before it, so the
        // order of insertion differs from the order by code.
        account(u"1110"_qs, u"Main Cash"_qs, u"الصندوق الرئيسي"_qs, u"main_cash"_qs);
        account(u"1120"_qs, u"Bank"_qs, u"البنك"_qs, u"bank"_qs);
        account(u"1115"_qs, u"Petty Cash"_qs, u"النثرية"_qs, u"petty_cash"_qs);
        account(u"1130"_qs, u"Receivables"_qs, u"ذمم العملاء"_qs, u"accounts_receivable"_qs);
        account(u"2110"_qs, u"Payables"_qs, u"ذمم الموردين"_qs, u"accounts_payable"_qs, u"credit"_qs);
        account(u"5200"_qs, u"Rent"_qs, u"إيجار"_qs, std::nullopt);
    }
    QString contact(const QString &name, const QString &phone, const QString &email, bool customer, bool supplier)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // An empty phone or e-mail is stored as NULL, not as empty text, so the row is like that
        // of a contact who gave none.
        execute(scope.database(),
                u"INSERT INTO contacts (id, name, phone, email, is_customer, is_supplier) VALUES (?, ?, ?, ?, ?, ?)"_qs,
                {id, name, phone.isEmpty() ? SqlValue() : SqlValue(phone),
                 email.isEmpty() ? SqlValue() : SqlValue(email), customer, supplier});
        return id;
    }

    // Over the voucher list, as the speed dial opens it; without waiting, before either default
    // look-up has answered.
    void open(const QString &location, const QVariant &extra = {}, bool wait = true)
    {
        // The router is made on the first open, after the test has signed in and filled the
        // database. Later opens in the same test reuse the router and window, so toasts or sheets
        // still up can be found again.
        if (!router) {
            router = AppRoutes::makeRouter(scope.appScope());
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(router->view());
            // The window has to be shown, because isVisible() is false for a child of a hidden
            // window however its own flag is set. The size gives the whole form room, as clicks
            // are aimed at widget centres.
            window.resize(900, 1000);
            window.show();
        }
        // Going to the list first drops the screen of an earlier open, and settling deletes it.
        // Otherwise screen() could find the old form, since findChild returns a single match.
        router->go(u"/vouchers"_qs);
        settle();
        router->push(location, extra);
        if (wait) {
            // A failed ASSERT here leaves this helper but not the test that called it, so the
            // caller's next use of screen() may meet a null pointer.
            ASSERT_TRUE(waitUntil([&] { return screen() && screen()->defaultsLoaded(); }));
        }
    }
    // Looked up afresh on each call: it is null once the screen is gone, and a pointer kept across
    // open() or a completed save would dangle.
    QuickVoucherScreen *screen() const { return window.findChild<QuickVoucherScreen *>(); }

    void typeAmount(const QString &text)
    {
        QLineEdit *editor = screen()->amountField()->editor();
        editor->selectAll();
        // The old text is selected and deleted first, so the new text replaces it, and an empty
        // string just clears the field. Real key events are sent instead of setText(), so the
        // editor treats the text as it would a user's typing.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
    }
    void press(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    VConfirmDialog *dialog() const { return window.findChild<VConfirmDialog *>(); }
    bool toastSays(const QString &message, VToastKind kind)
    {
        // Looks through all toasts on each poll, since more than one can be up. Message and kind
        // must match on the same toast.
        return waitUntil([&] {
            for (VToast *toast : window.findChildren<VToast *>())
                if (toast->message() == message && toast->kind() == kind)
                    return true;
            return false;
        });
    }
    std::vector<QString> chipLabels() const
    {
        // A selected chip gets " *" after its label, so one comparison checks the order, the
        // labels and the selection together.
        std::vector<QString> labels;
        for (VChip *chip : screen()->sourceChips())
            labels.push_back(chip->label() + (chip->isSelected() ? u" *"_qs : QString()));
        return labels;
    }
    ContactPickerSheet *openPicker()
    {
        press(screen()->contactField());
        // The result of the wait is dropped on purpose of the return below: callers get null if no
        // sheet opened, and possibly a sheet still loading if time ran out, so they assert on what
        // they get.
        waitUntil([&] {
            auto *sheet = window.findChild<ContactPickerSheet *>();
            return sheet && !sheet->isLoading();
        });
        return window.findChild<ContactPickerSheet *>();
    }
    void settle()
    {
        // processEvents() does not carry out deleteLater() by itself, so deferred deletes are sent
        // explicitly. Several rounds are run because handling one event can post another.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Members are destroyed in reverse order, so this order counts: the router goes first, then
    // the window with its screens, then the server, then the scope with the database they use. The
    // motion override outlasts them all.
    AppMotion::Override motionOff;
    TestScope scope;
    std::unique_ptr<LoopbackServer> server;
    QWidget window;
    std::unique_ptr<Router> router;
};

TEST_F(QuickVoucherScreenTest, SaveWaitsForAPositiveAmountAndBothAccounts)
{
    offline();
    chart();
    open(u"/vouchers/quick-receipt"_qs);
    // Both accounts are confirmed first, so in the table below the amount alone decides whether
    // the button is on.
    ASSERT_TRUE(screen()->source());
    ASSERT_TRUE(screen()->counterpart());
    // A lone point, zero in either spelling and letters all leave Save off; the smallest amount
    // tried, 0.01, turns it on. The comma in "1,250.50" is taken as a thousands separator and does
    // not spoil the number.
    const struct
    {
        QString typed;
        bool enabled;
    } cases[] = {{u""_qs, false},    {u"."_qs, false},   {u"0"_qs, false},      {u"0.00"_qs, false},
                 {u"0.01"_qs, true}, {u"abc"_qs, false}, {u"1,250.50"_qs, true}};
    for (const auto &c : cases) {
        typeAmount(c.typed);
        EXPECT_EQ(screen()->saveButton()->isEnabled(), c.enabled) << c.typed.toStdString();
    }
}

TEST_F(QuickVoucherScreenTest, WithoutTheRolesHeldNothingIsPreselectedAndSaveStaysOff)
{
    offline();
    // Bank is the only account, so a receipt finds neither main cash for its source nor
    // receivables for its counterpart.
    account(u"1120"_qs, u"Bank"_qs, u"البنك"_qs, u"bank"_qs);
    open(u"/vouchers/quick-receipt"_qs);
    EXPECT_FALSE(screen()->source()) << "no main cash: nothing chosen for the user";
    EXPECT_FALSE(screen()->counterpart());
    EXPECT_EQ(chipLabels(), (std::vector<QString>{u"Bank"_qs}));
    EXPECT_FALSE(screen()->sourceLine()->isVisible());
    typeAmount(u"10"_qs);
    EXPECT_FALSE(screen()->saveButton()->isEnabled());
    // Now the amount (10) and the source are both there, which leaves the missing counterpart as
    // the one thing holding Save back.
    press(screen()->sourceChip(QuickVoucherSource::bank));
    EXPECT_EQ(screen()->source()->id, u"acc-1120"_qs);
    EXPECT_FALSE(screen()->saveButton()->isEnabled()) << "still no counterpart";
}

TEST_F(QuickVoucherScreenTest, ChipsFollowTheKindInOrderAndTheSelectionMovesOnATap)
{
    offline();
    chart();
    open(u"/vouchers/quick-payment"_qs);
    // The chips run cash, bank, petty cash. Sorting by code would put Petty Cash (1115) before
    // Bank (1120), so this also shows that they are not sorted by code.
    EXPECT_EQ(chipLabels(), (std::vector<QString>{u"Main Cash *"_qs, u"Bank"_qs, u"Petty Cash"_qs}));
    EXPECT_EQ(screen()->sourceLine()->text(), u"1110 - Main Cash"_qs);

    // This taps the chip that is already selected; a plain toggle would leave the voucher without
    // a source.
    press(screen()->sourceChip(QuickVoucherSource::cash));
    EXPECT_EQ(chipLabels()[0], u"Main Cash *"_qs) << "a chip cannot be deselected";
    press(screen()->sourceChip(QuickVoucherSource::pettyCash));
    EXPECT_EQ(chipLabels(), (std::vector<QString>{u"Main Cash"_qs, u"Bank"_qs, u"Petty Cash *"_qs}));
    EXPECT_EQ(screen()->sourceLine()->text(), u"1115 - Petty Cash"_qs);

    // A new screen starts from its defaults again: the petty cash picked on the payment is not
    // carried over.
    open(u"/vouchers/quick-receipt"_qs);
    EXPECT_EQ(chipLabels(), (std::vector<QString>{u"Main Cash *"_qs, u"Bank"_qs})) << "a receipt has no petty cash";
}

TEST_F(QuickVoucherScreenTest, SectionsComeInTheKindsOrder)
{
    offline();
    chart();
    // True when the second section lies lower than the first. Positions are mapped to the window,
    // so they compare even if the sections have different parents, and a section that is not found
    // gives false instead of a crash.
    const auto below = [&](const char *upper, const char *lower) {
        QWidget *a = window.findChild<QWidget *>(u"quickVoucherSection:"_qs + QString::fromLatin1(upper));
        QWidget *b = window.findChild<QWidget *>(u"quickVoucherSection:"_qs + QString::fromLatin1(lower));
        return a && b && a->mapTo(&window, QPoint()).y() < b->mapTo(&window, QPoint()).y();
    };
    open(u"/vouchers/quick-receipt"_qs);
    // The two kinds mirror each other: a receipt asks for the contact before the cash account, a
    // payment asks for the cash account first.
    EXPECT_TRUE(below("Received From", "Deposit Into"));
    open(u"/vouchers/quick-payment"_qs);
    EXPECT_TRUE(below("Pay From", "Pay To / For"));
}

// Several accounts hold the role: the earliest created is the counterpart, not nothing.
TEST_F(QuickVoucherScreenTest, ARoleHeldTwiceGivesTheEarliestCreatedHolder)
{
    offline();
    chart();
    // The creation time is 1,700,000,000 plus the code, so 1131 is one second younger than 1130.
    // That single second decides which of the two holders is chosen.
    account(u"1131"_qs, u"Receivables 2"_qs, u"ذمم 2"_qs, u"accounts_receivable"_qs);
    open(u"/vouchers/quick-receipt"_qs);
    ASSERT_TRUE(screen()->counterpart());
    EXPECT_EQ(screen()->counterpart()->id, u"acc-1130"_qs);
    EXPECT_EQ(screen()->counterpartField()->selectedAccountName(), u"Receivables"_qs);
}

TEST_F(QuickVoucherScreenTest, TheCounterpartStaysLockedUntilAnExpertProceeds)
{
    offline();
    chart();
    open(u"/vouchers/quick-payment"_qs);
    AccountSearchField *field = screen()->counterpartField();
    EXPECT_TRUE(screen()->expertNotice()->isVisible());

    // On a locked field, activating raises the warning in place of the account list.
    field->activate();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->title(), u"Warning - Advanced Account Change"_qs);
    EXPECT_TRUE(window.findChild<QWidget *>(u"expertStatement"_qs));
    EXPECT_FALSE(field->openSheet()) << "the picker never opens behind the warning";
    // Cancelling must leave everything as it was: the field is still locked, and the next
    // activation asks again.
    press(dialog()->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    EXPECT_TRUE(field->isLocked());
    EXPECT_FALSE(screen()->isExpert());

    field->activate();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    press(dialog()->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    EXPECT_TRUE(screen()->isExpert());
    EXPECT_FALSE(screen()->expertNotice()->isVisible());
    EXPECT_FALSE(field->openSheet()) << "proceeding unlocks; it does not pick";

    // The third activation, after the user has proceeded, goes straight to the list. Settling
    // first gives a wrongly raised dialog time to appear before its absence is checked.
    field->activate();
    settle();
    EXPECT_FALSE(dialog()) << "asked once per screen";
    ASSERT_TRUE(field->openSheet());
    ASSERT_TRUE(waitUntil([&] { return field->openSheet()->rowCount() > 0; }));
    AccountSearchSheet *sheet = field->openSheet();
    // The row is found by its text, so the test does not depend on the list's order. The -1
    // survives if Rent is not listed, and the assertion below then stops before pickRow() is given
    // a bad row.
    int rent = -1;
    for (int row = 0; row < sheet->rowCount(); ++row)
        if (sheet->list()->model()->index(row, 0).data().toString() == u"Rent")
            rent = row;
    ASSERT_GE(rent, 0);
    sheet->pickRow(rent);
    ASSERT_TRUE(screen()->counterpart());
    // Rent holds no role, so this account can only have come from the expert's pick and not from a
    // default look-up.
    EXPECT_EQ(screen()->counterpart()->id, u"acc-5200"_qs);
    EXPECT_EQ(screen()->counterpart()->code, u"5200"_qs);
    EXPECT_EQ(field->selectedAccountName(), u"Rent"_qs);
}

TEST_F(QuickVoucherScreenTest, AContactFromTheRouteShowsAndClearingItSavesWithoutIt)
{
    offline();
    chart();
    const QString customer = contact(u"Salma Haddad"_qs, {}, {}, true, false);
    open(u"/vouchers/quick-receipt"_qs, QVariant::fromValue(QMap<QString, QString>{
                                            {u"contactId"_qs, customer}, {u"contactName"_qs, u"Salma Haddad"_qs}}));
    EXPECT_EQ(screen()->contactId(), customer);
    EXPECT_EQ(screen()->contactText()->text(), u"Salma Haddad"_qs);
    EXPECT_TRUE(screen()->contactClearButton()->isVisible());

    // Remembered so that clearing the contact can be shown to leave the counterpart account alone.
    const QString counterpart = screen()->counterpart()->id;
    press(screen()->contactClearButton());
    EXPECT_FALSE(screen()->contactId());
    EXPECT_EQ(screen()->contactText()->text(), u"Select Customer"_qs);
    EXPECT_FALSE(screen()->contactClearButton()->isVisible());
    EXPECT_FALSE(window.findChild<ContactPickerSheet *>()) << "the clear button is not a tap on the field";
    EXPECT_EQ(screen()->counterpart()->id, counterpart);

    typeAmount(u"20"_qs);
    press(screen()->saveButton());
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() != u"/vouchers/quick-receipt"; }));
    // COALESCE turns a NULL into "-", while an empty string would come back empty, so this proves
    // that no contact is stored as NULL.
    EXPECT_EQ(texts(scope.database(), u"SELECT COALESCE(contact_id, '-') FROM vouchers"_qs), QStringList{u"-"_qs});
}

TEST_F(QuickVoucherScreenTest, TheRoutesExtraNamesTheContactInAnyMapShape)
{
    offline();
    chart();
    // Three container types with the same two keys. The contact "c-1" is not in the table, so the
    // id and name seen on the screen come from the extra itself.
    const QVariant shapes[] = {
        QVariantMap{{u"contactId"_qs, u"c-1"_qs}, {u"contactName"_qs, u"Omar"_qs}},
        QVariantHash{{u"contactId"_qs, u"c-1"_qs}, {u"contactName"_qs, u"Omar"_qs}},
        QVariant::fromValue(QHash<QString, QString>{{u"contactId"_qs, u"c-1"_qs}, {u"contactName"_qs, u"Omar"_qs}}),
    };
    for (const QVariant &extra : shapes) {
        const RouteState state{u"/vouchers/quick-payment"_qs, u"/vouchers/quick-payment"_qs, {}, {}, {}, {}, extra};
        // The route's builder is called directly, with no router or window. The page has no parent
        // to delete it, so the unique_ptr owns it.
        std::unique_ptr<QWidget> page(LedgerRoutes::quickPayment(scope.appScope(), state));
        auto *built = qobject_cast<QuickVoucherScreen *>(page.get());
        ASSERT_TRUE(built);
        EXPECT_EQ(built->contactId(), u"c-1"_qs) << extra.typeName();
        EXPECT_EQ(built->contactName(), u"Omar"_qs) << extra.typeName();
    }
    const RouteState bare{
        u"/vouchers/quick-payment"_qs, u"/vouchers/quick-payment"_qs, {}, {}, {}, {}, QVariant(u"c-1"_qs)};
    std::unique_ptr<QWidget> page(LedgerRoutes::quickPayment(scope.appScope(), bare));
    EXPECT_FALSE(qobject_cast<QuickVoucherScreen *>(page.get())->contactId()) << "only a map names a contact";
}

TEST_F(QuickVoucherScreenTest, TheCustomerPickerSearchesAndAPickBecomesTheCustomer)
{
    offline();
    chart();
    // Zaid is added before Amal, so a list in order of insertion would fail the check by name
    // below.
    contact(u"Zaid Karam"_qs, u"0791112222"_qs, {}, true, false);
    contact(u"Amal Nasser"_qs, {}, u"amal@shop.test"_qs, true, false);
    contact(u"Big Supplies"_qs, u"0790000000"_qs, {}, false, true);
    open(u"/vouchers/quick-receipt"_qs);

    ContactPickerSheet *sheet = openPicker();
    ASSERT_TRUE(sheet);
    const auto names = [&] {
        QStringList listed;
        for (int row = 0; row < sheet->rowCount(); ++row)
            listed << sheet->contactAt(row).name;
        return listed;
    };
    EXPECT_EQ(names(), (QStringList{u"Amal Nasser"_qs, u"Zaid Karam"_qs})) << "customers only, by name";
    const struct
    {
        QString search;
        QStringList found;
    } cases[] = {
        {u"1112"_qs, {u"Zaid Karam"_qs}},       // the phone
        {u"shop.test"_qs, {u"Amal Nasser"_qs}}, // the e-mail
        {u"nass"_qs, {u"Amal Nasser"_qs}},      // the name, anywhere in it
        {u"Supplies"_qs, {}},                   // a supplier is no customer
    };
    for (const auto &c : cases) {
        // Each search replaces the one before, and the names are compared once loading has ended,
        // so a list left from the previous case is not read too early.
        sheet->searchField()->setText(c.search);
        ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading(); }));
        EXPECT_EQ(names(), c.found) << c.search.toStdString();
    }
    // This relies on the last case above, whose search finds nobody; put a case with a match after
    // it and the empty label would not be showing.
    EXPECT_TRUE(sheet->emptyLabel()->isVisible());
    EXPECT_EQ(sheet->emptyLabel()->text(), u"No customers found"_qs);

    sheet->searchField()->clear();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading() && sheet->rowCount() == 2; }));
    // visualRect() gives viewport coordinates, and an item view takes its mouse events on the
    // viewport, so the click goes there. Row 1 is Zaid, as Amal sorts first at row 0.
    const QRect second = sheet->list()->visualRect(sheet->list()->model()->index(1, 0));
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_TRUE(waitUntil([&] { return window.findChild<ContactPickerSheet *>() == nullptr; }));
    EXPECT_EQ(screen()->contactName(), u"Zaid Karam"_qs);
    EXPECT_EQ(screen()->contactText()->text(), u"Zaid Karam"_qs);
}

// A supplier's money goes through the supplier payment sheet, never onto this voucher.
TEST_F(QuickVoucherScreenTest, PickingASupplierHandsOverToTheSupplierPaymentSheet)
{
    offline();
    chart();
    const QString supplier = contact(u"Big Supplies"_qs, u"0790000000"_qs, {}, false, true);
    open(u"/vouchers/quick-payment"_qs);
    typeAmount(u"75"_qs);

    ContactPickerSheet *sheet = openPicker();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->kind(), ContactPickerKind::suppliers);
    ASSERT_EQ(sheet->rowCount(), 1);
    sheet->pickRow(0);
    // The message tells the user in Arabic that they have been moved to the shared supplier
    // payment screen, which explains why another sheet appears after the pick.
    EXPECT_TRUE(toastSays(u"تم تحويلك لشاشة تسديد المورد الموحّدة — تضمن دقة الحسابات"_qs, VToastKind::info));
    ASSERT_TRUE(waitUntil([&] { return window.findChild<RecordSupplierPaymentSheet *>() != nullptr; }));
    auto *payment = window.findChild<RecordSupplierPaymentSheet *>();
    EXPECT_EQ(payment->supplierId(), supplier);
    EXPECT_FALSE(screen()->contactId()) << "the supplier is not attached";
    // The sheet is found before its supplier's name need have been read, so the label is polled.
    EXPECT_TRUE(waitUntil(
        [&] { return payment->findChild<VText *>(u"supplierPaymentSupplier"_qs)->text() == u"Big Supplies"_qs; }));

    // Closed without a payment: the quick payment stays as it was.
    VSheet::closeHolding(payment);
    ASSERT_TRUE(waitUntil([&] { return window.findChild<RecordSupplierPaymentSheet *>() == nullptr; }));
    settle();
    ASSERT_TRUE(screen());
    EXPECT_EQ(router->currentPath(), u"/vouchers/quick-payment"_qs);
    // The amount typed before the hand-over is still there, so the same form stayed beneath the
    // sheet and was not built anew.
    EXPECT_EQ(screen()->amountField()->editor()->text(), u"75"_qs);
    EXPECT_FALSE(screen()->contactId());
}

TEST_F(QuickVoucherScreenTest, TheSupplierPickerSaysWhenNoSupplierMatches)
{
    offline();
    chart();
    open(u"/vouchers/quick-payment"_qs);
    ContactPickerSheet *sheet = openPicker();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rowCount(), 0);
    EXPECT_EQ(sheet->emptyLabel()->text(), u"No suppliers found"_qs);
    EXPECT_TRUE(sheet->emptyLabel()->isVisible());
}

TEST_F(QuickVoucherScreenTest, APickerWhoseContactsCannotBeReadSaysWhyAndTypingAsksAgain)
{
    offline();
    chart();
    contact(u"Zaid Karam"_qs, u"0791112222"_qs, {}, true, false);
    open(u"/vouchers/quick-receipt"_qs);
    // Renaming the table makes the picker's query fail while keeping its rows, so renaming it back
    // below restores the contacts. It is done after open(), so only the picker meets the missing
    // table.
    await(scope.database().rawExecute(u"ALTER TABLE contacts RENAME TO contacts_away"_qs));
    ContactPickerSheet *sheet = openPicker();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading(); })) << "the spinner turns for ever";
    EXPECT_TRUE(sheet->emptyLabel()->isVisible());
    EXPECT_TRUE(sheet->emptyLabel()->text().startsWith(u"Error: "_qs)) << sheet->emptyLabel()->text().toStdString();

    await(scope.database().rawExecute(u"ALTER TABLE contacts_away RENAME TO contacts"_qs));
    // Typing is what starts the new query; restoring the table does not refresh the sheet by
    // itself.
    sheet->searchField()->setText(u"Zaid"_qs);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading() && sheet->rowCount() == 1; }));
    EXPECT_EQ(sheet->contactAt(0).name, u"Zaid Karam"_qs);
    sheet->searchField()->setText(u"nobody"_qs);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading() && sheet->rowCount() == 0; }));
    EXPECT_EQ(sheet->emptyLabel()->text(), u"No customers found"_qs) << "the error is not left behind";
}

TEST_F(QuickVoucherScreenTest, ASupplierFromTheRouteIsCarriedOnThePaymentWithoutAHandOver)
{
    offline();
    chart();
    const QString supplier = contact(u"Big Supplies"_qs, {}, {}, false, true);
    // Unlike a supplier picked on the screen, one given by the route stays attached and is saved
    // with the voucher.
    open(u"/vouchers/quick-payment"_qs,
         QVariantMap{{u"contactId"_qs, supplier}, {u"contactName"_qs, u"Big Supplies"_qs}});
    typeAmount(u"40"_qs);
    screen()->narrationField()->controller()->setText(u"  "_qs);
    press(screen()->saveButton());
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() != u"/vouchers/quick-payment"; }));
    EXPECT_FALSE(window.findChild<RecordSupplierPaymentSheet *>());
    // The columns are joined into one string with brackets around the description, which makes its
    // two spaces visible. A NULL in any column would make the whole result NULL, so this also
    // shows that the contact is set.
    EXPECT_EQ(texts(scope.database(),
                    u"SELECT type || ' ' || status || ' ' || contact_id || ' [' || description || ']' "
                    u"FROM vouchers"_qs),
              QStringList{u"PV draft "_qs + supplier + u" [  ]"_qs})
        << "a narration of spaces is kept as typed";
    // Ordering by rowid gives the lines as they were written, debit first: 40 is debited to
    // payables (2110) and credited to main cash (1110), so the two sides balance.
    EXPECT_EQ(texts(scope.database(), u"SELECT account_id || ' ' || debit || ' ' || credit FROM voucher_items "
                                      u"ORDER BY rowid"_qs),
              (QStringList{u"acc-2110 40.0 0.0"_qs, u"acc-1110 0.0 40.0"_qs}));
}

TEST_F(QuickVoucherScreenTest, SavingMakesADraftOrAnApprovedVoucherAndReplacesTheScreenByItsDetail)
{
    offline();
    chart();
    for (const bool approve : {false, true}) {
        SCOPED_TRACE(approve ? "approved" : "draft");
        // Both passes share one database, so the first pass's voucher is cleared for the count of
        // one to hold again. The items go before the vouchers they belong to, and the balances
        // return to zero.
        execute(scope.database(), u"DELETE FROM voucher_items"_qs);
        execute(scope.database(), u"DELETE FROM vouchers"_qs);
        execute(scope.database(), u"UPDATE accounts SET current_balance = 0"_qs);
        open(u"/vouchers/quick-receipt"_qs);
        typeAmount(u"125.5"_qs);
        // Each pass opens a new screen, whose switch starts off. One press turns it on, and the
        // check below covers both states.
        if (approve)
            press(screen()->autoApproveSwitch());
        EXPECT_EQ(screen()->autoApproveSwitch()->isChecked(), approve);
        press(screen()->saveButton());
        ASSERT_TRUE(waitUntil([&] { return router->currentPath() != u"/vouchers/quick-receipt"; }));
        const QStringList ids = texts(scope.database(), u"SELECT id FROM vouchers"_qs);
        ASSERT_EQ(ids.size(), 1);
        // The stack holds the detail alone: the form is gone, and so is the list that was under
        // it, so going back cannot reach a form that has already been saved.
        EXPECT_EQ(router->stackPaths(), QStringList{u"/vouchers/"_qs + ids[0]}) << "the form is replaced, not covered";
        EXPECT_TRUE(toastSays(u"Voucher saved successfully"_qs, VToastKind::ok));
        EXPECT_EQ(texts(scope.database(), u"SELECT type || ' ' || status || ' ' || COALESCE(description, '-') "
                                          u"FROM vouchers"_qs),
                  QStringList{u"RV "_qs + (approve ? u"approved -"_qs : u"draft -"_qs)})
            << "an empty narration is none";
        EXPECT_EQ(texts(scope.database(), u"SELECT account_id || ' ' || debit || ' ' || credit FROM voucher_items "
                                          u"ORDER BY rowid"_qs),
                  (QStringList{u"acc-1110 125.5 0.0"_qs, u"acc-1130 0.0 125.5"_qs}));
        // Only approval moves the balances. The receipt debits 1110 with 125.5 and credits 1130
        // with the same, so they end at 125.5 and -125.5; the draft leaves both at 0.0.
        EXPECT_EQ(texts(scope.database(), u"SELECT code || ' ' || current_balance FROM accounts "
                                          u"WHERE code IN ('1110', '1130') ORDER BY code"_qs),
                  approve ? (QStringList{u"1110 125.5"_qs, u"1130 -125.5"_qs})
                          : (QStringList{u"1110 0.0"_qs, u"1130 0.0"_qs}));
    }
}

TEST_F(QuickVoucherScreenTest, AZeroAmountThatReachesSaveIsRefusedUnderTheField)
{
    offline();
    chart();
    open(u"/vouchers/quick-receipt"_qs);
    typeAmount(u"0"_qs);
    // A disabled button ignores clicks, so without this the save handler's own check of the amount
    // would not be reached.
    screen()->saveButton()->setEnabled(true); // as a press that beat the button's refresh would
    press(screen()->saveButton());
    EXPECT_EQ(screen()->amountField()->errorText(), u"Amount must be greater than 0"_qs);
    typeAmount(u"5"_qs);
    EXPECT_FALSE(screen()->amountField()->errorText()) << "typing clears the message";
    EXPECT_EQ(count(scope.database(), u"vouchers"_qs), 0);
}

// The approval fails after the draft was written: the user is taken to that draft, so a second
// Save cannot draft the same money twice.
TEST_F(QuickVoucherScreenTest, ARefusedAutoApprovalLeadsToTheDraftInsteadOfASecondVoucher)
{
    // Signing in comes before chart(), so that the accounts exist on the server as well and the
    // voucher can be created there before its approval is refused.
    LoopbackServer &loopback = online();
    chart();
    PushStore &store = loopback.server().pushStore();
    const std::vector<nlohmann::ordered_json> before = store.records(u"vouchers"_qs);
    // The reply has to be scripted for an id that does not exist yet, so it is worked out from the
    // last voucher stored: if that is 7, the path ends in /vouchers/8/approve, and with none
    // stored the id is 1. This must be read before saving and counts on ids rising by one.
    const qint64 next = before.empty() ? 1 : before.back().at("id").get<qint64>() + 1;
    loopback.server().script(
        ScriptedReply::json(u"/api/v1/vouchers/%1/approve"_qs.arg(next), 422, {{"message", "The period is closed"}}));

    open(u"/vouchers/quick-receipt"_qs);
    typeAmount(u"40"_qs);
    press(screen()->autoApproveSwitch());
    press(screen()->saveButton());
    EXPECT_TRUE(toastSays(u"The period is closed"_qs, VToastKind::danger)) << "the server's message, unchanged";
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() != u"/vouchers/quick-receipt"; }));
    const QStringList ids = texts(scope.database(), u"SELECT id FROM vouchers"_qs);
    // One row, still a draft: the failed approval neither removed the voucher nor led to another.
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(router->stackPaths(), QStringList{u"/vouchers/"_qs + ids[0]});
    EXPECT_EQ(texts(scope.database(), u"SELECT status FROM vouchers"_qs), QStringList{u"draft"_qs});
    // The refusal outlives the move to the draft long enough to be read.
    const VToast *refusal = nullptr;
    for (VToast *toast : window.findChildren<VToast *>())
        if (toast->kind() == VToastKind::danger)
            refusal = toast;
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_GE(refusal->duration(), VSnackBar::longDuration);
}

TEST_F(QuickVoucherScreenTest, AFailedDraftSaysSoAndKeepsTheForm)
{
    offline();
    chart();
    open(u"/vouchers/quick-payment"_qs);
    typeAmount(u"30"_qs);
    screen()->narrationField()->controller()->setText(u"Rent for May"_qs);
    // Placed after the form is open and filled, so the save is the step that runs into it.
    refuseQueueInserts(scope); // the draft's queued change cannot be written
    press(screen()->saveButton());
    // isSaving() is already true when the press returns, so this wait ends when the save has
    // failed and not before it began.
    ASSERT_TRUE(waitUntil([&] { return !screen()->isSaving(); }));
    QString shown;
    // The message wraps the database's own error, whose full text is not fixed, so the start and a
    // fragment are compared instead of using toastSays().
    for (VToast *toast : window.findChildren<VToast *>())
        if (toast->kind() == VToastKind::danger)
            shown = toast->message();
    EXPECT_TRUE(shown.startsWith(u"Failed to save voucher: "_qs)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"queue refused"_qs)) << shown.toStdString();
    EXPECT_EQ(router->currentPath(), u"/vouchers/quick-payment"_qs);
    EXPECT_EQ(screen()->amountField()->editor()->text(), u"30"_qs);
    EXPECT_EQ(screen()->narrationField()->controller()->text(), u"Rent for May"_qs);
    EXPECT_TRUE(screen()->saveButton()->isEnabled());
    // The voucher's row is absent as well: the voucher and its queued change are written together
    // or not at all.
    EXPECT_EQ(count(scope.database(), u"vouchers"_qs), 0);
}

TEST_F(QuickVoucherScreenTest, ADatePickedReplacesTheVoucherDateAtMidnight)
{
    offline();
    chart();
    open(u"/vouchers/quick-receipt"_qs);
    press(screen()->dateField());
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VDatePicker *>() != nullptr; }));
    VDatePicker *picker = window.findChild<VDatePicker *>();
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate::currentDate().addDays(365));
    // The earliest allowed day is chosen, which also shows that the lower limit is itself a valid
    // pick.
    picker->calendar()->setSelectedDate(QDate(2020, 1, 1));
    press(picker->okButton());
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VDatePicker *>() == nullptr; }));
    settle();
    // Both sides are in local time, so the check for midnight holds in whatever time zone the test
    // runs.
    const QDateTime chosen = QDateTime::fromMSecsSinceEpoch(screen()->voucherDate().toMSecs());
    EXPECT_EQ(chosen, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
}

TEST_F(QuickVoucherScreenTest, AScreenClosedWhileItsLookUpsOrSaveRunChangesNothing)
{
    offline();
    chart();
    // Without the wait, open() returns while the default look-ups are still pending, and their
    // answers then arrive for a screen that has been popped.
    open(u"/vouchers/quick-receipt"_qs, {}, false);
    ASSERT_TRUE(screen());
    router->pop(); // before either look-up answered
    settle();
    EXPECT_TRUE(waitUntil([&] { return screen() == nullptr; }));

    open(u"/vouchers/quick-payment"_qs);
    typeAmount(u"12"_qs);
    press(screen()->saveButton());
    // Checked straight after the press, before events are processed again, so the save has begun
    // but cannot yet have reported its end.
    EXPECT_TRUE(screen()->isSaving());
    EXPECT_FALSE(screen()->saveButton()->isEnabled()) << "one save at a time";
    router->pop();
    // The save is not cancelled with its screen: the voucher is still written, and waiting for its
    // row ensures the late finish falls before the check of the stack.
    ASSERT_TRUE(waitUntil([&] { return count(scope.database(), u"vouchers"_qs) == 1; }));
    settle();
    EXPECT_EQ(router->stackPaths(), QStringList{u"/vouchers"_qs}) << "a save finishing late does not navigate";
}

} // namespace
