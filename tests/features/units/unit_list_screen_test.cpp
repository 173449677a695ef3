/*
 * Drives the units screen with clicks, keys and drags in a real window and checks the lists,
 * sheets, dialogs and toasts against the database and the sync queue. Rows are mostly stored
 * before open(), which builds the screen; later writes reach the lists through their watches, so a
 * test waits for the expected titles before it goes on. Saving and deleting run asynchronously
 * too, so their effects are waited for and not read right after the click. The fixture's helpers
 * turn user actions into widget events and settle the event loop where widgets may be replaced.
 */
#include "features/units/ui/screens/unit_list_screen.h"

#include "catalogue_writes.h"
#include "core/theme/app_motion.h"
#include "features/units/data/unit_conversion_repository.h"
#include "features/units/data/unit_repository.h"
#include "features/units/providers/unit_list_provider.h"
#include "features/units/providers/unit_search_text.h"
#include "features/units/ui/widgets/conversion_sheet.h"
#include "features/units/ui/widgets/conversions_tab.h"
#include "features/units/ui/widgets/unit_list_row.h"
#include "features/units/ui/widgets/unit_sheet.h"
#include "features/units/ui/widgets/units_tab.h"
#include "shared/widgets/adaptive_item_grid.h"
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
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The units screen alone in a window, on a signed-in tenant where nothing answers.
class UnitListScreenTest : public ::testing::Test
{
protected:
    void SetUp() override { signInOffline(scope); }

    // Written straight to the table as a unit the server already knows, so the queue stays empty
    // and a later edit shows by clearing the synced flag.
    void storeUnit(const QString &id, const QString &name, std::optional<QString> nameAr = {},
                   std::optional<QString> shortName = {})
    {
        UnitsCompanion row = UnitsCompanion::insert(id, name);
        row.nameAr = nameAr;
        row.shortName = shortName;
        row.serverId = u"s-"_qs + id;
        row.synced = true;
        await(db().insert(row));
    }
    // Also bypasses the repository, so no creation is queued. The returned row id is what the
    // row's object name is built from. The units need not exist, which one test uses.
    qint64 storeConversion(const QString &from, const QString &to, double factor, std::optional<QString> serverId)
    {
        UnitConversionsCompanion row = UnitConversionsCompanion::insert(from, to, factor);
        row.serverId = serverId;
        return await(db().insert(row));
    }
    void open(Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        // Set before the screen is built, so it has the right direction, and with it the right
        // language, from its first layout on.
        window.setLayoutDirection(direction);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new UnitListScreen(scope.appScope(), &window);
        layout->addWidget(screen);
        window.resize(900, 1000);
        window.show();
        settle();
    }
    void settle()
    {
        // Both lists load asynchronously, and a tab in its error or empty state counts as loaded
        // too, so a failing list does not hold this up. The deletions are flushed after that,
        // because plain processEvents() leaves them pending and old rows or closed sheets could
        // still be found.
        waitUntil([this] {
            return screen->unitsTab()->view() != SearchableListPage::View::loading &&
                   screen->conversionsTab()->view() != SearchableListPage::View::loading;
        });
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    AppDatabase &db() { return scope.database(); }

    void showTab(int index)
    {
        QTabBar *tabs = screen->tabBar();
        // Clicks the middle of the tab, as a user would, so the switch goes through the tab bar's
        // own handling.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        settle();
    }
    template <class Tab> QStringList rowTitles(Tab *tab)
    {
        QStringList titles;
        // The cast is unchecked: both tabs must fill their grid with UnitListRow. Titles come in
        // the order of the grid, so comparing them checks the sorting as well.
        for (QWidget *view : tab->grid()->itemViews())
            titles << static_cast<UnitListRow *>(view)->title();
        return titles;
    }
    // Null when there is no such row. Fetch it anew after a change, since the list may have
    // replaced its rows.
    UnitListRow *row(const QString &objectName) { return screen->findChild<UnitListRow *>(objectName); }
    // Waits for the lists to show what was written.
    bool showsUnits(const QStringList &titles)
    {
        // Compares the full list, order included, so leftovers and missing rows both keep it
        // waiting until it gives up and returns false.
        return waitUntil([&] { return rowTitles(screen->unitsTab()) == titles; });
    }
    // Null when no sheet of that kind is open. The pointer is good until the sheet closes, so
    // check sheetOpen() afterwards and do not use it again.
    template <class Sheet> Sheet *sheet() { return window.findChild<Sheet *>(); }
    bool sheetOpen() { return window.findChild<VSheet *>() != nullptr; }
    // Clears the field first, then sends real key events, so handlers tied to typing run as well.
    void type(VTextField *field, const QString &text)
    {
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(field->lineEdit(), text);
    }
    void press(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so it is sent by hand. An unknown label gives -1 and fails here; the assertion leaves this
    // helper but not the calling test.
    void choose(QComboBox *box, const QString &label)
    {
        const int index = box->findText(label);
        ASSERT_GE(index, 0) << s(label);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Drags a row from near its end side towards its start by the given share of its width.
    void swipe(UnitListRow *target, qreal share)
    {
        // Both directions start 10 pixels inside the end side. For a row 800 wide and a share of
        // 0.6, by is 480: left to right the drag runs from 790 to 310, right to left from 10 to
        // 490.
        const bool rtl = target->layoutDirection() == Qt::RightToLeft;
        const int y = target->height() / 2;
        const int from = rtl ? 10 : target->width() - 10;
        const int by = int(target->width() * share);
        const QPoint to(rtl ? from + by : from - by, y);
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(from, y));
        // Moves in four steps so the row sees a drag and not a jump: in the example above x is
        // 670, 550, 430 and 310. Multiplying before dividing makes the last step land exactly on
        // the end point.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(target, QPoint(from + (to.x() - from) * step / 4, y));
        QTest::mouseRelease(target, Qt::LeftButton, {}, to);
        settle();
    }
    // Waits for the dialog to appear and, after the press, for it to be gone, so the next dialog a
    // test opens cannot be confused with this one. Both titles are accepted because tests run it
    // in either language.
    void answer(bool confirm)
    {
        ASSERT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() != nullptr; }));
        auto *dialog = window.findChild<VConfirmDialog *>();
        EXPECT_TRUE(dialog->title() == u"Delete" || dialog->title() == u"حذف") << s(dialog->title());
        EXPECT_TRUE(dialog->isDestructive());
        press(confirm ? dialog->confirmButton() : dialog->cancelButton());
        ASSERT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() == nullptr; }));
        settle();
    }
    bool toastSays(const QString &message)
    {
        // Several toasts can be up at once, so each is looked at until one has the message.
        return waitUntil([&] {
            for (VToast *toast : window.findChildren<VToast *>())
                if (toast->message() == message)
                    return true;
            return false;
        });
    }
    // Read from the database and not from the screen. Units no longer active are left out, and the
    // order by name makes front() predictable.
    std::vector<Unit> units() { return await(db().select(UnitsTable{}, u"active = 1"_qs, {}, u"name"_qs)); }

    // Comes first so that motion stays off for as long as the window and the screen exist. The
    // window in turn is destroyed before the scope whose services its screen uses.
    AppMotion::Override motionOff;
    TestScope scope;
    QWidget window;
    UnitListScreen *screen = nullptr;
};

} // namespace

TEST_F(UnitListScreenTest, showsTheUnitsFirstAndTheConversionsOnTheirTab)
{
    storeUnit(u"u-piece"_qs, u"piece"_qs, std::nullopt, u"pc"_qs);
    storeUnit(u"u-box"_qs, u"box"_qs);
    storeConversion(u"u-piece"_qs, u"u-box"_qs, 12.0, u"7"_qs);
    // No unit is stored under u-gone, so this conversion points to nothing.
    storeConversion(u"u-piece"_qs, u"u-gone"_qs, 0.5, u"8"_qs);
    open();

    EXPECT_EQ(screen->findChild<VText *>(u"unitsTitle"_qs)->text(), u"Units");
    EXPECT_EQ(screen->tabBar()->tabText(0), u"Units");
    EXPECT_EQ(screen->tabBar()->tabText(1), u"Unit Conversions");
    EXPECT_TRUE(screen->unitsTab()->isVisible());
    // Sorted by name: box comes first although piece was stored first.
    EXPECT_EQ(rowTitles(screen->unitsTab()), (QStringList{u"box"_qs, u"piece"_qs}));
    EXPECT_EQ(row(u"unitRow:u-piece"_qs)->findChild<VText *>(u"rowSubtitle"_qs)->text(), u"pc");
    // Without a short name the row has no subtitle widget at all, not an empty one.
    EXPECT_FALSE(row(u"unitRow:u-box"_qs)->findChild<VText *>(u"rowSubtitle"_qs));

    showTab(UnitListScreen::conversionsTabIndex);
    EXPECT_TRUE(screen->conversionsTab()->isVisible());
    // A unit no longer there shows as its id.
    EXPECT_EQ(rowTitles(screen->conversionsTab()), (QStringList{u"piece  ->  box"_qs, u"piece  ->  u-gone"_qs}));
    auto *first = screen->conversionsTab()->grid()->itemViews().front();
    // A whole factor keeps its decimal, 12.0 and not 12.
    EXPECT_EQ(first->findChild<VText *>(u"rowSubtitle"_qs)->text(), u"Conversion Factor: 12.0");
    // Conversions can be added and deleted but offer no edit button, unlike units.
    EXPECT_FALSE(static_cast<UnitListRow *>(first)->editButton());
}

TEST_F(UnitListScreenTest, theArabicInterfaceShowsUnitsByTheirArabicNamesButTheSheetByTheirOwn)
{
    // This unit has no Arabic name of its own, so the list takes the word from the built-in table
    // while the sheet offers it as "piece". The box has its own Arabic name and shows it in both
    // places.
    storeUnit(u"u-piece"_qs, u"piece"_qs);
    storeUnit(u"u-box"_qs, u"box"_qs, u"علبة"_qs);
    storeConversion(u"u-piece"_qs, u"u-box"_qs, 12.0, u"7"_qs);
    open(Qt::RightToLeft);

    EXPECT_EQ(screen->tabBar()->tabText(1), u"تحويلات الوحدات");
    EXPECT_EQ(rowTitles(screen->unitsTab()), (QStringList{u"علبة"_qs, u"قطعة"_qs}));
    // In the Arabic layout the drag towards the start goes rightwards.
    swipe(row(u"unitRow:u-piece"_qs), 0.6);
    EXPECT_EQ(window.findChild<VConfirmDialog *>()->message(), u"هل أنت متأكد من حذف هذه الوحدة؟");
    answer(false);
    showTab(UnitListScreen::conversionsTabIndex);
    EXPECT_EQ(rowTitles(screen->conversionsTab()), QStringList{u"قطعة  ->  علبة"_qs});

    press(screen->addButton());
    auto *conversion = sheet<ConversionSheet>();
    ASSERT_TRUE(conversion);
    QStringList offered;
    for (int i = 0; i < conversion->fromBox()->count(); ++i)
        offered << conversion->fromBox()->itemText(i);
    EXPECT_EQ(offered, (QStringList{u"علبة"_qs, u"piece"_qs}));
}

TEST_F(UnitListScreenTest, addingAUnitStoresTheTrimmedNamesAndClosesTheSheet)
{
    open();
    auto *empty = screen->unitsTab()->emptyState();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), u"No units found");
    ASSERT_TRUE(empty->actionButton());
    // actionLabel() is optional and is read only after the button is known to exist.
    EXPECT_EQ(*empty->actionLabel(), u"Add Unit");

    press(screen->addButton());
    auto *unitSheet = sheet<UnitSheet>();
    ASSERT_TRUE(unitSheet);
    EXPECT_EQ(unitSheet->findChild<VText *>(u"unitSheetTitle"_qs)->text(), u"Add Unit");
    EXPECT_EQ(unitSheet->nameArField()->label(), u"Unit Name (Arabic)");
    // A blank name is refused where it is typed.
    type(unitSheet->nameField(), u"   "_qs);
    press(unitSheet->saveButton());
    settle();
    EXPECT_EQ(unitSheet->nameField()->errorText(), u"This field is required"_qs);
    // The refused save wrote nothing, so the one unit found at the end comes from the second
    // press.
    EXPECT_TRUE(units().empty());

    type(unitSheet->nameField(), u"  Crate "_qs);
    type(unitSheet->nameArField(), u"   "_qs);
    type(unitSheet->shortNameField(), u" cr "_qs);
    press(unitSheet->saveButton());
    // The write runs asynchronously and the sheet closes once it is through; its fields must not
    // be touched after this.
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
    ASSERT_TRUE(showsUnits({u"Crate"_qs}));
    const auto stored = units();
    ASSERT_EQ(stored.size(), 1u);
    // Blanks in an optional field are stored as no value, not as an empty text, whereas " cr " is
    // kept as "cr".
    EXPECT_EQ(stored[0].nameAr, std::nullopt);
    EXPECT_EQ(stored[0].shortName, u"cr"_qs);
    EXPECT_EQ(queuedChanges(scope).size(), 1u);
}

TEST_F(UnitListScreenTest, editingAUnitAndEmptyingItsOptionalNamesKeepsThem)
{
    storeUnit(u"u-piece"_qs, u"piece"_qs, u"قطعة"_qs, u"pc"_qs);
    open();
    // A tap on the row opens it, as its edit button does.
    QTest::mouseClick(row(u"unitRow:u-piece"_qs), Qt::LeftButton, {}, QPoint(60, 20));
    auto *unitSheet = sheet<UnitSheet>();
    ASSERT_TRUE(unitSheet);
    EXPECT_EQ(unitSheet->findChild<VText *>(u"unitSheetTitle"_qs)->text(), u"Edit Unit");
    EXPECT_EQ(unitSheet->nameField()->text(), u"piece");
    EXPECT_EQ(unitSheet->nameArField()->text(), u"قطعة");
    EXPECT_EQ(unitSheet->shortNameField()->text(), u"pc");

    type(unitSheet->nameField(), u"Piece"_qs);
    type(unitSheet->nameArField(), QString());
    type(unitSheet->shortNameField(), QString());
    press(unitSheet->saveButton());
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
    ASSERT_TRUE(showsUnits({u"Piece"_qs}));
    const Unit stored = units().front();
    // The emptied fields mean "leave as it is": the stored Arabic and short names survive, and the
    // new name alone is taken over.
    EXPECT_EQ(stored.nameAr, u"قطعة"_qs);
    EXPECT_EQ(stored.shortName, u"pc"_qs);
    // storeUnit() had set the flag, so the edit cleared it to mark the unit as not yet sent.
    EXPECT_FALSE(stored.synced);
}

TEST_F(UnitListScreenTest, aFailedSaveIsToldAndTheSheetKeepsItsInput)
{
    open();
    // Adding to the queue now fails, and the unit may not be stored without its queue entry. That
    // is why no unit is found at the end.
    refuseQueueInserts(scope);
    press(screen->addButton());
    auto *unitSheet = sheet<UnitSheet>();
    ASSERT_TRUE(unitSheet);
    type(unitSheet->nameField(), u"Crate"_qs);
    press(unitSheet->saveButton());
    ASSERT_TRUE(waitUntil([&] {
        // The text has to carry both the prefix and the cause, and the toast must be of the danger
        // kind; a matching text of another kind keeps the wait going until it fails.
        for (VToast *toast : window.findChildren<VToast *>())
            if (toast->message().startsWith(u"Error: "_qs) && toast->message().contains(u"queue refused"_qs))
                return toast->kind() == VToastKind::danger;
        return false;
    }));
    EXPECT_TRUE(sheetOpen());
    EXPECT_EQ(unitSheet->nameField()->text(), u"Crate");
    // A button left in its loading state would keep the user from trying again with the input
    // still there.
    EXPECT_FALSE(unitSheet->saveButton()->isLoading());
    EXPECT_TRUE(units().empty());
}

TEST_F(UnitListScreenTest, deletingAUnitAsksFirstAndCancellingKeepsIt)
{
    storeUnit(u"u-piece"_qs, u"piece"_qs);
    storeUnit(u"u-box"_qs, u"box"_qs);
    open();

    press(row(u"unitRow:u-box"_qs)->deleteButton());
    // Read without waiting, as the dialog is already up when the click returns.
    EXPECT_EQ(window.findChild<VConfirmDialog *>()->message(), u"Are you sure you want to delete this unit?");
    answer(false);
    EXPECT_EQ(rowTitles(screen->unitsTab()), (QStringList{u"box"_qs, u"piece"_qs}));
    EXPECT_TRUE(queuedChanges(scope).empty());

    // A drag towards the start asks the same; a short one asks nothing and opens nothing.
    swipe(row(u"unitRow:u-box"_qs), 0.2);
    EXPECT_FALSE(window.findChild<VConfirmDialog *>());
    EXPECT_FALSE(sheetOpen());
    EXPECT_EQ(row(u"unitRow:u-box"_qs)->swipeOffset(), 0);
    swipe(row(u"unitRow:u-box"_qs), 0.6);
    answer(false);
    EXPECT_TRUE(row(u"unitRow:u-box"_qs));

    press(row(u"unitRow:u-box"_qs)->deleteButton());
    answer(true);
    // Toast, list and queue are checked apart, because a message or a vanished row alone would not
    // prove that the deletion will be sent.
    EXPECT_TRUE(toastSays(u"Unit deleted"_qs));
    EXPECT_TRUE(showsUnits({u"piece"_qs}));
    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].endpoint, u"/unit/delete");
}

TEST_F(UnitListScreenTest, aConversionNeedsTwoUnitsAndRefusesWhatIsNoConversion)
{
    storeUnit(u"u-piece"_qs, u"piece"_qs);
    open();
    showTab(UnitListScreen::conversionsTabIndex);
    auto *empty = screen->conversionsTab()->emptyState();
    EXPECT_EQ(empty->title(), u"Unit Conversions");
    EXPECT_EQ(empty->message(), u"Allow selling in alternative units"_qs);
    // The units tab has an add button in its empty state; this one has none, so adding starts from
    // the button of the screen.
    EXPECT_FALSE(empty->actionButton());

    // One unit is not enough for a conversion, so a toast explains it and no sheet opens.
    press(screen->addButton());
    EXPECT_TRUE(toastSays(u"No units found"_qs));
    EXPECT_FALSE(sheetOpen());

    storeUnit(u"u-box"_qs, u"box"_qs);
    ASSERT_TRUE(showsUnits({u"box"_qs, u"piece"_qs}));
    // The sheet offers the unfiltered list, read by a watch of its own.
    ASSERT_TRUE(waitUntil([&] { return screen->allUnits()->state().units.size() == 2; }));
    press(screen->addButton());
    auto *conversion = sheet<ConversionSheet>();
    ASSERT_TRUE(conversion);
    // Nothing is chosen beforehand. A preselected first unit would let a careless save through
    // with a pair nobody picked.
    EXPECT_EQ(conversion->fromBox()->currentIndex(), -1);
    EXPECT_EQ(conversion->toBox()->currentIndex(), -1);

    press(conversion->saveButton());
    settle();
    EXPECT_TRUE(conversion->fromError()->isVisible());
    EXPECT_TRUE(conversion->toError()->isVisible());
    EXPECT_EQ(conversion->factorField()->errorText(), u"This field is required"_qs);

    choose(conversion->fromBox(), u"piece"_qs);
    // A unit cannot be converted into itself. The error goes to the target box, and the source box
    // loses the one it had.
    choose(conversion->toBox(), u"piece"_qs);
    type(conversion->factorField(), u"12"_qs);
    press(conversion->saveButton());
    settle();
    EXPECT_FALSE(conversion->fromError()->isVisible());
    EXPECT_TRUE(conversion->toError()->isVisible());
    EXPECT_EQ(conversion->toError()->text(), u"This field is required");

    choose(conversion->toBox(), u"box"_qs);
    // Zero, a negative number, a word, blanks and a decimal comma are refused alike with the
    // message of an empty field, and the sheet stays open for another try.
    for (const QString &factor : {u"0"_qs, u"-2"_qs, u"abc"_qs, u"  "_qs, u"1,5"_qs}) {
        SCOPED_TRACE(s(factor));
        type(conversion->factorField(), factor);
        press(conversion->saveButton());
        settle();
        EXPECT_EQ(conversion->factorField()->errorText(), u"This field is required"_qs);
        EXPECT_TRUE(sheetOpen());
    }
    // Checked once after the refused attempts: had one of them been saved, its creation would be
    // queued by now.
    EXPECT_TRUE(queuedChanges(scope).empty());

    // Blanks around the number are ignored, and a factor below 1 is valid.
    type(conversion->factorField(), u" 0.5 "_qs);
    press(conversion->saveButton());
    EXPECT_TRUE(toastSays(u"Unit conversion saved"_qs));
    EXPECT_TRUE(waitUntil([&] { return !sheetOpen(); }));
    const auto stored = await(scope.appScope().service<UnitConversionRepository>().getForUnit(u"u-piece"_qs));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].fromUnitId, u"u-piece");
    EXPECT_EQ(stored[0].toUnitId, u"u-box");
    EXPECT_EQ(stored[0].conversionFactor, 0.5);
    EXPECT_TRUE(waitUntil([&] { return rowTitles(screen->conversionsTab()) == QStringList{u"piece  ->  box"_qs}; }));
}

TEST_F(UnitListScreenTest, deletingAConversionAsksAndAFailedDeletionIsTold)
{
    storeUnit(u"u-piece"_qs, u"piece"_qs);
    storeUnit(u"u-box"_qs, u"box"_qs);
    const qint64 pushed = storeConversion(u"u-piece"_qs, u"u-box"_qs, 12.0, u"7"_qs);
    open();
    showTab(UnitListScreen::conversionsTabIndex);

    press(row(u"conversionRow:"_qs + QString::number(pushed))->deleteButton());
    answer(false);
    // The row is looked up by name each time and not kept, since the list may have rebuilt it
    // after the dialog.
    EXPECT_TRUE(row(u"conversionRow:"_qs + QString::number(pushed)));
    swipe(row(u"conversionRow:"_qs + QString::number(pushed)), 0.6);
    answer(false);
    EXPECT_TRUE(row(u"conversionRow:"_qs + QString::number(pushed)));
    press(row(u"conversionRow:"_qs + QString::number(pushed))->deleteButton());
    answer(true);
    EXPECT_TRUE(toastSays(u"Unit conversion deleted"_qs));
    EXPECT_TRUE(waitUntil([&] { return screen->conversionsTab()->view() == SearchableListPage::View::empty; }));

    // One whose creation is on its way to the server cannot go yet, and the user is told why.
    await(scope.appScope().service<UnitConversionRepository>().create(u"u-box"_qs, u"u-piece"_qs, 0.25));
    await(db().rawExecute(u"UPDATE sync_queue SET status = 'in_progress' WHERE operation = 'create'"_qs));
    // Waits for the new row to be listed; its id is not known here, so it is taken as the one row
    // in the grid.
    ASSERT_TRUE(waitUntil([&] { return screen->conversionsTab()->grid()->itemViews().size() == 1; }));
    press(static_cast<UnitListRow *>(screen->conversionsTab()->grid()->itemViews().front())->deleteButton());
    answer(true);
    // The text is taken from the exception itself, so rewording it does not break the test.
    EXPECT_TRUE(toastSays(u"Error: "_qs + QString::fromUtf8(UnitConversionInFlightException().what())));
    // The row must still be listed, as the refused deletion changed nothing.
    EXPECT_EQ(rowTitles(screen->conversionsTab()), QStringList{u"box  ->  piece"_qs});
}

TEST_F(UnitListScreenTest, aSearchLeftBehindShowsInTheBarAndNarrowsOnlyTheUnitsTab)
{
    storeUnit(u"u-piece"_qs, u"piece"_qs);
    storeUnit(u"u-box"_qs, u"box"_qs);
    storeConversion(u"u-piece"_qs, u"u-box"_qs, 12.0, u"7"_qs);
    // Set before the screen exists, so it has to be read while the screen is built and not just
    // followed when it changes.
    scope.appScope().service<UnitSearchText>().setText(u"bo"_qs);
    open();

    EXPECT_EQ(screen->unitsTab()->searchBar()->text(), u"bo");
    EXPECT_EQ(rowTitles(screen->unitsTab()), QStringList{u"box"_qs});
    showTab(UnitListScreen::conversionsTabIndex);
    EXPECT_EQ(rowTitles(screen->conversionsTab()), QStringList{u"piece  ->  box"_qs});
    press(screen->addButton());
    auto *conversion = sheet<ConversionSheet>();
    ASSERT_TRUE(conversion);
    // The sheet offers both units although the units tab shows one: it reads the unfiltered list.
    // Otherwise a search left in the other tab would limit which conversions can be made.
    EXPECT_EQ(conversion->fromBox()->count(), 2);
}

TEST_F(UnitListScreenTest, typingInTheSearchBarNarrowsTheListAndIsKeptForTheNextVisit)
{
    storeUnit(u"u-piece"_qs, u"piece"_qs);
    storeUnit(u"u-box"_qs, u"box"_qs);
    open();
    VSearchBar *bar = screen->unitsTab()->searchBar();
    // The bar delays its reports while someone types; zero takes that pause out of the test.
    bar->setDebounce(std::chrono::milliseconds(0));
    QTest::keyClicks(bar->lineEdit(), u"pie"_qs);
    EXPECT_TRUE(showsUnits({u"piece"_qs}));
    EXPECT_EQ(scope.appScope().service<UnitSearchText>().text(), u"pie");

    // Deleting the screen also removes it from the window and its layout, so the new one goes into
    // the same layout. open() cannot be used again, as it would set a second one. The text
    // survives because it lives in the UnitSearchText service of the scope.
    delete screen;
    screen = new UnitListScreen(scope.appScope(), &window);
    window.layout()->addWidget(screen);
    settle();
    EXPECT_EQ(screen->unitsTab()->searchBar()->text(), u"pie");
    EXPECT_EQ(rowTitles(screen->unitsTab()), QStringList{u"piece"_qs});
}

TEST_F(UnitListScreenTest, aSecondPressOfSaveWhileTheFirstWritesAddsTheUnitOnce)
{
    open();
    press(screen->addButton());
    auto *unitSheet = sheet<UnitSheet>();
    ASSERT_TRUE(unitSheet);
    type(unitSheet->nameField(), u"Crate"_qs);
    // Nothing settles between the two presses, so the second one comes while the first save may
    // still be writing. It must be ignored: one unit and one queue entry remain.
    press(unitSheet->saveButton());
    press(unitSheet->saveButton());
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
    ASSERT_TRUE(showsUnits({u"Crate"_qs}));
    EXPECT_EQ(units().size(), 1u);
    EXPECT_EQ(queuedChanges(scope).size(), 1u);
}

TEST_F(UnitListScreenTest, aListThatCannotBeReadShowsItsErrorAndTheOtherTabStillWorks)
{
    storeUnit(u"u-piece"_qs, u"piece"_qs);
    // Dropped before the screen opens, so the very first read of the conversions fails. The units
    // come from another table and must still be listed.
    await(db().rawExecute(u"DROP TABLE unit_conversions"_qs));
    open();
    EXPECT_EQ(rowTitles(screen->unitsTab()), QStringList{u"piece"_qs});
    showTab(UnitListScreen::conversionsTabIndex);
    EXPECT_EQ(screen->conversionsTab()->view(), SearchableListPage::View::error);
    auto *error = screen->conversionsTab()->findChild<QLabel *>(u"listError"_qs);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->text().startsWith(u"Error: "_qs)) << s(error->text());
    // The cause is shown too, here by the name of the table that could not be read.
    EXPECT_TRUE(error->text().contains(u"unit_conversions"_qs)) << s(error->text());
}

// The sheet does not use the built-in word table: "piece" without an Arabic name stays "piece"
// even right to left, where the list would show a translation. Its own Arabic name is used there,
// and left to right the plain name is.
TEST(ConversionSheetLabels, aUnitIsOfferedByItsOwnArabicNameOnlyInTheArabicInterface)
{
    auto unit = [](const char *name, std::optional<QString> nameAr) {
        Unit u;
        u.name = QString::fromUtf8(name);
        u.nameAr = std::move(nameAr);
        return u;
    };
    const struct
    {
        Unit unit;
        bool rightToLeft;
        const char *label;
    } cases[] = {
        {unit("piece", std::nullopt), true, "piece"},
        {unit("piece", u"حبة"_qs), true, "حبة"},
        {unit("piece", u"حبة"_qs), false, "piece"},
        // a blank Arabic name would leave the choice without a label
        {unit("piece", u"  "_qs), true, "piece"},
    };
    // The expected label is printed with a failure, as the cases have no names of their own.
    for (const auto &c : cases)
        EXPECT_EQ(s(ConversionSheet::choiceLabel(c.unit, c.rightToLeft)), c.label) << c.label;
}
