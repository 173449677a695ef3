/*
 * Drives the category list and the add/edit form through the app's own routes and checks the
 * result in three places: what the window shows, what the database row holds and what is queued as
 * a change. SetUp fills the test scope's database, and open then builds the router and the window.
 * From there a test acts as a user would, with helpers that click, type, choose and answer
 * dialogs. Database answers reach the widgets through the event loop, so a test has to wait for a
 * state with waitUntil before it reads widgets that depend on it.
 */
#include "features/categories/ui/screens/add_edit_category_screen.h"
#include "features/categories/ui/screens/category_list_screen.h"

#include "app/app_routes.h"
#include "catalogue_writes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/theme/app_motion.h"
#include "features/categories/data/category_repository.h"
#include "features/categories/providers/category_search.h"
#include "features/categories/ui/widgets/category_count_pill.h"
#include "features/categories/ui/widgets/category_flat_tile.h"
#include "features/categories/ui/widgets/category_tile_column.h"
#include "features/categories/ui/widgets/category_tree_tile.h"
#include "profiles.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {
// One category row to insert. A null nameAr or parent means the row has none, and each parent
// stands before its children in the array.
struct Seed
{
    const char *id;
    const char *name;
    const char *nameAr;
    const char *parent;
    int sortOrder;
};

// Three levels under Food, two children under Drinks, a leaf root and a deleted root.
const Seed seeds[] = {
    {"food", "Food", "أغذية", nullptr, 0},      {"drinks", "Drinks", "مشروبات", nullptr, 1},
    {"home", "Household", nullptr, nullptr, 2}, {"dairy", "Dairy", "ألبان", "food", 12},
    {"cheese", "Cheese", "أجبان", "dairy", 0},  {"juice", "Juice", "عصائر", "drinks", 0},
    {"water", "Water", "مياه", "drinks", 1},
};

// The catalogue's routes in a signed-in window (role 1, nothing answering, engine paused), at
// "/categories" unless told otherwise.
class CategoryScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Signing in and setting the profile come before open, so the routes are built for a user
        // who is already there.
        signInOffline(scope);
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
        for (const Seed &s : seeds) {
            CategoriesCompanion row = CategoriesCompanion::insert(QString::fromUtf8(s.id), QString::fromUtf8(s.name));
            // The null pointer is checked first because QString::fromUtf8(nullptr) gives a null
            // string, which would leave the optional filled instead of empty.
            row.nameAr = s.nameAr ? std::optional<QString>(QString::fromUtf8(s.nameAr)) : std::nullopt;
            row.parentId = s.parent ? std::optional<QString>(QString::fromUtf8(s.parent)) : std::nullopt;
            row.sortOrder = qint64(s.sortOrder);
            // The rows go straight into the database instead of through the repository, so the
            // change queue starts empty and a test can count just what the screens add to it.
            row.synced = true;
            await(db().insert(row));
        }
        // An eighth row that is inactive. It must not turn up in the tree, the flat list or the
        // parent choices, yet it counts in an unfiltered select, hence the std::size(seeds) + 1 in
        // later tests.
        CategoriesCompanion gone = CategoriesCompanion::insert(u"gone"_qs, u"Gone"_qs);
        gone.active = false;
        await(db().insert(gone));
    }

    // Without settling, the screen has not yet heard back from the database.
    void open(const QString &location = u"/categories"_qs, bool settled = true)
    {
        // The router is made here and not in SetUp, so a test can first change the layout
        // direction, the view mode or the table itself. Call this once per test: the window can
        // take just one layout.
        router = AppRoutes::makeRouter(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.resize(900, 900);
        window.show();
        router->go(location);
        if (settled)
            settle();
    }
    void settle()
    {
        // processEvents does not carry out deleteLater requests when no event loop is running, so
        // they are sent by hand. Handling one event may post others, hence several rounds.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    AppDatabase &db() { return scope.database(); }
    CategoryRepository &repo() { return scope.appScope().service<CategoryRepository>(); }
    // Also finds a deactivated category, which is how the deletion tests read active as false.
    std::optional<Category> row(const QString &id) { return await(repo().getById(id)); }
    // Null until the route has built the screen, as is form(), so wait with listShown or
    // formLoaded before using the result.
    CategoryListScreen *list() const { return window.findChild<CategoryListScreen *>(); }
    AddEditCategoryScreen *form() const { return window.findChild<AddEditCategoryScreen *>(); }

    // True for whatever view follows loading, so an empty list or an error counts as shown too.
    // Tests that care check view() afterwards.
    bool listShown()
    {
        return waitUntil([&] {
            return list() && list()->isVisible() && list()->page()->view() != SearchableListPage::View::loading;
        });
    }
    // Waits for the parent box, which appears once its choices have been read. When they cannot be
    // read the box stays hidden and this would time out, so the last test waits for something
    // else.
    bool formLoaded()
    {
        return waitUntil([&] { return form() && form()->isVisible() && form()->parentBox()->isVisible(); });
    }
    // Gives the top level in the order shown, and an empty list while there is no tree column. The
    // list screen must already exist.
    QStringList rootNames()
    {
        QStringList names;
        if (CategoryTileColumn *roots = list()->treeColumn())
            for (CategoryTreeTile *tile : roots->tiles())
                names << tile->category().name;
        return names;
    }
    // Looks through the whole window by object name. The tile of a nested category is missing
    // until its parent has been opened, so callers wait for a non-null result first.
    CategoryTreeTile *tile(const QString &id)
    {
        return window.findChild<CategoryTreeTile *>(u"categoryTreeTile:"_qs + id);
    }
    QStringList flatNames()
    {
        QStringList names;
        for (CategoryFlatTile *t : list()->findChildren<CategoryFlatTile *>())
            names << t->category().name;
        return names;
    }
    // The "no parent" entry comes first. The categories follow from every level mixed, by sort
    // order and then by name, without the one being edited and those below it.
    QStringList parentChoices()
    {
        QStringList names;
        for (int i = 0; i < form()->parentBox()->count(); ++i)
            names << form()->parentBox()->itemText(i);
        return names;
    }
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so it
    // is emitted by hand. A failed ASSERT here leaves just this helper, and the test itself goes
    // on.
    void choose(QComboBox *box, const QString &text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Typed as a keyboard would: QTest's key clicks take ASCII only, so the text comes as one
    // key event carrying it.
    void type(VTextField *field, const QString &text)
    {
        // Selecting everything and pressing Backspace empties the field, so the new text replaces
        // the old one. For an empty text that is already the whole job.
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        if (text.isEmpty())
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(field->lineEdit(), &press);
    }
    // With no position given, QTest clicks the centre of the widget, so pressing a row must not
    // hit a button placed there.
    void press(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Waits for the dialog to appear and, after the click, to be gone. Without the second wait a
    // following call could find the old dialog and press its button again.
    void answer(bool confirm)
    {
        ASSERT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() != nullptr; }));
        auto *dialog = window.findChild<VConfirmDialog *>();
        EXPECT_EQ(dialog->title(), u"Delete"_qs);
        EXPECT_EQ(dialog->message(), u"Are you sure you want to delete this category?"_qs);
        EXPECT_TRUE(dialog->isDestructive());
        press(confirm ? dialog->confirmButton() : dialog->cancelButton());
        ASSERT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() == nullptr; }));
        settle();
    }
    // Looks for the exact text in every toast present, so a message expected twice in one test
    // cannot show which action raised it.
    bool toastSays(const QString &message)
    {
        return waitUntil([&] {
            for (VToast *toast : window.findChildren<VToast *>())
                if (toast->message() == message)
                    return true;
            return false;
        });
    }
    void search(const QString &text)
    {
        VSearchBar *bar = list()->page()->searchBar();
        // With no debounce the search starts without the usual pause after typing. The result
        // still arrives later, so callers wait for the list to change.
        bar->setDebounce(std::chrono::milliseconds(0));
        bar->lineEdit()->selectAll();
        QTest::keyClick(bar->lineEdit(), Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(bar->lineEdit(), text);
    }

    // Members are destroyed in reverse order: the router and the window with its screens go before
    // the scope whose database and services they use.
    AppMotion::Override motionOff;
    TestScope scope;
    QWidget window;
    std::unique_ptr<Router> router;
};
} // namespace

TEST_F(CategoryScreensTest, theTreeOpensLevelByLevelAndALeafOpensItsForm)
{
    open();
    ASSERT_TRUE(listShown());
    EXPECT_TRUE(list()->showsTree());
    EXPECT_EQ(rootNames(), (QStringList{u"Food"_qs, u"Drinks"_qs, u"Household"_qs}));
    // The tile is there before its children have been counted, so the count is waited for on its
    // own.
    ASSERT_TRUE(waitUntil([&] { return tile(u"drinks"_qs)->childCount() == 2; }));
    struct Row
    {
        const char *id;
        int count; // 0: no pill and no arrow
    };
    for (const Row &r : {Row{"food", 1}, Row{"drinks", 2}, Row{"home", 0}}) {
        CategoryTreeTile *t = tile(QString::fromUtf8(r.id));
        // An empty optional means not counted yet, while 0 means a known leaf. Checking the pill
        // of Household before the count is in would pass for the wrong reason.
        ASSERT_TRUE(waitUntil([&] { return t->childCount().has_value(); })) << r.id;
        auto *pill = t->findChild<CategoryCountPill *>(u"categoryChildCount"_qs);
        auto *arrow = t->findChild<VIcon *>(u"categoryExpanderArrow"_qs);
        // isVisibleTo asks whether the widget itself is hidden within its tile, whatever the state
        // of the window around it.
        EXPECT_EQ(pill->isVisibleTo(t), r.count > 0) << r.id;
        EXPECT_EQ(arrow->isVisibleTo(t), r.count > 0) << r.id;
        if (r.count > 0) {
            EXPECT_EQ(pill->count(), r.count) << r.id;
            EXPECT_EQ(arrow->icon(), VIcons::chevRight) << r.id;
        }
        EXPECT_FALSE(t->isExpanded()) << r.id;
    }

    press(tile(u"food"_qs)->row());
    // Opening Food creates the tile for Dairy, whose own count comes later still, so both are part
    // of the wait.
    ASSERT_TRUE(waitUntil([&] { return tile(u"dairy"_qs) && tile(u"dairy"_qs)->childCount() == 1; }));
    EXPECT_TRUE(tile(u"food"_qs)->isExpanded());
    EXPECT_EQ(tile(u"food"_qs)->findChild<VIcon *>(u"categoryExpanderArrow"_qs)->icon(), VIcons::chevDown);
    EXPECT_EQ(tile(u"dairy"_qs)->depth(), 1);
    press(tile(u"dairy"_qs)->row());
    ASSERT_TRUE(waitUntil([&] { return tile(u"cheese"_qs) != nullptr; }));
    EXPECT_EQ(tile(u"cheese"_qs)->depth(), 2);
    // Deeper rows sit further in from the start.
    const int foodX = tile(u"food"_qs)->findChild<QWidget *>(u"categoryExpander"_qs)->mapTo(&window, QPoint()).x();
    // Both positions are mapped to the window, since geometry inside separate parents cannot be
    // compared. Food is at depth 0 and Cheese at depth 2, so they differ by two indents.
    const int cheeseX = tile(u"cheese"_qs)->findChild<QWidget *>(u"categoryExpander"_qs)->mapTo(&window, QPoint()).x();
    EXPECT_EQ(cheeseX - foodX, 2 * CategoryTreeTile::levelIndent);

    // A child added elsewhere shows up under its open parent; the open rows stay open.
    await(repo().create(u"Butter"_qs, std::nullopt, u"dairy"_qs));
    // Cheese was there already and Butter joins it, which makes two without the row being closed
    // and opened again.
    ASSERT_TRUE(waitUntil([&] { return tile(u"dairy"_qs)->childTiles().size() == 2; }));
    EXPECT_TRUE(tile(u"food"_qs)->isExpanded());

    // A leaf has nothing to open: its tap edits it.
    press(tile(u"cheese"_qs)->row());
    ASSERT_TRUE(formLoaded());
    EXPECT_EQ(router->currentPath(), u"/categories/edit/cheese"_qs);
    EXPECT_EQ(form()->nameField()->text(), u"Cheese"_qs);
}

TEST_F(CategoryScreensTest, theArabicTreeShowsArabicNamesWithArrowsPointingLeft)
{
    // The interface language comes with the application's direction, which every page takes.
    struct RightToLeft
    {
        // The destructor puts the direction back even when an ASSERT leaves the test early. The
        // direction belongs to the whole application, so it would otherwise carry over into the
        // tests that follow.
        RightToLeft() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
        ~RightToLeft() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } arabic;
    // Opened after the direction is set, so the screens are built right to left from the start.
    open();
    ASSERT_TRUE(listShown());
    ASSERT_TRUE(waitUntil([&] { return tile(u"food"_qs)->childCount() == 1; }));
    // A closed row points towards the end of the line, which is left here and right in English.
    EXPECT_EQ(tile(u"food"_qs)->findChild<VIcon *>(u"categoryExpanderArrow"_qs)->icon(), VIcons::chevLeft);
    EXPECT_EQ(tile(u"food"_qs)->findChild<VText *>(u"categoryName"_qs)->text(), u"أغذية"_qs);
    // Without an Arabic name the English one shows.
    EXPECT_EQ(tile(u"home"_qs)->findChild<VText *>(u"categoryName"_qs)->text(), u"Household"_qs);
    EXPECT_EQ(list()->findChild<VText *>(u"categoriesTitle"_qs)->text(), u"التصنيفات"_qs);
    // The indent is at the start, which is the right in Arabic.
    QWidget *row = tile(u"food"_qs)->row();
    QWidget *expander = tile(u"food"_qs)->findChild<QWidget *>(u"categoryExpander"_qs);
    EXPECT_GT(expander->geometry().left(), row->width() / 2);
}

TEST_F(CategoryScreensTest, aSearchListsMatchesAtAnyDepthAndClearingItBringsTheTreeBack)
{
    open();
    ASSERT_TRUE(listShown());
    search(u"e"_qs);
    ASSERT_TRUE(waitUntil([&] { return !list()->showsTree() && !flatNames().isEmpty(); }));
    // Matches from every level share one list, by sort order and then by name: Cheese and Juice
    // have 0, Water 1 and Household 2. Food, Drinks and Dairy have no "e".
    EXPECT_EQ(flatNames(), (QStringList{u"Cheese"_qs, u"Juice"_qs, u"Water"_qs, u"Household"_qs}));
    // The text is held by a service in the app scope as well as by the search bar.
    EXPECT_EQ(scope.appScope().service<CategorySearch>().text(), u"e"_qs);

    // A tap on a found row edits it.
    press(list()
              ->findChild<CategoryFlatTile *>(u"categoryFlatTile:water"_qs)
              ->findChild<QWidget *>(u"categoryFlatCard"_qs));
    ASSERT_TRUE(formLoaded());
    EXPECT_EQ(router->currentPath(), u"/categories/edit/water"_qs);
    // The parent choice is not narrowed by the search left in the list.
    EXPECT_EQ(parentChoices(), (QStringList{u"Root Category (None)"_qs, u"Cheese"_qs, u"Food"_qs, u"Juice"_qs,
                                            u"Drinks"_qs, u"Household"_qs, u"Dairy"_qs}));
    press(form()->findChild<QWidget *>(u"categoryFormBack"_qs));

    // Back on the list the bar still shows the search, and it still applies.
    ASSERT_TRUE(listShown());
    EXPECT_EQ(list()->page()->searchBar()->text(), u"e"_qs);
    EXPECT_FALSE(list()->showsTree());
    search(QString());
    ASSERT_TRUE(waitUntil([&] { return list()->showsTree() && rootNames().size() == 3; }));
}

TEST_F(CategoryScreensTest, anotherViewModeListsEveryCategoryFlat)
{
    scope.appScope().service<ListViewModeStore>().setMode(u"categories"_qs, ListViewMode::grid2);
    open();
    // All seven active seeds are listed, nested ones included, and the inactive one is left out.
    ASSERT_TRUE(waitUntil([&] { return list() && flatNames().size() == 7; }));
    EXPECT_FALSE(list()->showsTree());
    // Changed while the screen is open: the list must follow the stored mode without being opened
    // again.
    scope.appScope().service<ListViewModeStore>().setMode(u"categories"_qs, ListViewMode::list);
    ASSERT_TRUE(waitUntil([&] { return list()->showsTree() && rootNames().size() == 3; }));
}

TEST_F(CategoryScreensTest, addingAChildSavesItUnderTheChosenParentAndReturnsToTheList)
{
    open();
    ASSERT_TRUE(listShown());
    press(list()->addButton());
    ASSERT_TRUE(formLoaded());
    EXPECT_EQ(router->currentPath(), u"/categories/add"_qs);
    EXPECT_EQ(form()->findChild<VText *>(u"categoryFormTitle"_qs)->text(), u"Add Category"_qs);
    EXPECT_EQ(form()->sortOrderField()->text(), u"0"_qs);
    EXPECT_EQ(form()->parentBox()->currentText(), u"Root Category (None)"_qs);

    // A blank name stops the save where it is.
    type(form()->nameField(), u"   "_qs);
    // The form has two save buttons. This one is tried with the blank name, and the one in the bar
    // does the real save below.
    press(form()->saveButton());
    EXPECT_EQ(form()->nameField()->errorText(), u"This field is required"_qs);
    // Gives a save that was wrongly started time to reach the queue, so that finding it empty
    // means something.
    settle();
    EXPECT_TRUE(queuedChanges(scope).empty());

    type(form()->nameField(), u"  Yogurt "_qs);
    type(form()->nameArField(), u"زبادي"_qs);
    choose(form()->parentBox(), u"Dairy"_qs);
    type(form()->sortOrderField(), u"1.5"_qs);
    press(form()->barSaveButton());
    ASSERT_TRUE(toastSays(u"Success"_qs));
    ASSERT_TRUE(listShown());
    EXPECT_EQ(router->currentPath(), u"/categories"_qs);

    // The new category's id is made during the save, so the queued change is where the test learns
    // which row to read.
    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    const std::optional<Category> made = row(queued[0].entityId);
    ASSERT_TRUE(made);
    // The spaces typed around the name are not stored.
    EXPECT_EQ(made->name, u"Yogurt"_qs);
    EXPECT_EQ(made->nameAr, u"زبادي"_qs);
    EXPECT_EQ(made->parentId, u"dairy"_qs);
    EXPECT_EQ(made->sortOrder, 0) << "1.5 is not a whole number";
}

TEST_F(CategoryScreensTest, theSortOrderIsReadAsAWholeNumberOrZero)
{
    // Surrounding spaces are ignored and a minus sign is kept. Text that is not a whole number
    // gives 0, and so does 99999999999, which is beyond the 2147483647 a 32-bit int can hold.
    const struct
    {
        const char *text;
        int value;
    } cases[] = {{"-3", -3}, {" 12 ", 12}, {"1.5", 0}, {"abc", 0}, {"", 0}, {"99999999999", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(AddEditCategoryScreen::sortOrderFrom(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(CategoryScreensTest, aNamesakeIsToldAndTheFormStaysOpenWithItsValues)
{
    open(u"/categories/add"_qs);
    ASSERT_TRUE(formLoaded());
    type(form()->nameField(), u"Cheese"_qs);
    // The seeded Cheese is also under Dairy, so both the name and the parent are the same.
    choose(form()->parentBox(), u"Dairy"_qs);
    press(form()->saveButton());
    ASSERT_TRUE(toastSays(u"Error: CategoryDuplicateNameException(Cheese)"_qs));
    EXPECT_TRUE(form()->isVisible());
    // A failed save must also end the saving state, so that the user can correct the name and try
    // again.
    EXPECT_FALSE(form()->isSaving());
    EXPECT_EQ(form()->nameField()->text(), u"Cheese"_qs);
    EXPECT_TRUE(queuedChanges(scope).empty());
}

TEST_F(CategoryScreensTest, editingLeavesOutTheCategoryAndItsBranchAndKeepsWhatIsEmptied)
{
    open();
    ASSERT_TRUE(listShown());
    press(tile(u"food"_qs)->row());
    ASSERT_TRUE(waitUntil([&] { return tile(u"dairy"_qs) != nullptr; }));
    // Dairy has a child, so a tap on its row would open it. Its edit button is the way to the
    // form.
    press(tile(u"dairy"_qs)->findChild<QWidget *>(u"categoryEditButton"_qs));
    ASSERT_TRUE(formLoaded());
    EXPECT_EQ(router->currentPath(), u"/categories/edit/dairy"_qs);
    EXPECT_EQ(form()->findChild<VText *>(u"categoryFormTitle"_qs)->text(), u"Edit Category"_qs);
    ASSERT_TRUE(waitUntil([&] { return form()->parentBox()->currentText() == u"Food"_qs; }));
    EXPECT_EQ(form()->nameField()->text(), u"Dairy"_qs);
    EXPECT_EQ(form()->nameArField()->text(), u"ألبان"_qs);
    EXPECT_EQ(form()->sortOrderField()->text(), u"12"_qs);
    // Neither Dairy nor Cheese below it may become its parent.
    EXPECT_EQ(parentChoices(), (QStringList{u"Root Category (None)"_qs, u"Food"_qs, u"Juice"_qs, u"Drinks"_qs,
                                            u"Water"_qs, u"Household"_qs}));

    type(form()->nameField(), u"Milk & cheese"_qs);
    type(form()->nameArField(), QString());
    choose(form()->parentBox(), u"Root Category (None)"_qs);
    type(form()->sortOrderField(), u"-3"_qs);
    press(form()->saveButton());
    ASSERT_TRUE(toastSays(u"Success"_qs));
    ASSERT_TRUE(listShown());

    const std::optional<Category> edited = row(u"dairy"_qs);
    EXPECT_EQ(edited->name, u"Milk & cheese"_qs);
    EXPECT_EQ(edited->sortOrder, -3);
    // The emptied Arabic name and "no parent" keep what is stored; the server is told null.
    EXPECT_EQ(edited->nameAr, u"ألبان"_qs);
    EXPECT_EQ(edited->parentId, u"food"_qs);
    // The payload is compared as one string, so the order of the keys and the explicit nulls are
    // part of what is checked.
    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(
        queued[0].payload,
        uR"({"id":"dairy","name":"Milk & cheese","name_ar":null,"parent_id":null,"image":null,"sort_order":-3})"_qs);
}

TEST_F(CategoryScreensTest, anEditRouteWithoutARowShowsNoDataAndNeverCreates)
{
    open(u"/categories/edit/ghost"_qs);
    ASSERT_TRUE(
        waitUntil([&] { return form() && form()->findChild<VEmptyState *>(u"categoryNotFound"_qs)->isVisible(); }));
    EXPECT_EQ(form()->findChild<VEmptyState *>(u"categoryNotFound"_qs)->title(), u"No data available"_qs);
    EXPECT_FALSE(form()->barSaveButton()->isVisible());
    // Even with a name typed in while the row was looked for, nothing is added.
    form()->nameField()->controller()->setText(u"Ghost"_qs);
    form()->saveButton()->click();
    settle();
    EXPECT_TRUE(queuedChanges(scope).empty());
    // The select has no filter, so it counts the seven seeds and the inactive row: eight, and a
    // ninth would be a category created by mistake.
    EXPECT_EQ(await(db().select(CategoriesTable{})).size(), std::size(seeds) + 1);
}

TEST_F(CategoryScreensTest, aSavePressedBeforeTheCategoryIsReadWaitsAndUpdatesIt)
{
    open(u"/categories/edit/juice"_qs, false);
    // Pressed at once, before the row has come back: it must not add a second Juice.
    ASSERT_TRUE(form());
    // No events have been processed since the route was entered, so the row cannot have reached
    // the form yet. The press has to be remembered and carried out once it has.
    form()->barSaveButton()->click();
    ASSERT_TRUE(toastSays(u"Success"_qs));
    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    // An update that names the existing id, together with the unchanged row count below, shows
    // that no second category was made.
    EXPECT_EQ(queued[0].operation, u"update"_qs);
    EXPECT_EQ(queued[0].entityId, u"juice"_qs);
    EXPECT_EQ(await(db().select(CategoriesTable{})).size(), std::size(seeds) + 1);
}

TEST_F(CategoryScreensTest, deletingAsksFirstAndIsRefusedWhileSubcategoriesRemain)
{
    open();
    ASSERT_TRUE(listShown());
    ASSERT_TRUE(waitUntil([&] { return tile(u"home"_qs) != nullptr; }));

    // Cancelled: nothing happens.
    press(tile(u"home"_qs)->findChild<QWidget *>(u"categoryDeleteButton"_qs));
    answer(false);
    EXPECT_TRUE(row(u"home"_qs)->active);
    EXPECT_TRUE(queuedChanges(scope).empty());

    // Refused while Drinks has children: told, and the row stays.
    press(tile(u"drinks"_qs)->findChild<QWidget *>(u"categoryDeleteButton"_qs));
    answer(true);
    ASSERT_TRUE(
        toastSays(u"Cannot delete a category that has subcategories. Please delete the subcategories first."_qs));
    EXPECT_TRUE(row(u"drinks"_qs)->active);
    EXPECT_EQ(rootNames(), (QStringList{u"Food"_qs, u"Drinks"_qs, u"Household"_qs}));

    // A nested leaf is deleted from its own row.
    press(tile(u"drinks"_qs)->row());
    ASSERT_TRUE(waitUntil([&] { return tile(u"water"_qs) != nullptr; }));
    press(tile(u"water"_qs)->findChild<QWidget *>(u"categoryDeleteButton"_qs));
    answer(true);
    ASSERT_TRUE(toastSays(u"Delete"_qs));
    // Drinks had Juice and Water, so one child is left.
    ASSERT_TRUE(waitUntil([&] { return tile(u"drinks"_qs)->childTiles().size() == 1; }));
    // Deleting keeps the row and just clears its active flag.
    EXPECT_FALSE(row(u"water"_qs)->active);

    // Confirmed on a root leaf: it leaves the tree.
    press(tile(u"home"_qs)->findChild<QWidget *>(u"categoryDeleteButton"_qs));
    answer(true);
    // Waits for the tree and not for a toast, because the "Delete" toast from Water may still be
    // in the window.
    ASSERT_TRUE(waitUntil([&] { return rootNames() == QStringList{u"Food"_qs, u"Drinks"_qs}; }));
    // One change for Water and one for Household. The cancelled and the refused deletion queue
    // nothing.
    EXPECT_EQ(queuedChanges(scope).size(), 2u);
}

TEST_F(CategoryScreensTest, aDeletionThatFailsIsToldWithItsError)
{
    open();
    ASSERT_TRUE(listShown());
    ASSERT_TRUE(waitUntil([&] { return tile(u"home"_qs) != nullptr; }));
    // Set after the list has loaded, so that the deletion is what runs into the refusal.
    refuseQueueInserts(scope);
    press(tile(u"home"_qs)->findChild<QWidget *>(u"categoryDeleteButton"_qs));
    answer(true);
    // The error carries more text than the test knows, so its start and one part are matched here
    // instead of the whole message as in toastSays.
    ASSERT_TRUE(waitUntil([&] {
        for (VToast *toast : window.findChildren<VToast *>())
            if (toast->message().startsWith(u"Error: "_qs) && toast->message().contains(u"queue refused"_qs))
                return true;
        return false;
    }));
    // The category stays active when its change cannot be queued: the two must succeed or fail
    // together, or the deletion would never be passed on.
    EXPECT_TRUE(row(u"home"_qs)->active);
}

TEST_F(CategoryScreensTest, anEmptyListOffersToAddTheFirstCategory)
{
    // Every row is still in the table but inactive, and the list has to treat that as having no
    // categories.
    await(db().rawExecute(QStringLiteral("UPDATE categories SET active = 0"), {}, {QStringLiteral("categories")}));
    open();
    ASSERT_TRUE(listShown());
    auto *empty = list()->page()->emptyState();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), u"No categories found"_qs);
    press(empty->findChild<VButton *>());
    ASSERT_TRUE(formLoaded());
    EXPECT_EQ(router->currentPath(), u"/categories/add"_qs);
}

TEST_F(CategoryScreensTest, swipingAFoundRowTowardsTheStartAsksToDeleteItAndAShortSwipeDoesNothing)
{
    open();
    ASSERT_TRUE(listShown());
    search(u"Water"_qs);
    ASSERT_TRUE(waitUntil([&] { return flatNames() == QStringList{u"Water"_qs}; }));
    auto *tile = list()->findChild<CategoryFlatTile *>(u"categoryFlatTile:water"_qs);
    QWidget *surface = tile->surface();
    // From the end towards the start: leftwards in English.
    auto swipe = [&](int distance) {
        // Starts 20 pixels inside the right edge, which leaves room to drag left.
        const QPoint from(surface->width() - 20, surface->height() / 2);
        // The pointer moves over the screen; the row slides under it.
        const QPoint fromOnScreen = surface->mapToGlobal(from);
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        for (int step = 10; step <= distance; step += 10) {
            const QPoint at = from - QPoint(step, 0);
            QMouseEvent move(QEvent::MouseMove, at, fromOnScreen - QPoint(step, 0), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &move);
        }
        // Moves are sent in steps of ten, so the offset is the last full step: a distance of 47
        // would give 40. A leftward swipe counts as positive.
        EXPECT_EQ(tile->swipeOffset(), distance / 10 * 10);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, from - QPoint(distance, 0));
        settle();
        EXPECT_EQ(tile->swipeOffset(), 0) << "the row slides back";
    };

    // Stays below the threshold, so the release neither asks anything nor opens the form.
    swipe(30);
    EXPECT_FALSE(window.findChild<VConfirmDialog *>());
    EXPECT_EQ(router->currentPath(), u"/categories"_qs) << "a swipe is not a tap";

    // Rounding down to full steps loses at most 9 pixels, so the last move is still at least 11
    // past the threshold.
    swipe(CategoryFlatTile::swipeThreshold + 20);
    answer(true);
    ASSERT_TRUE(toastSays(u"Delete"_qs));
    EXPECT_FALSE(row(u"water"_qs)->active);
    // The search for Water still applies, so the view is empty although other categories remain.
    ASSERT_TRUE(waitUntil([&] { return list()->page()->view() == SearchableListPage::View::empty; }));
}

TEST_F(CategoryScreensTest, aListThatCannotBeReadShowsItsErrorAndThePickerHidesItself)
{
    // With the table under another name, each query on categories fails. This comes after SetUp
    // has inserted its rows and before a screen reads them.
    await(db().rawExecute(QStringLiteral("ALTER TABLE categories RENAME TO categories_elsewhere")));
    open();
    ASSERT_TRUE(listShown());
    EXPECT_EQ(list()->page()->view(), SearchableListPage::View::error);
    auto *error = list()->page()->findChild<QLabel *>(u"listError"_qs);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->text().startsWith(u"Error: "_qs)) << error->text().toStdString();
    EXPECT_TRUE(error->text().contains(u"categories"_qs)) << error->text().toStdString();

    press(list()->addButton());
    // formLoaded would never succeed here, as the parent box stays hidden. The end of its loading
    // sign shows that the read is over.
    ASSERT_TRUE(
        waitUntil([&] { return form() && !form()->findChild<QWidget *>(u"categoryParentLoading"_qs)->isVisible(); }));
    EXPECT_FALSE(form()->parentBox()->isVisible());
    EXPECT_TRUE(form()->nameField()->isVisible()) << "the rest of the form stays usable";
}
