/*
 * Opens the account detail screen through the router on a small stored chart, then checks the
 * texts, colours and marks it shows and the routes its buttons lead to. The tests go through
 * openDetail, which returns once the page has left loading, and then find widgets by object name
 * below the page body. Some tests change or rename the accounts table around the screen to see it
 * follow an edit, report a failed read or recover from one.
 */
#include "features/accounts/ui/screens/account_detail_screen.h"

#include "account_screens_fixture.h"
#include "features/accounts/ui/widgets/account_type_badge.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_text.h"

using namespace account_screens;

namespace {
class AccountDetailScreenTest : public AccountScreensTest
{
protected:
    void SetUp() override
    {
        AccountScreensTest::SetUp();
        // The tests lean on these differences: till is one cent below zero and has no Arabic name,
        // capital is the system account, and bank has an empty nature. Its role, main_bank, has no
        // label of its own and is shown as the bare key.
        store(db(), {
                        {"cash", "1100", "Cash", "asset", nullptr, "النقدية", 0, true, false, "main_cash"},
                        {"till", "1110", "Till", "asset", "cash", nullptr, -0.01},
                        {"capital", "3000", "Capital", "equity", nullptr, "", 2500, false, true, "capital", "credit"},
                        {"bank", "1200", "Main Bank", "asset", nullptr, nullptr, 0, false, false, "main_bank", ""},
                    });
    }

    // Null while the window holds no detail screen, which is why openDetail checks it before
    // asking for the page.
    AccountDetailScreen *detail() const { return window.findChild<AccountDetailScreen *>(); }
    // The list is opened first and the detail pushed on top of it, as when a user comes from the
    // chart. A failed ASSERT leaves only this helper, not the test that called it.
    void openDetail(const QString &id)
    {
        open(u"/accounts"_qs);
        (void)router->push(u"/accounts/detail/"_qs + id);
        settle();
        ASSERT_TRUE(waitUntil([&] { return detail() && detail()->page() != AccountDetailScreen::Page::loading; }));
    }
    // Both the object name and the widget type must match. The result is null when they do not, or
    // when the page has no body at all.
    template <class T> T *part(const char *name) const
    {
        return detail()->body() ? detail()->body()->findChild<T *>(QString::fromUtf8(name)) : nullptr;
    }
    // A missing label and a blank one both read as an empty string, so a row that should be absent
    // can be compared with QString().
    QString text(const char *name) const
    {
        auto *label = part<VText>(name);
        return label ? label->text() : QString();
    }
};
} // namespace

TEST_F(AccountDetailScreenTest, anAccountShowsItsNamesBalancesAndMarks)
{
    openDetail(u"cash"_qs);
    EXPECT_EQ(detail()->page(), AccountDetailScreen::Page::account);
    EXPECT_EQ(detail()->title()->text(), u"Cash"_qs);
    EXPECT_EQ(text("accountDetailCode"), u"1100"_qs);
    EXPECT_EQ(text("accountDetailOtherName"), u"النقدية"_qs);
    EXPECT_EQ(part<AccountTypeBadge>("accountDetailTypeBadge")->text(), u"Assets"_qs);
    EXPECT_EQ(part<AccountTypeBadge>("accountDetailNatureBadge")->text(), u"Debit"_qs);
    EXPECT_TRUE(part<QWidget>("accountParentMark"));
    // A hidden widget would still be found by name, so null here means that the mark was not made
    // at all.
    EXPECT_FALSE(part<QWidget>("accountSystemMark"));
    EXPECT_EQ(text("accountRoleMarkText"), u"Default For: Main Cash"_qs);
    EXPECT_TRUE(detail()->editButton()->isVisible());
    press(detail()->editButton());
    EXPECT_EQ(router->currentPath(), u"/accounts/edit/cash"_qs);
}

// Each case opens its own account and checks balance colour, nature, role and marks together. None
// of the three accounts is a parent, so the leaf mark is expected for each.
TEST_F(AccountDetailScreenTest, balancesNaturesAndRolesReadAsTheirTables)
{
    struct Case
    {
        const char *id;
        QColor balanceColour;
        const char *nature;
        const char *role; // the role row's text, or none
        bool system;
    };
    const QColor green(0x38, 0x8E, 0x3C), red(0xD3, 0x2F, 0x2F);
    // Red starts right below zero and green includes zero: till at -0.01 is red, bank at 0 is
    // green. The empty nature of bank reads as "Credit".
    const Case cases[] = {
        {"till", red, "Debit", nullptr, false},
        {"capital", green, "Credit", "Default For: Capital", true},
        {"bank", green, "Credit", "Default For: main_bank", false}, // an empty nature and an unoffered role
    };
    for (const Case &c : cases) {
        openDetail(QString::fromUtf8(c.id));
        auto *current = part<VMonoText>("accountDetailCurrentBalance");
        ASSERT_TRUE(current) << c.id;
        EXPECT_EQ(current->color(), c.balanceColour) << c.id;
        EXPECT_EQ(part<AccountTypeBadge>("accountDetailNatureBadge")->text(), QString::fromUtf8(c.nature)) << c.id;
        EXPECT_EQ(text("accountRoleMarkText"), c.role ? QString::fromUtf8(c.role) : QString()) << c.id;
        EXPECT_EQ(part<QWidget>("accountSystemMark") != nullptr, c.system) << c.id;
        EXPECT_EQ(part<QWidget>("accountLeafMark") != nullptr, true) << c.id;
        // A system account cannot be edited from here.
        EXPECT_EQ(detail()->editButton()->isVisible(), !c.system) << c.id;
    }
}

TEST_F(AccountDetailScreenTest, anEditElsewhereShowsAtOnce)
{
    openDetail(u"till"_qs);
    // Code, type and parent repeat what is stored for till; the new name and the opening balance
    // of 75 are what the waits below look for.
    AccountFields fields;
    fields.code = u"1110"_qs;
    fields.name = u"Front Till"_qs;
    fields.type = u"asset"_qs;
    fields.nature = u"debit"_qs;
    fields.parentId = u"cash"_qs;
    fields.openingBalance = 75;
    await(repo().update(u"till"_qs, fields));
    EXPECT_TRUE(waitUntil([&] { return detail()->title()->text() == u"Front Till"_qs; }));
    // The label is looked up again at each poll, and a missing one counts as not there yet.
    EXPECT_TRUE(waitUntil([&] {
        return part<VMonoText>("accountDetailOpeningBalance") &&
               part<VMonoText>("accountDetailOpeningBalance")->text().contains(u"75"_qs);
    }));

    // A posted voucher moves the current balance.
    execute(db(), u"UPDATE accounts SET current_balance = 10 WHERE id = 'till'"_qs);
    // The balance was written with plain SQL, so the test itself announces the changed table to
    // wake the reads that watch it. At 10 the balance is above zero, hence the green that is
    // waited for.
    db().markTablesChanged({u"accounts"_qs});
    EXPECT_TRUE(waitUntil([&] {
        auto *current = part<VMonoText>("accountDetailCurrentBalance");
        return current && current->color() == QColor(0x38, 0x8E, 0x3C);
    }));
}

// A missing row has a page of its own, apart from a failed read. With no account to name, the
// title falls back to the general one and the edit button is hidden.
TEST_F(AccountDetailScreenTest, anUnknownIdShowsNoAccount)
{
    openDetail(u"nobody"_qs);
    EXPECT_EQ(detail()->page(), AccountDetailScreen::Page::notFound);
    // Searched for from the screen itself, since part() looks only below the body and gives null
    // without one.
    auto *empty = detail()->findChild<VEmptyState *>(u"accountDetailNotFound"_qs);
    EXPECT_EQ(empty->title(), u"No accounts found"_qs);
    EXPECT_EQ(detail()->title()->text(), u"Account Detail"_qs);
    EXPECT_FALSE(detail()->editButton()->isVisible());
}

TEST_F(AccountDetailScreenTest, aFailedReadOffersRetry)
{
    // The table is renamed before the screen opens, so its first read fails. It gets its name back
    // before retry is pressed, or the second read would fail as well.
    execute(db(), u"ALTER TABLE accounts RENAME TO accounts_away"_qs);
    openDetail(u"cash"_qs);
    EXPECT_EQ(detail()->page(), AccountDetailScreen::Page::error);
    EXPECT_FALSE(detail()->errorText()->text().isEmpty());
    execute(db(), u"ALTER TABLE accounts_away RENAME TO accounts"_qs);
    press(detail()->retryButton());
    EXPECT_TRUE(waitUntil([&] { return detail()->page() == AccountDetailScreen::Page::account; }));
    EXPECT_EQ(detail()->title()->text(), u"Cash"_qs);
}

TEST_F(AccountDetailScreenTest, viewTransactionsOpensTheStatementTitledByTheNameOfTheLayout)
{
    struct Case
    {
        bool rtl;
        const char *id;
        const char *title;
    };
    // Cash is titled by its name in the left-to-right layout and by its Arabic name in the other.
    // Till keeps "Till" in both kinds of layout for want of an Arabic name.
    const Case cases[] = {
        {false, "cash", "Cash"}, {true, "cash", "النقدية"}, {true, "till", "Till"}, // no Arabic name
    };
    for (const Case &c : cases) {
        // Lives for one pass of the loop, so the next case starts left to right again. It is set
        // before openDetail so that the screen is built under that layout.
        std::optional<RightToLeft> arabic;
        if (c.rtl)
            arabic.emplace();
        openDetail(QString::fromUtf8(c.id));
        press(part<VButton>("accountViewTransactions"));
        settle();
        EXPECT_EQ(router->currentPath(), u"/accounts/"_qs + QString::fromUtf8(c.id) + u"/statement"_qs) << c.id;
        ASSERT_TRUE(router->currentState()) << c.id;
        // The title travels as the route's extra value, not in the path, which holds only the
        // account id.
        EXPECT_EQ(router->currentState()->extra.toString(), QString::fromUtf8(c.title)) << c.id;
    }
}
