/*
 * Seeds a small chart of accounts, opens the search sheet by clicking its field, and checks what a
 * search lists, what a pick reports and what a dismissal leaves alone. The fixture's tests start
 * from openByClick(), which waits for the first answer, so they begin with a filled list. Later
 * answers arrive through the event loop, so a test waits for the state it expects before it checks
 * further. The plain tests at the end cover the badge and the closed field without opening a
 * sheet.
 */
#include "features/vouchers/ui/widgets/account_search_field.h"
#include "features/vouchers/ui/widgets/account_search_sheet.h"

#include "catalogue_writes.h"
#include "core/db/app_database.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_sheet.h"
#include "test_scope.h"
#include "wait_until.h"

#include "accounts_table.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct Seed
{
    const char *id;
    const char *code;
    const char *name;
    // Null where the account has no Arabic name; the list then falls back to the English one.
    const char *nameAr;
    const char *type;
    bool parent;
    bool active;
};

// A parent and its leaves under 11, a leaf under 12 without an Arabic name, a parent that
// matches 11 by name only, and an inactive leaf that matches everything.
const Seed seeds[] = {
    {"assets", "11", "Current assets", "أصول متداولة", "asset", true, true},
    {"cash", "1101", "Main cash", "الصندوق", "asset", false, true},
    {"bank", "1102", "Bank", "البنك", "asset", false, true},
    {"pay", "2101", "Suppliers", "الموردون", "liability", false, true},
    {"rev", "4101", "Sales 11", nullptr, "revenue", false, true},
    {"group", "5", "Group 11", nullptr, "expense", true, true},
    {"old", "1199", "Old till 11", "قديم", "asset", false, false},
};

// Each test gets its own offline scope with the seeds written before the sheet can ask for them.
// The layout direction is application-wide, so it is put back after every test, also after one
// that failed.
class AccountSearchSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        signInOffline(scope);
        for (const Seed &s : seeds) {
            AccountsCompanion row =
                AccountsCompanion::insert(QString::fromUtf8(s.id), QString::fromUtf8(s.code), QString::fromUtf8(s.name),
                                          QString::fromUtf8(s.type), u"debit"_qs);
            // The null check keeps "no name" apart from an empty name: fromUtf8 on a null pointer
            // gives an empty string, and the optional would then hold a value.
            row.nameAr = s.nameAr ? std::optional<QString>(QString::fromUtf8(s.nameAr)) : std::nullopt;
            row.isParent = s.parent;
            row.active = s.active;
            await(scope.database().insert(row));
        }
    }
    void TearDown() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    // The field in a window, its sheet opened by a click and its first answer in.
    AccountSearchSheet *openByClick()
    {
        auto *layout = new QVBoxLayout(&window);
        field = new AccountSearchField(scope.appScope(), &window);
        layout->addWidget(field);
        // Takes up the spare height, so the field stays at the top of the tall window.
        layout->addStretch(1);
        window.resize(420, 800);
        window.show();
        QTest::mouseClick(field, Qt::LeftButton);
        // Read straight after the click, with no wait, so the sheet has to open while the click is
        // handled.
        AccountSearchSheet *sheet = field->openSheet();
        EXPECT_TRUE(sheet);
        if (sheet) {
            // ASSERT macros need a function that returns void, so this one uses EXPECT and returns
            // the pointer, which may be null; callers assert on it.
            EXPECT_TRUE(waitUntil([&] { return !sheet->isLoading(); }));
        }
        return sheet;
    }
    QStringList listed(AccountSearchSheet *sheet) const
    {
        // Row order is kept, and the names are the model's display text, so they come out in the
        // language the sheet shows.
        QStringList names;
        for (int i = 0; i < sheet->rowCount(); ++i)
            names << sheet->model()->index(i).data().toString();
        return names;
    }
    // Typed as a keyboard would: one key event per character.
    static void type(QLineEdit *input, const QString &text)
    {
        // The events go straight to the input, so keyboard focus plays no part. QLineEdit inserts
        // the text of the event, which is why the key code can stay unknown. Typing "11" makes two
        // text changes, "1" and then "11".
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(input, &press);
        }
    }

    // Declared before the window so that the window, and the field it owns, are destroyed while
    // the scope still exists.
    TestScope scope;
    QWidget window;
    AccountSearchField *field = nullptr;
};

TEST_F(AccountSearchSheetTest, ListsTheActiveLeafAccountsByCodeWithTheNoteAndAFocusedSearch)
{
    AccountSearchSheet *sheet = openByClick();
    ASSERT_TRUE(sheet);
    // Of the seven seeds, "assets" and "group" drop out as parents and "old" as inactive. The rest
    // follow their codes: 1101, 1102, 2101, 4101.
    EXPECT_EQ(listed(sheet), (QStringList{u"Main cash"_qs, u"Bank"_qs, u"Suppliers"_qs, u"Sales 11"_qs}));
    EXPECT_EQ(sheet->searchInput()->placeholderText(), u"Search accounts..."_qs);
    // focusWidget() names the child that holds the focus within this window, even if the platform
    // has not made the window active.
    EXPECT_EQ(window.focusWidget(), sheet->searchInput());
    EXPECT_TRUE(sheet->searchInput()->isClearButtonEnabled());
    auto *host = window.findChild<VSheet *>();
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->dragRange());
    EXPECT_EQ(host->dragRange()->min, 0.5);
    EXPECT_EQ(host->dragRange()->initial, 0.75);
    EXPECT_EQ(host->dragRange()->max, 0.95);
}

TEST_F(AccountSearchSheetTest, ASearchListsLeavesOnlyAndSaysWhenOnlyParentsMatch)
{
    AccountSearchSheet *sheet = openByClick();
    ASSERT_TRUE(sheet);
    struct Case
    {
        const char *search;
        QStringList names;
    };
    // "11" finds 1101 and 1102 by code and "Sales 11" by name, while the matching parents and the
    // inactive till stay out. "Group" matches a parent alone and "till" an inactive leaf alone, so
    // both lists are empty. "sup" finds "Suppliers", so case does not matter.
    const Case cases[] = {
        {"11", {u"Main cash"_qs, u"Bank"_qs, u"Sales 11"_qs}},
        {"Group", {}},
        {"till", {}},
        {"sup", {u"Suppliers"_qs}},
    };
    for (const Case &c : cases) {
        sheet->searchInput()->clear();
        type(sheet->searchInput(), QString::fromUtf8(c.search));
        // Until the answer is in, the list may still hold the names of the case before, so the
        // wait is for the list itself.
        ASSERT_TRUE(waitUntil([&] { return listed(sheet) == c.names; })) << c.search;
        EXPECT_EQ(sheet->emptyState()->isVisible(), c.names.isEmpty()) << c.search;
        if (c.names.isEmpty()) {
            EXPECT_EQ(sheet->emptyState()->title(), u"No accounts found"_qs);
        }
    }
}

TEST_F(AccountSearchSheetTest, APickHandsBackTheIdTheNameAsShownAndTheCode)
{
    // Set before the sheet opens, because the direction decides which language its names and
    // placeholder use.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    AccountSearchSheet *sheet = openByClick();
    ASSERT_TRUE(sheet);
    // Arabic names where there are some, the English name where there is none.
    EXPECT_EQ(listed(sheet), (QStringList{u"الصندوق"_qs, u"البنك"_qs, u"الموردون"_qs, u"Sales 11"_qs}));
    EXPECT_EQ(sheet->searchInput()->placeholderText(), u"بحث في الحسابات..."_qs);

    QSignalSpy picks(field, &AccountSearchField::selected);
    QAbstractItemView *list = sheet->list();
    // Item rectangles are in viewport coordinates and the viewport receives the mouse, so the
    // click goes there and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(sheet->model()->index(0)).center());
    ASSERT_EQ(picks.size(), 1);
    // The arguments are id, name and code; the name is the Arabic one because that is what the row
    // showed.
    EXPECT_EQ(picks[0], (QVariantList{u"cash"_qs, u"الصندوق"_qs, u"1101"_qs}));
    // The field shows what its caller sets, not the pick by itself.
    EXPECT_EQ(field->selectedAccountId(), u""_qs);
    EXPECT_TRUE(waitUntil([&] { return !field->openSheet(); }));
}

TEST_F(AccountSearchSheetTest, DismissingTheSheetPicksNothing)
{
    AccountSearchSheet *sheet = openByClick();
    ASSERT_TRUE(sheet);
    // Gives the field a selection to lose, so the last check can tell "left alone" from "was empty
    // anyway".
    field->setSelection(u"bank"_qs, u"Bank"_qs);
    QSignalSpy picks(field, &AccountSearchField::selected);
    auto *host = window.findChild<VSheet *>();
    ASSERT_TRUE(host);
    QTest::keyClick(host, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !field->openSheet(); }));
    // Counted after the sheet has gone, so a pick sent while it closes would be seen too.
    EXPECT_EQ(picks.size(), 0);
    EXPECT_EQ(field->selectedAccountId(), u"bank"_qs);
}

// Each keystroke asks anew; the list only ever shows the newest search's answer, so a slow
// answer to "1" cannot overwrite the list of "11".
TEST_F(AccountSearchSheetTest, AnAnswerToAnOlderSearchNeverReplacesANewerOne)
{
    AccountSearchSheet *sheet = openByClick();
    ASSERT_TRUE(sheet);
    QStringList shown;
    // Records the list at every model reset, so an outdated answer is caught even if a newer one
    // replaces it at once.
    QObject::connect(sheet->model(), &QAbstractItemModel::modelReset, sheet,
                     [&] { shown << listed(sheet).join(u'|'); });
    // Both searches are asked before either answer is in.
    type(sheet->searchInput(), u"2"_qs);
    // The box now holds "21", which finds code 2101, "Suppliers". No events are processed between
    // the two keys.
    type(sheet->searchInput(), u"1"_qs);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    // Extra rounds give a late answer to "2" the chance to arrive. If it reached the model, its
    // reset would add a second entry and the comparison would fail.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringList{u"Suppliers"_qs});
}

// The badge keeps at most three characters of the code, so "110101" becomes "110" and "11" stays
// whole. Types match exactly: "Asset" with a capital gets the same fallback colour as an empty
// type.
TEST(AccountSearchBadge, TheCodeAndTheTypeColour)
{
    EXPECT_EQ(AccountSearchModel::badgeText(u"11"_qs), u"11"_qs);
    EXPECT_EQ(AccountSearchModel::badgeText(u"110101"_qs), u"110"_qs);
    struct Case
    {
        const char *type;
        quint32 rgb;
    };
    const Case cases[] = {{"asset", 0x3B82F6},   {"liability", 0xEF4444}, {"equity", 0x8B5CF6}, {"revenue", 0x22C55E},
                          {"expense", 0xF59E0B}, {"Asset", 0x64748B},     {"", 0x64748B}};
    for (const Case &c : cases)
        EXPECT_EQ(AccountSearchModel::typeColor(QString::fromUtf8(c.type)), QColor::fromRgb(c.rgb)) << c.type;
}

// Compares rendered pixels, which is why both fields get the same size. A name without an id must
// look just like the untouched field; the second comparison, with an id, proves that the images do
// differ once something is selected.
TEST(AccountSearchFieldLook, AnEmptyIdShowsThePlaceholderWhateverTheName)
{
    TestScope scope;
    AccountSearchField blank(scope.appScope());
    AccountSearchField named(scope.appScope());
    blank.resize(260, 60);
    named.resize(260, 60);
    named.setSelection(QString(), u"Main cash"_qs);
    EXPECT_EQ(named.grab().toImage(), blank.grab().toImage());
    named.setSelection(u"cash"_qs, u"Main cash"_qs);
    EXPECT_NE(named.grab().toImage(), blank.grab().toImage());
}

} // namespace
