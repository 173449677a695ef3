/*
 * Drives a real BrandListScreen in a shown window with mouse and key events, then compares what
 * the widgets show with what the brands table and the sync queue hold. A test fills the table
 * through the repository or leaves it empty, then calls open(), which builds the window and waits
 * until the page has left its loading view. After that press, retype and typeKeys cause the
 * changes, while showing() and sheetClosed() wait for the list and the sheet to catch up. tile()
 * gives null for a brand that is not in the grid, so it is used once showing() has succeeded.
 */
#include "features/brands/ui/screens/brand_list_screen.h"

#include "catalogue_screen_driving.h"
#include "catalogue_writes.h"
#include "core/theme/app_motion.h"
#include "features/brands/data/brand_repository.h"
#include "features/brands/providers/brand_search.h"
#include "features/brands/ui/widgets/brand_form_sheet.h"
#include "features/brands/ui/widgets/brand_tile.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

// The brand list used as a user does: adding and editing in the sheet, deleting after the
// question, searching.

namespace {
using namespace std::chrono_literals;
using namespace CatalogueScreenDriving;

// Every test gets its own scope, signed in offline before the screen is built, so neither rows nor
// queued changes carry over from one test to the next.
struct BrandListScreenTest : ::testing::Test
{
    BrandListScreenTest() { signInOffline(scope); }
    // The layout direction belongs to the application and not to the fixture, so the right-to-left
    // setting of the Arabic test would reach later tests without this reset.
    ~BrandListScreenTest() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    // May be called again in one test: the new window replaces the old one, whose screen goes with
    // it, while the services in the scope live on. The ASSERT at the end leaves only this
    // function, so the calling test runs on even if the page never finishes loading.
    void open()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new BrandListScreen(scope.appScope(), window.get());
        layout->addWidget(screen);
        // With no delay a typed search takes effect without a typing pause that each test would
        // have to wait out.
        screen->page()->searchBar()->setDebounce(0ms);
        window->resize(700, 800);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return screen->page()->view() != SearchableListPage::View::loading; }));
        settle();
    }
    BrandRepository &repo() { return scope.appScope().service<BrandRepository>(); }
    // No condition is given, so deleted brands are counted too: an empty result means that no row
    // was ever kept.
    std::vector<Brand> stored() { return await(scope.database().select(BrandsTable{}, {}, {}, u"name"_qs)); }

    // Reads the titles as displayed, in grid order. Any view other than the rows gives an empty
    // list, so loading and empty look the same here; tests that care check view() itself.
    QStringList shownTitles()
    {
        QStringList titles;
        if (screen->page()->view() != SearchableListPage::View::rows)
            return titles;
        for (QWidget *view : screen->page()->grid()->itemViews())
            titles << view->findChild<VText *>(u"brandName"_qs)->text();
        return titles;
    }
    // Looks a row up by the brand's stored name and not by the displayed title, so in Arabic
    // "Acme" still finds the tile titled "أكمي". The cast relies on the grid's item views being
    // BrandTile objects.
    BrandTile *tile(const QString &name)
    {
        for (QWidget *view : screen->page()->grid()->itemViews()) {
            auto *t = static_cast<BrandTile *>(view);
            if (t->brand().name == name)
                return t;
        }
        return nullptr;
    }
    // Waits for the list to show these titles.
    bool showing(const QStringList &titles)
    {
        // The comparison is exact, so order counts as well as content. Settling at every poll lets
        // the table's watch deliver and replaced widgets go before the titles are read.
        return waitUntil([&] {
            settle();
            return shownTitles() == titles;
        });
    }
    BrandFormSheet *sheet() { return window->findChild<BrandFormSheet *>(); }
    // A closed sheet counts as gone once it has left the window's object tree; settle() runs the
    // deferred deletions that take it out.
    bool sheetClosed()
    {
        return waitUntil([&] {
            settle();
            return sheet() == nullptr;
        });
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // window and its screen go before the scope whose services they use, and motionOff outlasts
    // both.
    AppMotion::Override motionOff;
    TestScope scope;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child; open() points it at the new screen each time.
    BrandListScreen *screen = nullptr;
};

TEST_F(BrandListScreenTest, anEmptyListOffersToAddAndTheSheetAddsABrand)
{
    open();
    VEmptyState *empty = screen->page()->emptyState();
    ASSERT_EQ(screen->page()->view(), SearchableListPage::View::empty);
    EXPECT_EQ(empty->title(), u"No brands found"_qs);
    ASSERT_TRUE(empty->actionButton());
    press(empty->actionButton());
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->findChild<VText *>(u"brandSheetTitle"_qs)->text(), u"Add Brand"_qs);

    // A blank name stops the save under the field.
    retype(sheet()->nameField(), u"   "_qs);
    press(sheet()->saveButton());
    settle();
    EXPECT_EQ(sheet()->nameField()->errorText(), std::optional<QString>(u"This field is required"_qs));
    EXPECT_TRUE(stored().empty());

    // Both names are typed with spaces around them and are expected back without them, as "Acme"
    // and "أكمي".
    retype(sheet()->nameField(), u"  Acme "_qs);
    retype(sheet()->nameArField(), u" أكمي "_qs);
    press(sheet()->saveButton());
    ASSERT_TRUE(sheetClosed());
    ASSERT_TRUE(showing({u"Acme"_qs}));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].nameAr, std::optional<QString>(u"أكمي"_qs));
    // One change in all, so the earlier press with the blank name queued nothing.
    EXPECT_EQ(queuedChanges(scope).size(), 1u);
    // In English the Arabic name is the second line.
    EXPECT_EQ(tile(u"Acme"_qs)->findChild<VText *>(u"brandNameAr"_qs)->text(), u"أكمي"_qs);
}

TEST_F(BrandListScreenTest, aTapOpensTheBrandInTheSheetAndSavingChangesTheRow)
{
    // Creating through the repository queues a change of its own, which the count further down
    // includes.
    const QString id = await(repo().create(u"Acme"_qs, u"أكمي"_qs));
    open();
    ASSERT_TRUE(showing({u"Acme"_qs}));
    QTest::mouseClick(tile(u"Acme"_qs), Qt::LeftButton, {}, QPoint(40, 20));
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->findChild<VText *>(u"brandSheetTitle"_qs)->text(), u"Edit Brand"_qs);
    EXPECT_EQ(sheet()->nameField()->text(), u"Acme"_qs);
    EXPECT_EQ(sheet()->nameArField()->text(), u"أكمي"_qs);

    retype(sheet()->nameField(), u"Acme Foods"_qs);
    retype(sheet()->nameArField(), QString());
    press(sheet()->saveButton());
    ASSERT_TRUE(sheetClosed());
    ASSERT_TRUE(showing({u"Acme Foods"_qs}));
    // The emptied Arabic field keeps the stored name; the server is told null.
    EXPECT_EQ(stored()[0].nameAr, std::optional<QString>(u"أكمي"_qs));
    const auto queued = queuedChanges(scope);
    // The create from the start of the test is queued[0], which makes the edit queued[1].
    ASSERT_EQ(queued.size(), 2u);
    // The payload is compared as text, so the order of its keys is part of what is checked.
    EXPECT_EQ(s(queued[1].payload), s(uR"({"id":")"_qs + id + uR"(","name":"Acme Foods","name_ar":null})"_qs));

    // The pencil opens the same sheet.
    press(tile(u"Acme Foods"_qs)->editButton());
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->nameField()->text(), u"Acme Foods"_qs);
}

TEST_F(BrandListScreenTest, aFailedSaveIsToldAndTheSheetStaysWithWhatWasTyped)
{
    open();
    refuseQueueInserts(scope);
    // Called without a brand, so the sheet opens as an empty form for a new one.
    screen->showAddEditSheet();
    retype(sheet()->nameField(), u"Acme"_qs);
    press(sheet()->saveButton());
    // The press only starts the save; isSaving() turning false marks its end, whether it worked or
    // failed.
    ASSERT_TRUE(waitUntil([&] { return !sheet()->isSaving(); }));
    EXPECT_TRUE(lastToast(window.get()).startsWith(u"Error: "_qs)) << s(lastToast(window.get()));
    EXPECT_TRUE(lastToast(window.get()).contains(u"queue refused"_qs)) << s(lastToast(window.get()));
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->nameField()->text(), u"Acme"_qs);
    // The brand's row must not outlive the refused queue insert: the two are written together or
    // not at all.
    EXPECT_TRUE(stored().empty());
}

TEST_F(BrandListScreenTest, aSecondPressWhileSavingMakesNoSecondBrand)
{
    open();
    screen->showAddEditSheet();
    retype(sheet()->nameField(), u"Acme"_qs);
    BrandFormSheet *form = sheet();
    // A QCoro task starts running at the call and goes on until it first suspends. So isSaving()
    // is already true on the next line, and the second call meets a save still in progress.
    QCoro::Task<void> first = form->save();
    EXPECT_TRUE(form->isSaving());
    QCoro::Task<void> second = form->save();
    // Both tasks are awaited before anything is counted, so a late second write could not slip
    // past the checks.
    await(std::move(second));
    await(std::move(first));
    ASSERT_TRUE(sheetClosed());
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(queuedChanges(scope).size(), 1u);
}

TEST_F(BrandListScreenTest, deletingAsksFirstAndCancellingKeepsTheBrand)
{
    const QString id = await(repo().create(u"Acme"_qs));
    await(repo().create(u"Beta"_qs));
    open();
    ASSERT_TRUE(showing({u"Acme"_qs, u"Beta"_qs}));

    press(tile(u"Acme"_qs)->deleteButton());
    answerDelete(window.get(), false, u"Are you sure you want to delete this brand?"_qs);
    EXPECT_EQ(shownTitles(), (QStringList{u"Acme"_qs, u"Beta"_qs}));
    // These two are the creates from the start; a cancelled question adds nothing.
    EXPECT_EQ(queuedChanges(scope).size(), 2u);

    press(tile(u"Acme"_qs)->deleteButton());
    answerDelete(window.get(), true, u"Are you sure you want to delete this brand?"_qs);
    ASSERT_TRUE(showing({u"Beta"_qs}));
    EXPECT_EQ(lastToast(window.get()), u"Brand deleted"_qs);
    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[2].endpoint, u"/brand/delete");
    EXPECT_EQ(queued[2].entityId, id);
}

TEST_F(BrandListScreenTest, aFailedDeletionIsToldWithItsText)
{
    await(repo().create(u"Acme"_qs));
    open();
    ASSERT_TRUE(showing({u"Acme"_qs}));
    // Refusing starts only now because create() queues a change too and would have failed as well.
    refuseQueueInserts(scope);
    press(tile(u"Acme"_qs)->deleteButton());
    answerDelete(window.get(), true, u"Are you sure you want to delete this brand?"_qs);
    EXPECT_TRUE(lastToast(window.get()).startsWith(u"Error: "_qs)) << s(lastToast(window.get()));
    EXPECT_TRUE(lastToast(window.get()).contains(u"queue refused"_qs));
    EXPECT_EQ(shownTitles(), QStringList{u"Acme"_qs});
}

TEST_F(BrandListScreenTest, theSearchNarrowsTheListAndTheBarShowsItWhenTheScreenComesBack)
{
    await(repo().create(u"Acme"_qs, u"أكمي"_qs));
    await(repo().create(u"Beta"_qs));
    open();
    ASSERT_TRUE(showing({u"Acme"_qs, u"Beta"_qs}));
    // "كم" sits inside "أكمي", and Beta has no Arabic name, so Acme alone remains.
    typeKeys(screen->page()->searchBar()->lineEdit(), u"كم"_qs);
    ASSERT_TRUE(showing({u"Acme"_qs}));
    EXPECT_EQ(scope.appScope().service<BrandSearch>().text(), u"كم"_qs);

    // Builds a second screen over the same scope. The text can only come from the BrandSearch
    // service, since the first screen and its search bar are gone.
    open();
    EXPECT_EQ(screen->page()->searchBar()->text(), u"كم"_qs);
    EXPECT_EQ(shownTitles(), QStringList{u"Acme"_qs});
    // Typed without clearing the bar first; "xyz" matches no brand, either alone or joined to the
    // text already there.
    typeKeys(screen->page()->searchBar()->lineEdit(), u"xyz"_qs);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return screen->page()->view() == SearchableListPage::View::empty;
    }));
    press(screen->page()->searchBar()->clearButton());
    ASSERT_TRUE(showing({u"Acme"_qs, u"Beta"_qs}));
}

TEST_F(BrandListScreenTest, refreshingReadsAgainWhatAWriteDidNotAnnounce)
{
    open();
    // A raw write that names no table: no watch runs again by itself.
    await(scope.database().rawExecute(u"INSERT INTO brands (id, name) VALUES ('b1', 'Quiet')"_qs));
    settle();
    // The row is in the table by now, yet the list still shows its earlier result; only the key
    // press below makes it read again.
    EXPECT_EQ(screen->page()->view(), SearchableListPage::View::empty);
    QTest::keyClick(screen->page()->searchBar()->lineEdit(), Qt::Key_F5);
    ASSERT_TRUE(showing({u"Quiet"_qs}));
}

TEST_F(BrandListScreenTest, inArabicABrandShowsItsArabicNameOrElseItsName)
{
    // Set before open() so that the screen is built from right to left from the start.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    await(repo().create(u"Acme"_qs, u"أكمي"_qs));
    await(repo().create(u"Beta"_qs));
    open();
    // The order follows the stored names, "Acme" before "Beta", although the first title is shown
    // in Arabic.
    ASSERT_TRUE(showing({u"أكمي"_qs, u"Beta"_qs}));
    EXPECT_EQ(screen->title()->text(), u"العلامات التجارية"_qs);
    EXPECT_FALSE(tile(u"Acme"_qs)->findChild<VText *>(u"brandNameAr"_qs)) << "no second line in Arabic";
}

TEST_F(BrandListScreenTest, swipingTheRowTowardsItsStartAsksAndNeverRemovesItByItself)
{
    await(repo().create(u"Acme"_qs));
    open();
    ASSERT_TRUE(showing({u"Acme"_qs}));
    // Drags from the middle of the row to the left, which is towards its start in this layout, in
    // two moves. The offset must follow the pointer exactly and drop back to 0 on release,
    // whatever the distance. The tile is looked up for each swipe, so no pointer is kept across a
    // list update.
    const auto swipe = [&](int distance) {
        BrandTile *t = tile(u"Acme"_qs);
        const QPoint from(t->width() / 2, t->height() / 2);
        QTest::mousePress(t, Qt::LeftButton, {}, from);
        QTest::mouseMove(t, from - QPoint(distance / 2, 0));
        QTest::mouseMove(t, from - QPoint(distance, 0));
        EXPECT_EQ(t->swipeOffset(), distance);
        QTest::mouseRelease(t, Qt::LeftButton, {}, from - QPoint(distance, 0));
        EXPECT_EQ(t->swipeOffset(), 0) << "the row slides back";
        settle();
    };
    // A short drag is neither a tap nor a deletion.
    swipe(BrandTile::swipeDistance / 2);
    EXPECT_FALSE(window->findChild<VConfirmDialog *>());
    EXPECT_FALSE(sheet());

    // Ten pixels beyond the limit is enough to bring up the question, but the row leaves only
    // after the answer.
    swipe(BrandTile::swipeDistance + 10);
    answerDelete(window.get(), false, u"Are you sure you want to delete this brand?"_qs);
    EXPECT_EQ(shownTitles(), QStringList{u"Acme"_qs});
    // Only the create is queued; neither the short drag nor the cancelled swipe added a deletion.
    EXPECT_EQ(queuedChanges(scope).size(), 1u);

    swipe(BrandTile::swipeDistance + 10);
    answerDelete(window.get(), true, u"Are you sure you want to delete this brand?"_qs);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return screen->page()->view() == SearchableListPage::View::empty;
    }));
}

} // namespace
