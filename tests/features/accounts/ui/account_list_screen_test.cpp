/*
 * Drives the chart of accounts with mouse and keys, and checks its tree, its flat search list, the
 * type chips and the outcome of deletions. The fixture stores a fixed chart before the screen
 * opens, and its helpers find rows by account id in whichever model is on show, the tree or the
 * flat list of a search. Results arrive some time after the action that asked for them, so the
 * tests wait for a condition before they use a row. The search text and the chosen type outlive
 * the screen.
 */
#include "features/accounts/ui/screens/account_list_screen.h"

#include "account_screens_fixture.h"
#include "features/accounts/providers/account_providers.h"
#include "features/accounts/ui/widgets/account_filter_chip.h"
#include "features/accounts/ui/widgets/account_row_delegate.h"
#include "features/accounts/ui/widgets/account_tree_model.h"
#include "features/accounts/ui/widgets/account_tree_view.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"

using namespace account_screens;

namespace {
// Roots of four types; a group with a sub-group and two leaves (one negative), an empty group, a
// leaf root that the server gave a child of another type, a system leaf, and a deleted leaf.
void listScreenStoreChart(AppDatabase &db)
{
    // Five of these are active roots: assets, empty-group, payables, capital and rent. A closed,
    // unfiltered tree therefore has five rows, the number that several tests count on. A root
    // added here changes those counts.
    store(db, {
                  {"assets", "1000", "Assets", "asset", nullptr, "الأصول", 0, true},
                  {"cash", "1100", "Cash", "asset", "assets", "النقدية", 0, true},
                  {"till", "1110", "Till", "asset", "cash", "الصندوق", -250.5},
                  {"float", "1120", "Card Float", "asset", "cash", nullptr, 1234567.891},
                  {"empty-group", "1900", "Empty Group", "asset", nullptr, nullptr, 0, true},
                  {"payables", "2000", "Payables", "liability", nullptr, "الذمم", -1500},
                  {"supplier", "2100", "Supplier A", "expense", "payables"},
                  {"capital", "3000", "Capital", "equity", nullptr, nullptr, 0, false, true},
                  {"rent", "5000", "Rent", "expense"},
                  {"gone", "5001", "Gone", "expense", nullptr, nullptr, 0, false, false, nullptr, "debit", false},
              });
}

class AccountListScreenTest : public AccountScreensTest
{
protected:
    void SetUp() override
    {
        AccountScreensTest::SetUp();
        listScreenStoreChart(db());
    }

    AccountListScreen *screen() const { return window.findChild<AccountListScreen *>(); }
    // Any page other than loading will do, the empty one included. The rows' child counts may
    // still be on their way; childCountKnown waits for those.
    bool listed()
    {
        return waitUntil([&] { return screen() && screen()->page() != AccountListScreen::Page::loading; });
    }
    void openChart()
    {
        open(u"/accounts"_qs);
        ASSERT_TRUE(listed());
    }
    // Looked up anew at each use, as a stored index could go stale when the model changes. It is
    // invalid while the account has no row, for instance below a closed parent.
    QModelIndex indexOf(const QString &id) const
    {
        return screen()->isFlat() ? screen()->listModel()->indexOf(id) : screen()->treeModel()->indexOf(id);
    }
    // The codes of the rows as shown, top to bottom, each indented by its depth.
    QStringList shownRows() const
    {
        QStringList out;
        QAbstractItemModel *model = screen()->view()->model();
        // A std::function, so that the lambda can call itself. It walks whatever model the view
        // has, tree or flat, and does not ask which rows are expanded: it relies on the model
        // holding no children for a closed row.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int i = 0; i < model->rowCount(parent); ++i) {
                const QModelIndex at = model->index(i, 0, parent);
                // Two spaces for each level: Till lies below Cash and Assets, at depth 2, and
                // reads as four spaces and "Till".
                out << QString(at.data(AccountRowRoles::depth).toInt() * 2, u' ') + at.data().toString();
                walk(at);
            }
        };
        // An empty index stands for the root of the model, so the walk starts with the top rows.
        walk({});
        return out;
    }
    void tap(const QString &id, AccountTreeView::Part part = AccountTreeView::Part::row)
    {
        const QModelIndex at = indexOf(id);
        ASSERT_TRUE(at.isValid()) << id.toStdString();
        // The point is null when the row does not have that part, such as the remove button of a
        // system account; the tap then fails here instead of clicking somewhere else.
        const QPoint point = screen()->view()->pointOf(at, part);
        ASSERT_FALSE(point.isNull()) << id.toStdString();
        // Sent to the viewport, because that is the widget in which an item view receives its
        // mouse events.
        QTest::mouseClick(screen()->view()->viewport(), Qt::LeftButton, {}, point);
        settle();
    }
    // A negative count means that the children have not been read yet; 0 is a real answer, that of
    // an account without any.
    bool childCountKnown(const QString &id)
    {
        return waitUntil([&] { return indexOf(id).data(AccountRowRoles::childCount).toInt() >= 0; });
    }
    // Clears the field with key strokes and types the new text, so the search runs as it does for
    // a user. With several letters a shorter text may be searched on the way, "C" before "Cash",
    // so callers have to wait for the final rows.
    void search(const QString &text)
    {
        VSearchBar *bar = screen()->searchBar();
        bar->setDebounce(std::chrono::milliseconds(0));
        bar->lineEdit()->selectAll();
        QTest::keyClick(bar->lineEdit(), Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(bar->lineEdit(), text);
    }
    // The layout and the end of loading are awaited together. The rows themselves may still be
    // those of an earlier text, so tests wait for them separately.
    bool showsFlat(bool flat)
    {
        return waitUntil(
            [&] { return screen()->isFlat() == flat && screen()->page() != AccountListScreen::Page::loading; });
    }
    // Checks the wording of the question, then presses one of its buttons. It waits until the
    // dialog is gone, so that the next tap reaches the list again.
    void answer(bool confirm)
    {
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        EXPECT_EQ(dialog()->title(), u"Delete"_qs);
        EXPECT_EQ(dialog()->message(), u"Are you sure you want to delete this account?"_qs);
        EXPECT_TRUE(dialog()->isDestructive());
        press(confirm ? dialog()->confirmButton() : dialog()->cancelButton());
        ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
        settle();
    }
    // The same service that the screen reads children through, which lets a test see what is being
    // watched without touching the view.
    AccountChildrenStreams &children() { return scope.appScope().service<AccountChildrenStreams>(); }
};
} // namespace

TEST_F(AccountListScreenTest, theTreeReadsOneLevelAheadOfWhatItShowsAndOpensLevelByLevel)
{
    openChart();
    EXPECT_EQ(screen()->page(), AccountListScreen::Page::rows);
    // Roots are grouped by type and sorted by code within it: both assets first, then equity,
    // expense and liability. That is why Payables, code 2000, stands below Rent, code 5000.
    EXPECT_EQ(shownRows(), (QStringList{u"Assets"_qs, u"Empty Group"_qs, u"Capital"_qs, u"Rent"_qs, u"Payables"_qs}));
    // Every shown row watches its children; nothing below them is read yet.
    EXPECT_TRUE(children().isWatching(u"assets"_qs));
    EXPECT_TRUE(children().isWatching(u"payables"_qs));
    // Cash is a child of a closed row and so not on show; it is read as a child of Assets, but its
    // own children are not.
    EXPECT_FALSE(children().isWatching(u"cash"_qs));
    ASSERT_TRUE(childCountKnown(u"assets"_qs));
    // Only direct children count: Cash, and not Till or Card Float below it.
    EXPECT_EQ(indexOf(u"assets"_qs).data(AccountRowRoles::childCount).toInt(), 1);

    tap(u"assets"_qs);
    ASSERT_TRUE(waitUntil([&] { return shownRows().contains(u"  Cash"_qs); }));
    EXPECT_TRUE(children().isWatching(u"cash"_qs));
    // Opening Assets brings Cash on show and so has its children watched. Till is not on show yet,
    // and the reads stop one level ahead.
    EXPECT_FALSE(children().isWatching(u"till"_qs));
    tap(u"cash"_qs);
    ASSERT_TRUE(waitUntil([&] { return shownRows().contains(u"    Till"_qs); }));
    EXPECT_EQ(shownRows(), (QStringList{u"Assets"_qs, u"  Cash"_qs, u"    Till"_qs, u"    Card Float"_qs,
                                        u"Empty Group"_qs, u"Capital"_qs, u"Rent"_qs, u"Payables"_qs}));

    // Closed, a row forgets its sub-tree; opened again, its children start closed.
    tap(u"assets"_qs);
    EXPECT_EQ(shownRows().size(), 5);
    // Cash was open when Assets was closed. It comes back closed, so Till must not reappear with
    // it.
    tap(u"assets"_qs);
    ASSERT_TRUE(waitUntil([&] { return shownRows().contains(u"  Cash"_qs); }));
    EXPECT_FALSE(shownRows().contains(u"    Till"_qs));
    EXPECT_EQ(router->currentPath(), u"/accounts"_qs);
}

TEST_F(AccountListScreenTest, aTreeTapOpensARowWithChildrenOrAParentAndOtherwiseTheDetail)
{
    openChart();
    struct Case
    {
        const char *id;
        bool opensDetail;
        const char *shownBelow; // the first row shown under it, when it expands
    };
    const Case cases[] = {
        {"empty-group", false, nullptr},     // a parent without children toggles and shows nothing
        {"payables", false, "  Supplier A"}, // not a parent, but the server gave it a child
        {"rent", true, nullptr},
    };
    for (const Case &c : cases) {
        const QString id = QString::fromUtf8(c.id);
        // What a tap does hangs on the number of children, so that number must be known first;
        // otherwise the result would depend on timing.
        ASSERT_TRUE(childCountKnown(id)) << c.id;
        const int before = int(shownRows().size());
        tap(id);
        if (c.opensDetail) {
            EXPECT_EQ(router->currentPath(), u"/accounts/detail/"_qs + id) << c.id;
            // Goes back to the chart and waits for it, since the next case taps a row there.
            router->pop();
            settle();
            ASSERT_TRUE(listed());
            continue;
        }
        EXPECT_EQ(router->currentPath(), u"/accounts"_qs) << c.id;
        EXPECT_TRUE(screen()->treeModel()->isExpanded(indexOf(id))) << c.id;
        if (c.shownBelow) {
            EXPECT_TRUE(waitUntil([&] { return shownRows().contains(QString::fromUtf8(c.shownBelow)); })) << c.id;
        } else {
            // The empty group counts as expanded, yet the number of rows stays what it was before
            // the tap.
            EXPECT_EQ(int(shownRows().size()), before) << c.id;
        }
    }
}

TEST_F(AccountListScreenTest, parentsShowNoBalanceAndASystemAccountHasALockInsteadOfButtons)
{
    openChart();
    AccountTreeView *view = screen()->view();
    // Asks the delegate for the rectangles it would lay out for a row, with an option made by
    // hand. A null rectangle means that the row does not have that part.
    auto partsOf = [&](const QString &id) {
        QStyleOptionViewItem option;
        option.rect = view->visualRect(indexOf(id));
        option.direction = Qt::LeftToRight;
        option.widget = view;
        return view->rowDelegate()->parts(option, indexOf(id));
    };
    EXPECT_TRUE(partsOf(u"assets"_qs).balance.isNull());
    EXPECT_FALSE(partsOf(u"rent"_qs).balance.isNull());
    const AccountRowDelegate::Parts system = partsOf(u"capital"_qs);
    EXPECT_FALSE(system.lock.isNull());
    EXPECT_TRUE(system.edit.isNull());
    EXPECT_TRUE(system.remove.isNull());
    EXPECT_TRUE(view->pointOf(indexOf(u"capital"_qs), AccountTreeView::Part::remove).isNull());

    // A tap on the edit button goes to the edit form; elsewhere on this row it would open the
    // detail.
    tap(u"rent"_qs, AccountTreeView::Part::edit);
    EXPECT_EQ(router->currentPath(), u"/accounts/edit/rent"_qs);
}

TEST_F(AccountListScreenTest, aChangeToAShownAccountReachesItsRowWithoutClosingTheTree)
{
    openChart();
    tap(u"assets"_qs);
    ASSERT_TRUE(waitUntil([&] { return indexOf(u"cash"_qs).isValid(); }));
    tap(u"cash"_qs);
    ASSERT_TRUE(waitUntil([&] { return indexOf(u"till"_qs).isValid(); }));

    execute(db(), u"UPDATE accounts SET current_balance = ? WHERE id = 'till'"_qs, {42.0});
    // Plain SQL wrote the balance, so the table has to be announced as changed for the watching
    // reads to run again.
    db().markTablesChanged({u"accounts"_qs});
    EXPECT_TRUE(waitUntil([&] { return indexOf(u"till"_qs).data(AccountRowRoles::balance).toDouble() == 42.0; }));
    // Had the change rebuilt the tree from scratch, Cash would be closed now.
    EXPECT_TRUE(screen()->treeModel()->isExpanded(indexOf(u"cash"_qs)));

    // A new child appears under its open parent, in code order.
    AccountFields fields;
    // Code 1115 falls between Till at 1110 and Card Float at 1120, so the new row has to land in
    // the middle and not at the end.
    fields.code = u"1115"_qs;
    fields.name = u"Safe"_qs;
    fields.type = u"asset"_qs;
    fields.nature = u"debit"_qs;
    fields.parentId = u"cash"_qs;
    await(repo().create(fields));
    EXPECT_TRUE(waitUntil([&] {
        // Assets and Cash are rows 0 and 1, so the three children of Cash are rows 2 to 4.
        return shownRows().mid(2, 3) == QStringList{u"    Till"_qs, u"    Safe"_qs, u"    Card Float"_qs};
    })) << shownRows().join(u'|').toStdString();
}

TEST_F(AccountListScreenTest, aSearchListsMatchesFlatAndItsRowsOpenTheDetail)
{
    openChart();
    struct Case
    {
        const char *text;
        QStringList names;
    };
    // Codes and names are both searched: "11" is found in 1100, 1110 and 1120, and the single
    // space in the three names of two words. Matches at different depths stand side by side,
    // without their parents.
    const Case cases[] = {
        {"11", {u"Cash"_qs, u"Till"_qs, u"Card Float"_qs}},
        {" ", {u"Card Float"_qs, u"Empty Group"_qs, u"Supplier A"_qs}}, // spaces search too
        {"zzz", {}},
    };
    for (const Case &c : cases) {
        search(QString::fromUtf8(c.text));
        ASSERT_TRUE(showsFlat(true)) << c.text;
        // The whole list is compared, in order, until it fits; the rows of the previous text may
        // still be there at first.
        ASSERT_TRUE(waitUntil([&] {
            QStringList names;
            for (int i = 0; i < screen()->listModel()->rowCount(); ++i)
                names << screen()->listModel()->index(i).data().toString();
            return names == c.names;
        })) << c.text;
        if (c.names.isEmpty()) {
            EXPECT_EQ(screen()->page(), AccountListScreen::Page::empty) << c.text;
            EXPECT_EQ(screen()->emptyState()->title(), u"No accounts found"_qs);
        }
    }
    search(u"Cash"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen()->listModel()->rowCount() == 1; }));
    tap(u"cash"_qs); // a parent account opens its detail from the flat list
    EXPECT_EQ(router->currentPath(), u"/accounts/detail/cash"_qs);
    router->pop();
    settle();
    ASSERT_TRUE(listed());

    search(QString());
    EXPECT_TRUE(showsFlat(false));
    // Back in the tree, the five roots are all closed.
    EXPECT_EQ(shownRows().size(), 5);
}

TEST_F(AccountListScreenTest, theKeptSearchIsShownInTheFieldWhenTheChartIsBuiltAgain)
{
    openChart();
    search(u"Till"_qs);
    ASSERT_TRUE(showsFlat(true));
    // Leaving for another route and coming back builds the screen anew, so the text has to come
    // from something that outlives it, and the field and the flat list must both pick it up.
    open(u"/vouchers"_qs);
    open(u"/accounts"_qs);
    ASSERT_TRUE(listed());
    EXPECT_EQ(screen()->searchBar()->text(), u"Till"_qs);
    EXPECT_TRUE(screen()->isFlat());
    ASSERT_TRUE(waitUntil([&] { return screen()->listModel()->rowCount() == 1; }));
}

TEST_F(AccountListScreenTest, theTypeChipsNarrowTheRootsAndLiveForTheRun)
{
    openChart();
    // The chip without a type stands for all accounts and is the one chosen at the start.
    EXPECT_TRUE(screen()->chip(std::nullopt)->isSelected());
    press(screen()->chip(u"liability"_qs));
    ASSERT_TRUE(waitUntil([&] { return shownRows() == QStringList{u"Payables"_qs}; }));
    EXPECT_TRUE(screen()->chip(u"liability"_qs)->isSelected());
    EXPECT_FALSE(screen()->chip(std::nullopt)->isSelected());
    // The children of a shown root are all shown, whatever their type.
    tap(u"payables"_qs);
    EXPECT_TRUE(waitUntil([&] { return shownRows() == QStringList{u"Payables"_qs, u"  Supplier A"_qs}; }));

    // Tapping the chosen chip again changes nothing; the flat list is narrowed too.
    press(screen()->chip(u"liability"_qs));
    EXPECT_TRUE(screen()->chip(u"liability"_qs)->isSelected());
    // Payables is the only match left. Supplier A has the letter too, but it is an expense: the
    // flat list filters each account by type, whereas the tree filters roots only. The match also
    // ignores case, as Payables has just a small "a".
    search(u"A"_qs);
    ASSERT_TRUE(showsFlat(true));
    EXPECT_TRUE(waitUntil([&] { return screen()->listModel()->rowCount() == 1; }));
    search(QString());
    ASSERT_TRUE(showsFlat(false));

    open(u"/vouchers"_qs);
    open(u"/accounts"_qs);
    ASSERT_TRUE(listed());
    EXPECT_TRUE(screen()->chip(u"liability"_qs)->isSelected());
    press(screen()->chip(std::nullopt));
    EXPECT_TRUE(waitUntil([&] { return shownRows().size() == 5; }));
}

TEST_F(AccountListScreenTest, anEmptyChartOffersToAddAnAccount)
{
    // Done before the screen is opened, so its first read already finds no active account and no
    // change has to be announced.
    execute(db(), u"UPDATE accounts SET active = 0"_qs);
    openChart();
    EXPECT_EQ(screen()->page(), AccountListScreen::Page::empty);
    EXPECT_EQ(screen()->emptyState()->title(), u"No accounts found"_qs);
    EXPECT_EQ(screen()->emptyState()->actionLabel(), u"Add Account"_qs);
    press(screen()->addButton());
    EXPECT_EQ(router->currentPath(), u"/accounts/add"_qs);
}

TEST_F(AccountListScreenTest, aDeletionIsAskedForAndEveryOutcomeIsSaid)
{
    // An account whose creation is on its way to the server, so its deletion is refused.
    AccountFields sending;
    sending.code = u"6000"_qs;
    sending.name = u"Sending"_qs;
    sending.type = u"expense"_qs;
    sending.nature = u"debit"_qs;
    const QString sendingId = await(repo().create(sending));
    // The creation was queued by create(). Marking it as in progress has the same effect as a send
    // under way, without needing a server.
    execute(db(), u"UPDATE sync_queue SET status = 'in_progress'"_qs);
    openChart();

    struct Case
    {
        const char *what;
        QString id;
        bool confirm;
        std::function<void()> before;
        QString message; // empty: nothing said
        bool deleted;
    };
    // The order matters: the storage failure installs a trigger that stays until the last case
    // drops it. Rent can serve twice because neither the cancelled nor the failed deletion removes
    // it. Assets is confirmed like the others, so its refusal comes after the question and not
    // instead of it.
    const Case cases[] = {
        {"cancelled", u"rent"_qs, false, {}, QString(), false},
        {"has children",
         u"assets"_qs,
         true,
         {},
         u"Cannot delete an account that has sub-accounts. Please delete the sub-accounts first."_qs,
         false},
        {"being sent", sendingId, true, {}, u"Error: Account is being sent to the server; try again shortly"_qs, false},
        {"storage failure", u"rent"_qs, true,
         [&] {
             // The trigger blocks updates, not deletes, because deleting an account clears its
             // active flag and keeps the row.
             execute(db(), u"CREATE TRIGGER refuse_accounts BEFORE UPDATE ON accounts "
                           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"_qs);
         },
         u"disk is full"_qs, false},
        {"confirmed", u"empty-group"_qs, true, [&] { execute(db(), u"DROP TRIGGER refuse_accounts"_qs); }, u"Delete"_qs,
         true},
    };
    for (const Case &c : cases) {
        if (c.before)
            c.before();
        // Toasts of the previous case would otherwise be counted with those of this one.
        clearToasts();
        ASSERT_TRUE(waitUntil([&] { return indexOf(c.id).isValid(); })) << c.what;
        tap(c.id, AccountTreeView::Part::remove);
        answer(c.confirm);
        if (c.message.isEmpty()) {
            // Gives a message time to appear, so that the empty list means something.
            settle();
            EXPECT_TRUE(toasts().isEmpty()) << c.what;
        } else {
            EXPECT_TRUE(waitUntil([&] {
                const QStringList said = toasts();
                // Exactly one toast is allowed. It either equals the message or starts with
                // "Error: " and contains it, which covers the storage failure, where the
                // database's own text is wrapped in more words.
                return said.size() == 1 &&
                       (said[0] == c.message || (said[0].startsWith(u"Error: "_qs) && said[0].contains(c.message)));
            })) << c.what
                << ": " << toasts().join(u'|').toStdString();
        }
        // Read from the table and not from the screen: a refused or failed deletion must leave the
        // account active there too.
        EXPECT_EQ(row(c.id)->active, !c.deleted) << c.what;
    }
    EXPECT_TRUE(waitUntil([&] { return !indexOf(u"empty-group"_qs).isValid(); }));
}

TEST_F(AccountListScreenTest, aSystemAccountIsRefusedWithoutAsking)
{
    openChart();
    // Called directly, because a system row has no remove button to tap. The refusal must come as
    // a toast, with no dialog opened first.
    screen()->confirmDelete(*row(u"capital"_qs));
    EXPECT_TRUE(toastSays(u"Cannot delete a system account."_qs));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(row(u"capital"_qs)->active);
}

TEST_F(AccountListScreenTest, theArabicChartShowsArabicNamesOrTheNameWhenThereIsNone)
{
    // Declared before the chart opens so that the screen is built under this layout, and kept
    // alive until the test ends.
    RightToLeft arabic;
    openChart();
    EXPECT_EQ(screen()->findChild<VText *>(u"accountsTitle"_qs)->text(), u"شجرة الحسابات"_qs);
    // The order is that of the left-to-right chart: rows are sorted by type and code, not by the
    // name on show.
    EXPECT_EQ(shownRows(), (QStringList{u"الأصول"_qs, u"Empty Group"_qs, u"Capital"_qs, u"Rent"_qs, u"الذمم"_qs}));
    const QModelIndex assets = indexOf(u"assets"_qs);
    const QStyleOptionViewItem option = [&] {
        QStyleOptionViewItem o;
        o.rect = screen()->view()->visualRect(assets);
        // Set by hand, because the delegate takes its direction from the option it is given.
        o.direction = Qt::RightToLeft;
        o.widget = screen()->view();
        return o;
    }();
    const AccountRowDelegate::Parts parts = screen()->view()->rowDelegate()->parts(option, assets);
    // The arrow and code start at the right; the buttons end at the left.
    EXPECT_GT(parts.arrow.left(), parts.name.right());
    EXPECT_LT(parts.remove.right(), parts.name.left());
}
