/*
 * Drives the contact detail screen through the router on a test database, and checks the balance
 * widgets and the avatar letter on their own. Each screen test builds a shop, writes a contact row
 * where it needs one, opens the detail route and waits until the view has left loading before it
 * reads titles, buttons or tabs. The row must be there before the screen opens, because a later
 * change shows only after the contact's cache entry is invalidated or Retry is tapped. The shop is
 * offline, so balances come from local rows. The widget tests need no database: they hand a state
 * straight to the widget and read back its text.
 */
#include "features/contacts/ui/screens/contact_detail_screen.h"

#include "features/contacts/providers/contact_detail_cache.h"
#include "features/contacts/providers/statement_watch.h"
#include "features/contacts/ui/widgets/contact_balance_freshness_line.h"
#include "features/contacts/ui/widgets/contact_balance_section.h"
#include "features/contacts/ui/widgets/contact_detail_colors.h"
#include "features/contacts/ui/widgets/contact_info_card.h"
#include "features/contacts/ui/widgets/contact_orders_tab.h"
#include "features/contacts/ui/widgets/contact_payment_buttons.h"
#include "features/contacts/ui/widgets/contact_purchases_tab.h"
#include "features/contacts/ui/widgets/contact_statement_tab.h"
#include "features/orders/ui/order_screen_fixture.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"
#include "vouchers_table.h"

#include <QTabBar>
#include <QVariantMap>

#include <gtest/gtest.h>

// The contact's detail: its states, the info card, the payment shortcuts, the three tabs, and a
// contact read again after its form saved.

namespace {

// Roles start off and details unset, so a test names only what it cares about. Designated
// initialisers must follow the order of these fields, or the compiler rejects them. An unset
// detail is not the same as an empty one: the info card test uses both.
struct Person
{
    QString name = u"Rami Traders"_qs;
    bool customer = false;
    bool supplier = false;
    bool employee = false;
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> address{};
    std::optional<QString> taxNumber{};
    // The balance stored on the contact's row. For a customer a positive one is money owed to us:
    // 150 reads "Customer owes you".
    double balance = 0;
};

// Tests that loop over cases build the shop inside the loop, so each case opens its contact in a
// shop of its own.
struct DetailShop : OrderScreenShop
{
    // Offline: the balance is the local one and nothing asks the server.
    explicit DetailShop(const QString &language = u"en"_qs) : OrderScreenShop(language) { scope.setOnline(false); }

    // Writes the row directly instead of going through the form, and waits for the insert, so the
    // contact can be opened as soon as the id is returned.
    QString addPerson(const Person &p)
    {
        const QString id = newId();
        ContactsCompanion row = ContactsCompanion::insert(id, p.name);
        row.isCustomer = p.customer;
        row.isSupplier = p.supplier;
        row.isEmployee = p.employee;
        row.phone = p.phone;
        row.email = p.email;
        row.address = p.address;
        row.taxNumber = p.taxNumber;
        row.balance = p.balance;
        await(scope.database().insert(row));
        return id;
    }
    // Returns the screen in whichever state it ended: shown, missing or error. The outcome of the
    // wait is not passed on, so a test that depends on one state checks view() itself.
    ContactDetailScreen *openDetail(const QString &id)
    {
        open(u"/contacts/detail/"_qs + id);
        ContactDetailScreen *detail = screen();
        // With no detail screen visible the null check keeps the condition false, instead of
        // calling view() through a null pointer.
        waitUntil([&] { return detail && detail->view() != ContactDetailScreen::View::loading; });
        return detail;
    }
    ContactDetailScreen *screen() const { return visible<ContactDetailScreen>(); }
    // An absent label and a label without text both give an empty string, so absence is tested
    // with has(). A detail screen must be visible when this is called.
    QString text(const QString &objectName) const
    {
        const auto *shown = screen()->findChild<VText *>(objectName);
        return shown ? shown->text() : QString();
    }
    // Counts a hidden widget as present. The checks for absent badges and rows therefore pass only
    // if the screen leaves them out, not if it merely hides them.
    bool has(const QString &objectName) const { return screen()->findChild<QWidget *>(objectName) != nullptr; }
};

// Receiving follows the customer role and paying follows the supplier role. Both roles together
// give both buttons, while an employee or a contact without a role gets neither.
TEST(ContactDetailScreen, showsTheContactsInfoAndTheButtonsItsRolesAllow)
{
    struct Case
    {
        const char *what;
        Person person;
        QStringList badges;
        // Whether the button exists at all: where the role does not allow it, the getter returns
        // null rather than a disabled button.
        bool receive;
        bool pay;
    };
    const Case cases[] = {
        {"customer", {.customer = true}, {u"contactBadgeCustomer"_qs}, true, false},
        {"supplier", {.supplier = true}, {u"contactBadgeSupplier"_qs}, false, true},
        {"both", {.customer = true, .supplier = true},
         {u"contactBadgeCustomer"_qs, u"contactBadgeSupplier"_qs}, true, true},
        {"employee", {.employee = true}, {u"contactBadgeEmployee"_qs}, false, false},
        {"no role", {}, {}, false, false},
    };
    for (const Case &c : cases) {
        // The cases share the assertions below, so the name is added to a failure to tell which
        // case it came from.
        SCOPED_TRACE(c.what);
        DetailShop shop;
        const QString id = shop.addPerson(c.person);
        ContactDetailScreen *detail = shop.openDetail(id);
        // An ASSERT is used where the next lines dereference the pointer. A failing one leaves the
        // whole test, so the cases after it do not run.
        ASSERT_NE(detail, nullptr);
        ASSERT_EQ(detail->view(), ContactDetailScreen::View::shown);
        EXPECT_EQ(detail->title(), c.person.name);
        // Goes through all three badges rather than the expected ones, so a badge too many fails
        // as well: for the supplier the customer and employee badges must be absent.
        for (const QString &badge : {u"contactBadgeCustomer"_qs, u"contactBadgeSupplier"_qs, u"contactBadgeEmployee"_qs})
            EXPECT_EQ(shop.has(badge), c.badges.contains(badge)) << badge.toStdString();
        ContactPaymentButtons *buttons = detail->paymentButtons();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->receiveButton() != nullptr, c.receive);
        EXPECT_EQ(buttons->payButton() != nullptr, c.pay);
        // The row of buttons exists for each contact but hides when it would be empty: for the
        // employee both flags are false, so it must not be visible.
        EXPECT_EQ(buttons->isVisible(), c.receive || c.pay);
        // Every contact has all three tabs, whatever its roles.
        ASSERT_NE(detail->tabBar(), nullptr);
        EXPECT_EQ(detail->tabBar()->count(), 3);
        // qobject_cast gives null for a page of another class, so these lines check which page
        // sits behind each tab, not just that there is one.
        EXPECT_NE(qobject_cast<ContactStatementTab *>(detail->tabPage(ContactDetailScreen::statementTab)), nullptr);
        EXPECT_NE(qobject_cast<ContactOrdersTab *>(detail->tabPage(ContactDetailScreen::ordersTab)), nullptr);
        EXPECT_NE(qobject_cast<ContactPurchasesTab *>(detail->tabPage(ContactDetailScreen::purchasesTab)), nullptr);
    }
}

// The rows that must appear are checked along with those that must not, since an empty card would
// pass the absence checks too.
TEST(ContactDetailScreen, infoCardShowsOnlyTheDetailsThatAreSet)
{
    DetailShop shop;
    const QString id = shop.addPerson({.name = u"ahmad"_qs,
                                       .customer = true,
                                       .phone = u"+966500000001"_qs,
                                       .email = u""_qs,
                                       .address = u"Riyadh, Olaya St."_qs});
    shop.openDetail(id);
    EXPECT_EQ(shop.text(u"contactInfoName"_qs), u"ahmad"_qs);
    EXPECT_EQ(shop.text(u"contactInfoPhone"_qs), u"+966500000001"_qs);
    EXPECT_EQ(shop.text(u"contactInfoAddress"_qs), u"Riyadh, Olaya St."_qs);
    // An empty e-mail and an absent tax number get no row.
    EXPECT_FALSE(shop.has(u"contactInfoEmail"_qs));
    EXPECT_FALSE(shop.has(u"contactInfoTaxNumber"_qs));
}

// An empty name falls back to "?", and the Arabic letter has no upper case, so it stays as it is.
// The emoji takes two UTF-16 units in a QString: cutting after the first would leave half a
// character.
TEST(ContactInfoCard, avatarIsTheNamesFirstLetterInUpperCase)
{
    const std::pair<QString, QString> cases[] = {
        {u"ahmad"_qs, u"A"_qs}, {u""_qs, u"?"_qs}, {u"سالم"_qs, u"س"_qs}, {u"😀 Smile"_qs, u"😀"_qs}};
    for (const auto &[name, letter] : cases)
        EXPECT_EQ(ContactInfoCard::avatarLetter(name), letter) << name.toStdString();
}

// The contact has both roles, so either button can be tapped. The form that opens gets the contact
// through the route's extra, which must hold the id and the name under these two keys.
TEST(ContactDetailScreen, paymentButtonsOpenTheQuickVouchersWithTheContact)
{
    struct Case
    {
        bool receive;
        QString route;
    };
    for (const Case &c : {Case{true, u"quick-receipt"_qs}, Case{false, u"quick-payment"_qs}}) {
        SCOPED_TRACE(c.route.toStdString());
        DetailShop shop;
        const QString id = shop.addPerson({.name = u"Both Ways"_qs, .customer = true, .supplier = true});
        ContactDetailScreen *detail = shop.openDetail(id);
        ContactPaymentButtons *buttons = detail->paymentButtons();
        // Neither button is null here, because the contact was added with both roles.
        VButton *button = c.receive ? buttons->receiveButton() : buttons->payButton();
        EXPECT_EQ(button->label(), c.receive ? u"Receive Payment"_qs : u"Make Payment"_qs);
        DetailShop::tap(button);
        // Lets the navigation finish before the router's state is read.
        shop.settle();
        const RouteState *state = shop.router->currentState();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->name, c.route);
        const QVariantMap extra = state->extra.toMap();
        EXPECT_EQ(extra.value(u"contactId"_qs).toString(), id);
        EXPECT_EQ(extra.value(u"contactName"_qs).toString(), u"Both Ways"_qs);
    }
}

TEST(ContactDetailScreen, editOpensTheContactsForm)
{
    DetailShop shop;
    const QString id = shop.addPerson({.customer = true});
    ContactDetailScreen *detail = shop.openDetail(id);
    // The button object exists even for a missing contact, where it is hidden, so its visibility
    // is checked before the tap.
    ASSERT_TRUE(detail->editButton()->isVisible());
    DetailShop::tap(detail->editButton());
    shop.settle();
    EXPECT_EQ(shop.router->currentPath(), u"/contacts/edit/"_qs + id);
}

// The three changed columns each show in another place: the name in the title and the card, the
// phone in the card, the supplier role in the payment buttons.
TEST(ContactDetailScreen, aSaveOfTheFormShowsTheContactAsSaved)
{
    DetailShop shop;
    const QString id = shop.addPerson({.name = u"Old Name"_qs, .customer = true, .phone = u"0501"_qs});
    ContactDetailScreen *detail = shop.openDetail(id);
    ASSERT_EQ(detail->title(), u"Old Name"_qs);
    // What the form writes, then the invalidation every save makes.
    await(shop.scope.database().rawExecute(u"UPDATE contacts SET name = ?, phone = NULL, is_supplier = 1 WHERE id = ?"_qs,
                                           {u"New Name"_qs, id}, {u"contacts"_qs}));
    // Still the old name after the write, which shows that the new one awaited below comes from
    // the invalidation.
    EXPECT_EQ(detail->title(), u"Old Name"_qs);
    shop.scope.appScope().service<ContactDetailCache>().invalidate(id);
    // The contact is read again in the background, so the title is waited for. Once it has
    // changed, the view, the card and the buttons must have followed without a further wait.
    ASSERT_TRUE(waitUntil([&] { return detail->title() == u"New Name"_qs; }));
    EXPECT_EQ(detail->view(), ContactDetailScreen::View::shown);
    EXPECT_EQ(shop.text(u"contactInfoName"_qs), u"New Name"_qs);
    EXPECT_FALSE(shop.has(u"contactInfoPhone"_qs));
    // As a mere customer the contact had no pay button; the new supplier role must add one to the
    // open screen.
    EXPECT_NE(detail->paymentButtons()->payButton(), nullptr);
}

// An id without a row is a state of its own, apart from a failed read. There is no name to show,
// so the title falls back to the general one, as it does after an error.
TEST(ContactDetailScreen, aMissingContactSaysSoAndOffersNothingToEditOrExport)
{
    DetailShop shop;
    ContactDetailScreen *detail = shop.openDetail(u"no-such-contact"_qs);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->view(), ContactDetailScreen::View::missing);
    EXPECT_EQ(detail->title(), u"Contact Detail"_qs);
    EXPECT_FALSE(detail->editButton()->isVisible());
    EXPECT_FALSE(detail->exportButton()->isVisible());
}

TEST(ContactDetailScreen, aFailedReadShowsTheErrorAndRetryReadsAgain)
{
    DetailShop shop;
    const QString id = shop.addPerson({.name = u"Back Again"_qs, .customer = true});
    // Makes the read fail with a real SQL error but keeps the rows, so that renaming the table
    // back is enough for the contact to be found.
    await(shop.scope.database().rawExecute(u"ALTER TABLE contacts RENAME TO contacts_away"_qs));
    ContactDetailScreen *detail = shop.openDetail(id);
    ASSERT_EQ(detail->view(), ContactDetailScreen::View::error);
    EXPECT_FALSE(detail->error().isEmpty());
    EXPECT_EQ(detail->title(), u"Contact Detail"_qs);
    auto *retry = detail->findChild<VButton *>(u"contactDetailRetry"_qs);
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->label(), u"Retry"_qs);

    // The table has to be back before the tap, or the second read would fail like the first.
    await(shop.scope.database().rawExecute(u"ALTER TABLE contacts_away RENAME TO contacts"_qs));
    DetailShop::tap(retry);
    ASSERT_TRUE(waitUntil([&] { return detail->view() == ContactDetailScreen::View::shown; }));
    EXPECT_EQ(detail->title(), u"Back Again"_qs);
}

// The statement and the balance report their phases separately, so one can be ready while the
// other is not.
bool figuresRead(const ContactStatementWatch &watch)
{
    return watch.statementPhase() == ContactStatementWatch::Phase::ready &&
           watch.balancePhase() == ContactStatementWatch::Phase::ready;
}

TEST(ContactDetailScreen, exportWaitsForTheStatementAndTheBalance)
{
    DetailShop shop;
    const QString id = shop.addPerson({.customer = true});
    ContactDetailScreen *detail = shop.openDetail(id);
    ASSERT_EQ(detail->view(), ContactDetailScreen::View::shown);
    // A reference rather than a copy, so the wait below sees the phases move on.
    const ContactStatementWatch &watch = *detail->statementWatch();
    // Fast local reads may already be done here, leaving no waiting state to observe. The disabled
    // checks therefore run only while a figure is pending; the enabled ones below always run.
    if (!figuresRead(watch)) {
        EXPECT_FALSE(detail->canExport());
        EXPECT_FALSE(detail->exportButton()->isEnabled());
    }
    ASSERT_TRUE(waitUntil([&] { return figuresRead(watch); }));
    EXPECT_TRUE(detail->canExport());
    EXPECT_TRUE(detail->exportButton()->isEnabled());
}

// Both cases store 150 and show 150.00, so only the status tells which source was used. A receipt
// of 150 credits the customer, which brings the statement's balance to -150 and reads "You owe
// customer"; the stored 150 would read "Customer owes you".
TEST(ContactDetailScreen, balanceComesFromTheStatementAndFallsBackToTheStoredOne)
{
    struct Case
    {
        const char *what;
        double stored;
        std::optional<double> receipt;
        QString figure;
        QString status;
    };
    const Case cases[] = {
        // Nothing booked: the summary is 0, so the stored balance shows.
        {"stored", 150, std::nullopt, u"150.00"_qs, u"Customer owes you"_qs},
        {"receipt", 150, 150, u"150.00"_qs, u"You owe customer"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DetailShop shop;
        const QString id = shop.addPerson({.customer = true, .balance = c.stored});
        // The contact is named on the voucher and the amount stands on its item, so the receipt
        // needs both rows.
        if (c.receipt) {
            VouchersCompanion voucher = VouchersCompanion::insert(u"v-rv"_qs, u"RV-000131"_qs, u"RV"_qs, DateTime::now());
            voucher.status = u"approved"_qs;
            voucher.contactId = id;
            VoucherItemsCompanion cash = VoucherItemsCompanion::insert(u"v-rv-1"_qs, u"v-rv"_qs, u"acc-cash"_qs, u"Cash"_qs);
            cash.credit = *c.receipt;
            // One transaction, so the voucher is never seen without its item. The item refers to
            // the voucher by id, hence the voucher goes first, and both are captured by value so
            // the job does not depend on these locals.
            await(shop.scope.database().transaction([voucher, cash](SqlConnection &conn) {
                conn.insert(voucher);
                conn.insert(cash);
            }));
        }
        ContactDetailScreen *detail = shop.openDetail(id);
        // openDetail waits only for the contact. The balance has a phase of its own and may still
        // be loading when the screen is already shown.
        ASSERT_TRUE(waitUntil([&] { return detail->balanceSection()->phase() != ContactBalanceSection::Phase::loading; }));
        EXPECT_EQ(detail->balanceSection()->figureText(), c.figure);
        EXPECT_EQ(detail->balanceSection()->statusText(), c.status);
        // Offline, and no pull has run.
        EXPECT_EQ(detail->balanceSection()->freshnessLine()->text().left(9), u"Offline —"_qs);
    }
}

TEST(ContactDetailScreen, arabicLayoutNamesTheTabsAndButtonsInArabic)
{
    DetailShop shop(u"ar"_qs);
    const QString id = shop.addPerson({.name = u"مؤسسة الريان"_qs, .customer = true, .supplier = true});
    ContactDetailScreen *detail = shop.openDetail(id);
    ASSERT_EQ(detail->view(), ContactDetailScreen::View::shown);
    // Plain indexes pin the order of the tabs from the first: account statement, orders,
    // purchases.
    EXPECT_EQ(detail->tabBar()->tabText(0), u"كشف حساب"_qs);
    EXPECT_EQ(detail->tabBar()->tabText(1), u"الطلبات"_qs);
    EXPECT_EQ(detail->tabBar()->tabText(2), u"المشتريات"_qs);
    EXPECT_EQ(detail->paymentButtons()->receiveButton()->label(), u"استلام دفعة"_qs);
    EXPECT_EQ(detail->paymentButtons()->payButton()->label(), u"تسليم دفعة"_qs);
    EXPECT_EQ(detail->exportButton()->toolTip(), u"تصدير / طباعة"_qs);
}

// The balance: the figure, which way it runs, and the stored balance when the summary says 0.
TEST(ContactBalanceSection, showsTheFigureAndDirectionOfTheBalance)
{
    struct Case
    {
        // Wins over the stored balance unless it is 0: in the second case -20 is shown and the
        // stored 500 is ignored.
        double summary;
        double stored;
        // Decides how the sign reads. A positive balance means a customer owes us but that we owe
        // a supplier, so -20 with a supplier gives "Supplier owes you".
        bool supplier;
        QString figure;
        QString status;
        QColor color;
    };
    // The figure carries no sign, since the status tells the direction. 7.125 is exact in binary,
    // so the last case is a true tie and shows that halves round up in size, to 7.13.
    const Case cases[] = {
        {0, 150, false, u"150.00"_qs, u"Customer owes you"_qs, ContactDetailColors::owedToUs},
        {-20, 500, true, u"20.00"_qs, u"Supplier owes you"_qs, ContactDetailColors::owedToUs},
        {0, 0, false, u"0.00"_qs, u"Account Settled"_qs, ContactDetailColors::settled},
        {1234.5, 0, true, u"1,234.50"_qs, u"You owe supplier"_qs, ContactDetailColors::weOwe},
        // Grouped in thousands, as the statement's rows are.
        {6275.5, 0, false, u"6,275.50"_qs, u"Customer owes you"_qs, ContactDetailColors::owedToUs},
        {-7.125, 0, false, u"7.13"_qs, u"You owe customer"_qs, ContactDetailColors::weOwe},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        QWidget host;
        // Set explicitly, so the English texts expected here do not depend on the application's
        // default direction.
        host.setLayoutDirection(Qt::LeftToRight);
        // The host owns the section as its Qt parent and deletes it at the end of each pass.
        auto *section = new ContactBalanceSection(&host);
        section->setContact(c.stored, c.supplier);
        section->setSummary(ContactBalanceSection::Phase::ready, ContactBalanceSummary{c.summary, 0, 0});
        EXPECT_EQ(section->figureText(), c.figure);
        EXPECT_EQ(section->statusText(), c.status);
        // The colour is worked out with the static helpers instead of being read from the widget:
        // summary 0 and stored 150 give 150, which for a customer is owedToUs.
        const double value = ContactBalanceSection::shownBalance(c.summary, c.stored);
        EXPECT_EQ(ContactBalanceSection::statusOf(value, c.supplier).color, c.color);
    }
}

// Takes one section from loading through failed to ready. Hiding after a failure is not final: a
// balance that arrives later must bring the section back.
TEST(ContactBalanceSection, aFailedBalanceTakesNoRoomAndALoadingOneShowsNoFigure)
{
    QWidget host;
    auto *section = new ContactBalanceSection(&host);
    // A child counts as visible only when its parents are shown, so without this the first check
    // would fail whatever the section did.
    host.show();
    EXPECT_TRUE(section->isVisible());
    EXPECT_EQ(section->phase(), ContactBalanceSection::Phase::loading);
    EXPECT_TRUE(section->figureText().isEmpty());
    section->setSummary(ContactBalanceSection::Phase::failed, std::nullopt);
    EXPECT_FALSE(section->isVisible());
    // No contact was set, but a summary other than 0 is enough for a figure.
    section->setSummary(ContactBalanceSection::Phase::ready, ContactBalanceSummary{10, 10, 0});
    EXPECT_TRUE(section->isVisible());
    EXPECT_EQ(section->figureText(), u"10.00"_qs);
}

TEST(ContactBalanceFreshnessLine, saysHowFreshTheBalanceIs)
{
    // A fixed present moment, so that "today" does not depend on when the test runs.
    const QDateTime now(QDate(2026, 3, 20), QTime(15, 30));
    struct Case
    {
        bool online;
        std::optional<QDateTime> time;
        bool rtl;
        QString text;
    };
    // Online, the time is ignored, as the second case shows. Offline, a time on the same date as
    // now reads as today, midnight included, and others show day and month without the year. 20
    // March 2025 matches now in day and month but not in year, so it must read 20/03 and not
    // today.
    const Case cases[] = {
        {true, std::nullopt, false, u"Up to date"_qs},
        {true, QDateTime(QDate(2026, 3, 1), QTime(9, 5)), true, u"محدّث الآن"_qs},
        {false, QDateTime(QDate(2026, 3, 20), QTime(9, 5)), false, u"Offline — last update: today 09:05"_qs},
        {false, QDateTime(QDate(2026, 3, 3), QTime(18, 40)), false, u"Offline — last update: 03/03 18:40"_qs},
        {false, QDateTime(QDate(2025, 3, 20), QTime(9, 5)), false, u"Offline — last update: 20/03 09:05"_qs},
        {false, std::nullopt, false, u"Offline — last update: Not synced yet"_qs},
        {false, QDateTime(QDate(2026, 3, 20), QTime(0, 0)), true,
         u"أنت في وضع عدم الاتصال — آخر تحديث: اليوم 00:00"_qs},
        {false, std::nullopt, true, u"أنت في وضع عدم الاتصال — آخر تحديث: لم تتم المزامنة بعد"_qs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContactBalanceFreshnessLine::text(c.online, c.time, now, c.rtl), c.text) << c.text.toStdString();

    QWidget host;
    host.setLayoutDirection(Qt::LeftToRight);
    // The clock is handed in as a function, so the widget measures against the fixed moment too.
    auto *line = new ContactBalanceFreshnessLine(&host, [now] { return now; });
    line->setState(false, QDateTime(QDate(2026, 3, 20), QTime(9, 5)));
    EXPECT_EQ(line->text(), u"Offline — last update: today 09:05"_qs);
    // The same line must switch over when the connection returns, even with no time given.
    line->setState(true, std::nullopt);
    EXPECT_EQ(line->text(), u"Up to date"_qs);
}

} // namespace
