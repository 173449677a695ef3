#include "features/products/ui/screens/quick_product_entry_screen.h"

#include "catalogue_writes.h"
#include "core/router/router.h"
#include "core/storage/preferences.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_motion.h"
#include "core/utils/local_days.h"
#include "db_probe.h"
#include "features/categories/data/category_repository.h"
#include "features/products/data/product_repository.h"
#include "features/products/ui/grid/product_entry_model.h"
#include "features/products/ui/grid/product_grid_view.h"
#include "features/products/ui/widgets/product_form_values.h"
#include "loopback_server.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <map>
#include <memory>

// The entry grid used as a user does, against a real temporary database: typing rows, Save All,
// the quick-create dialog, the scanner, removing rows, the column choice and leaving.

namespace {

using Texts = std::map<QString, QString>;
using RowState = ProductGridModel::RowState;

// A stand-in page for the routes the grid opens or returns to.
QWidget *standIn(const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    return page;
}

// Holds one shop for the whole test and a window that can be opened more than once. Teardown is in
// the destructor, so the window is closed while the scope is still alive, and the application-wide
// layout direction is set back.
struct QuickEntryTest : ::testing::Test
{
    QuickEntryTest() { signInOffline(scope); }
    ~QuickEntryTest() override
    {
        closeWindow();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // The screen pushed over the product list, as its tools menu opens it.
    void open()
    {
        // Tests open the screen again in loops, so whatever is left of the last window goes first.
        closeWindow();
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        RouteTable table;
        // The route's builder keeps a reference to the application scope. It belongs to the
        // fixture and lives longer than the router, which closeWindow removes.
        AppScope &app = scope.appScope();
        table.routes = {
            {u"/products"_qs, u"products"_qs, u"ProductListScreen"_qs,
             [](const RouteState &) { return standIn(u"productListStandIn"_qs); }},
            {u"/products/quick-entry"_qs, u"product-quick-entry"_qs, u"QuickProductEntryScreen"_qs,
             [&app](const RouteState &) { return new QuickProductEntryScreen(app); }},
            {u"/scanner"_qs, u"scanner"_qs, u"ScannerScreen"_qs,
             [](const RouteState &) { return standIn(u"scannerStandIn"_qs); }},
        };
        router = std::make_unique<Router>(std::move(table));
        layout->addWidget(router->view());
        router->go(u"/products"_qs);
        // The push gives a task that ends when the page is popped. It is kept in the fixture for
        // as long as the page may be open.
        pushed.emplace(router->push(u"/products/quick-entry"_qs));
        window->resize(1100, 800);
        window->show();
        screen = qobject_cast<QuickProductEntryScreen *>(router->currentPage());
        ASSERT_TRUE(screen);
        // The screen reads its reference lists asynchronously. Waiting here lets a test use
        // categories, brands and units without that first read arriving in the middle of its
        // edits.
        ASSERT_TRUE(waitUntil([&] { return screen->referencesRead(); }));
        settle();
    }
    // Takes things down from the inside out: the router's view with its pages, then the push task,
    // the router and last the window. Harmless when nothing is open, since the view is touched
    // only if there is a router and resetting an empty pointer does nothing.
    void closeWindow()
    {
        if (router)
            delete router->view();
        pushed.reset();
        router.reset();
        window.reset();
        settle();
    }
    // Objects released with deleteLater are not reliably deleted by processEvents alone, so their
    // events are sent explicitly. The second round handles what those deletions have posted.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    ProductEntryModel &model() { return *screen->model(); }
    // Gives null when the screen has no such child, without recording a failure, so a wrong name
    // shows up where the result is used.
    template <class W> W *control(const QString &name) { return screen->findChild<W *>(name); }
    void press(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Types into the cells as the grid's editors hand their text over; a hidden column is
    // reached through its key, as a value typed before it was hidden stays.
    void typeRow(int row, const Texts &texts)
    {
        // The map goes through the keys in alphabetical order, not in the order they are written,
        // so a test must not depend on which cell of a row is filled first.
        for (const auto &[key, text] : texts) {
            const QModelIndex cell = model().indexOf(row, key);
            // A hidden column has no valid index, so its value goes in by key. Both ways must be
            // accepted by the model, or the step fails.
            if (cell.isValid())
                ASSERT_TRUE(model().setData(cell, text)) << key.toStdString();
            else
                ASSERT_TRUE(model().setValue(row, key, text)) << key.toStdString();
        }
    }
    // Fills the grid with these rows, the first into the starting row.
    void typeRows(const std::vector<Texts> &rows)
    {
        // The grid starts with one row, which takes the first set of texts. Adding a row for it as
        // well would leave an empty one on top and shift every row number in the tests.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int row = i == 0 ? 0 : model().addRow();
            typeRow(row, rows[i]);
        }
    }
    QString cell(int row, const QString &key, int role = Qt::DisplayRole)
    {
        return model().data(model().indexOf(row, key), role).toString();
    }

    // Presses Save All and waits for its snack bar.
    VToast *saveAll()
    {
        // Toasts of an earlier save may still be in the window, so the new one is recognised by
        // the count going up. Gives null when none appears in time, which callers assert on.
        const int before = int(window->findChildren<VToast *>().size());
        press(control<VButton>(u"saveAllButton"_qs));
        if (!waitUntil([&] { return !screen->isSaving() && window->findChildren<VToast *>().size() > before; }))
            return nullptr;
        return window->findChildren<VToast *>().back();
    }

    // Sorted by name, not by time of creation, so expected lists are alphabetical. The order of
    // creation is read from the sync queue instead.
    std::vector<Product> products() { return await(scope.database().select(ProductsTable{}, {}, {}, u"name"_qs)); }
    QStringList productNames()
    {
        QStringList names;
        for (const Product &p : products())
            names << p.name;
        return names;
    }
    // Reads the entries behind the grid rather than the displayed text, so blank names and names
    // made of spaces are compared exactly as typed.
    QStringList rowNames()
    {
        QStringList names;
        for (int row = 0; row < model().rowCount(); ++row)
            names << model().entryAt(row).values.name;
        return names;
    }
    // Makes the database refuse one product while others can be saved, which gives a failure in
    // the middle of a save. The name goes into the SQL text as it is, so it must not contain a
    // single quote. Pair it with allowProducts before the trigger is created again.
    void refuseProductNamed(const QString &name)
    {
        await(scope.database().rawExecute(
            u"CREATE TRIGGER refuse_product BEFORE INSERT ON products WHEN NEW.name = '"_qs + name +
            u"' BEGIN SELECT RAISE(ABORT, 'disk full'); END"_qs));
    }
    void allowProducts() { await(scope.database().rawExecute(u"DROP TRIGGER refuse_product"_qs)); }

    VConfirmDialog *dialog() { return window->findChild<VConfirmDialog *>(); }
    // Events are settled on each try, because a closed dialog stays a child of the window until
    // its deferred deletion has run.
    bool dialogGone()
    {
        return waitUntil([&] {
            settle();
            return dialog() == nullptr;
        });
    }
    // A dialog must be open when this is called, as it is searched without a check.
    VTextField *dialogField(const QString &name) { return dialog()->findChild<VTextField *>(name); }
    // Replaces the field's text through key events, so that the field reacts as it does to a user.
    // Selecting all and pressing Backspace clears it first, even when the new text is blank.
    void typeInto(VTextField *field, const QString &text)
    {
        ASSERT_TRUE(field);
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        for (QChar ch : text) {
            // keyClick takes a plain char, which cannot hold an Arabic letter. Such characters are
            // sent as a key event that carries the text itself.
            if (ch.unicode() < 128)
                QTest::keyClick(field->lineEdit(), char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, field->lineEdit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    AppMotion::Override motionOff;
    // The scope comes before the window, the router and the task, so it is destroyed after them.
    // The screen works on its services until it is deleted.
    TestScope scope;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<Router> router;
    // Optional because there is no task until the screen has been opened, and so that closeWindow
    // can drop it at the right moment.
    std::optional<QCoro::Task<QVariant>> pushed;
    // A guarded pointer, because the router deletes the page when it is popped. It then turns
    // null, which lets a test check that the screen is really gone.
    QPointer<QuickProductEntryScreen> screen;
};

// Returns a pointer into the given vector, so the vector must outlive it. Gives null when no
// product has the name.
const Product *named(const std::vector<Product> &rows, const QString &name)
{
    for (const Product &p : rows)
        if (p.name == name)
            return &p;
    return nullptr;
}

} // namespace

TEST_F(QuickEntryTest, saveAllCreatesTheCompleteRowsAndKeepsTheRestMarked)
{
    open();
    ASSERT_EQ(model().rowCount(), 1);
    const QDate expiry(2031, 5, 9);
    struct Case
    {
        Texts typed;
        bool created;
    };
    // A row is created when it has a name that is not blank and a price that reads as a number,
    // and when its other numbers can be read too. Three of the eight rows pass: Tea, Free sample
    // and Cleared quantity.
    const std::vector<Case> cases{
        {{{u"name"_qs, u"  Tea  "_qs},
          {u"nameAr"_qs, u" شاي "_qs},
          {u"code"_qs, u" T-1 "_qs},
          {u"sellingPrice"_qs, u"12.5"_qs},
          {u"purchasePrice"_qs, u"8"_qs},
          {u"quantity"_qs, u"3"_qs},
          {u"tax"_qs, u"15"_qs},
          {u"discount"_qs, u"1.5"_qs}},
         true},
        // A price of 0 is a price; blank Arabic name and code are none; the starting quantity is 1.
        {{{u"name"_qs, u"Free sample"_qs}, {u"sellingPrice"_qs, u"0"_qs}}, true},
        {{{u"name"_qs, u"No price"_qs}}, false},
        // The starting row left as it was holds nothing and is neither saved nor marked.
        {{}, false},
        // A lone point passes the cell filter but reads as no number: not taken for 0.
        {{{u"name"_qs, u"Bad cost"_qs}, {u"sellingPrice"_qs, u"5"_qs}, {u"purchasePrice"_qs, u"."_qs}}, false},
        {{{u"name"_qs, u"Bad price"_qs}, {u"sellingPrice"_qs, u"."_qs}}, false},
        {{{u"name"_qs, u"Cleared quantity"_qs}, {u"sellingPrice"_qs, u"2"_qs}, {u"quantity"_qs, u""_qs}}, true},
        {{{u"name"_qs, u"   "_qs}, {u"sellingPrice"_qs, u"3"_qs}}, false},
    };
    std::vector<Texts> rows;
    for (const Case &c : cases)
        rows.push_back(c.typed);
    typeRows(rows);
    // The first row also carries a category, a unit and an expiry day.
    await(scope.database().insert(CategoriesCompanion::insert(u"cat-1"_qs, u"Drinks"_qs)));
    await(scope.database().insert(UnitsCompanion::insert(u"unit-1"_qs, u"Box"_qs)));
    // The screen has read its lists before the category and the unit were inserted, so they are
    // read again before the row refers to them.
    auto reading = screen->loadRefData();
    await(std::move(reading));
    // Choices are held as ids and the expiry as a date, so they are set by key and not typed as
    // text.
    ASSERT_TRUE(model().setValue(0, u"category", u"cat-1"_qs));
    ASSERT_TRUE(model().setValue(0, u"unit", u"unit-1"_qs));
    ASSERT_TRUE(model().setValue(0, u"expiryDate", expiry));

    VToast *toast = saveAll();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), u"3 products created"_qs);
    EXPECT_EQ(toast->kind(), VToastKind::ok);

    const std::vector<Product> saved = products();
    ASSERT_EQ(saved.size(), 3u);
    // Found under the trimmed name: the spaces typed around the name, the Arabic name and the code
    // must not be stored.
    const Product *tea = named(saved, u"Tea"_qs);
    ASSERT_TRUE(tea);
    EXPECT_EQ(tea->nameAr, std::optional<QString>(u"شاي"_qs));
    EXPECT_EQ(tea->code, std::optional<QString>(u"T-1"_qs));
    EXPECT_DOUBLE_EQ(tea->sellingPrice, 12.5);
    EXPECT_DOUBLE_EQ(tea->purchasePrice, 8);
    EXPECT_DOUBLE_EQ(tea->quantity, 3);
    EXPECT_DOUBLE_EQ(tea->tax, 15);
    EXPECT_DOUBLE_EQ(tea->discount, 1.5);
    EXPECT_EQ(tea->categoryId, std::optional<QString>(u"cat-1"_qs));
    EXPECT_EQ(tea->unitId, std::optional<QString>(u"unit-1"_qs));
    EXPECT_FALSE(tea->brandId.has_value());
    ASSERT_TRUE(tea->expiryDate.has_value());
    // The stored expiry is turned back into a local calendar day before comparing, so the check is
    // on the day that was picked.
    EXPECT_EQ(LocalDays::calendarDay(*tea->expiryDate), expiry);
    const Product *sample = named(saved, u"Free sample"_qs);
    ASSERT_TRUE(sample);
    EXPECT_DOUBLE_EQ(sample->sellingPrice, 0);
    EXPECT_DOUBLE_EQ(sample->quantity, 1);
    EXPECT_DOUBLE_EQ(sample->purchasePrice, 0);
    EXPECT_FALSE(sample->nameAr.has_value());
    EXPECT_FALSE(sample->code.has_value());
    const Product *cleared = named(saved, u"Cleared quantity"_qs);
    ASSERT_TRUE(cleared);
    // A quantity that was cleared is saved as 0, while one left alone is saved as its starting
    // value of 1, as Free sample shows above.
    EXPECT_DOUBLE_EQ(cleared->quantity, 0);

    // Created in grid order, each with its queued change.
    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 3u);
    QStringList order;
    // The queued payload is JSON, and the names taken from it in queue order give the order of
    // creation, which the list sorted by name cannot show.
    for (const SyncQueueData &change : queued)
        order << QString::fromStdString(nlohmann::ordered_json::parse(change.payload.toStdString())["name"]);
    EXPECT_EQ(order, (QStringList{u"Tea"_qs, u"Free sample"_qs, u"Cleared quantity"_qs}));

    // Only the created rows left; what holds an entry but cannot be saved is marked.
    ASSERT_EQ(rowNames(), (QStringList{u"No price"_qs, u""_qs, u"Bad cost"_qs, u"Bad price"_qs, u"   "_qs}));
    // The untouched row is the only one that stays plain. The last row is marked although its name
    // looks empty, because it holds a price, which counts as an entry.
    const std::vector<RowState> states{RowState::incomplete, RowState::plain, RowState::incomplete,
                                       RowState::incomplete, RowState::incomplete};
    for (int row = 0; row < model().rowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model().rowState(row), states[std::size_t(row)]);
        EXPECT_EQ(cell(row, u"name"_qs, Qt::ToolTipRole), states[std::size_t(row)] == RowState::incomplete
                                                              ? u"Name and selling price are required"_qs
                                                              : QString());
    }
    // The mark goes once the row can be saved.
    typeRow(0, {{u"sellingPrice"_qs, u"4"_qs}});
    EXPECT_EQ(model().rowState(0), RowState::plain);
    EXPECT_EQ(cell(0, u"name"_qs, Qt::ToolTipRole), QString());
}

TEST_F(QuickEntryTest, withNothingCompleteItSaysSoAndCreatesNothing)
{
    open();
    VToast *toast = saveAll();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), u"No rows to save"_qs);
    EXPECT_EQ(model().rowState(0), RowState::plain) << "an untouched row is not asked for anything";

    // A name without a price is an entry that cannot be saved. The message is the same as for the
    // empty grid, but now the row is marked.
    typeRow(0, {{u"name"_qs, u"Tea"_qs}});
    toast = saveAll();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), u"No rows to save"_qs);
    EXPECT_EQ(model().rowState(0), RowState::incomplete);
    EXPECT_TRUE(products().empty());
    EXPECT_TRUE(queuedChanges(scope).empty());
}

TEST_F(QuickEntryTest, hiddenColumnsKeepAndSaveTheirValues)
{
    // Only the code is chosen: quantity, tax and discount are hidden with their starting values.
    scope.preferences().setString(QuickProductEntryScreen::preferenceKey, u"[\"code\"]"_qs);
    open();
    // The model gives -1 for a column that is not shown, and typeRow then falls back to setting
    // the value by key.
    EXPECT_EQ(model().columnOf(u"quantity"), -1);
    typeRow(0, {{u"name"_qs, u"Tea"_qs}, {u"sellingPrice"_qs, u"10"_qs}});
    // A value typed before its column was hidden stays and is saved.
    const int row = model().addRow();
    // Tax is shown just long enough to be typed and is hidden again before the save, so the value
    // has to live in the row and not in the column.
    screen->chooseColumns({u"code"_qs, u"tax"_qs});
    typeRow(row, {{u"name"_qs, u"Coffee"_qs}, {u"sellingPrice"_qs, u"20"_qs}, {u"tax"_qs, u"5"_qs}});
    screen->chooseColumns({u"code"_qs});
    ASSERT_EQ(model().columnOf(u"tax"), -1);

    VToast *toast = saveAll();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), u"2 products created"_qs);
    const std::vector<Product> saved = products();
    ASSERT_EQ(saved.size(), 2u);
    const Product *tea = named(saved, u"Tea"_qs);
    ASSERT_TRUE(tea);
    // These come from the row's starting values, though their columns were hidden from the moment
    // the screen opened.
    EXPECT_DOUBLE_EQ(tea->quantity, 1);
    EXPECT_DOUBLE_EQ(tea->tax, 0);
    EXPECT_DOUBLE_EQ(tea->discount, 0);
    const Product *coffee = named(saved, u"Coffee"_qs);
    ASSERT_TRUE(coffee);
    EXPECT_DOUBLE_EQ(coffee->tax, 5);
    EXPECT_EQ(model().rowCount(), 1) << "a fully saved grid starts again with one empty row";
    EXPECT_FALSE(model().entryAt(0).holdsEntry());
}

TEST_F(QuickEntryTest, aFailedRowStaysAndASecondSaveCreatesNothingTwice)
{
    struct Language
    {
        Qt::LayoutDirection direction;
        QString partial;
        QString retried;
    };
    const Language languages[] = {
        {Qt::LeftToRight, u"2 products created • 1 Error"_qs, u"1 products created"_qs},
        {Qt::RightToLeft, u"تم إنشاء 2 منتج • 1 خطأ"_qs, u"تم إنشاء 1 منتج"_qs},
    };
    for (const Language &language : languages) {
        SCOPED_TRACE(language.partial.toStdString());
        // The scope is shared by both passes, so the products and queued changes of the first have
        // to go before the second counts its own.
        await(scope.database().rawExecute(u"DELETE FROM products"_qs));
        await(scope.database().rawExecute(u"DELETE FROM sync_queue"_qs));
        QGuiApplication::setLayoutDirection(language.direction);
        open();
        typeRows({{{u"name"_qs, u"Tea"_qs}, {u"sellingPrice"_qs, u"10"_qs}},
                  {{u"name"_qs, u"Coffee"_qs}, {u"sellingPrice"_qs, u"20"_qs}},
                  {{u"name"_qs, u"Milk"_qs}}, // incomplete: stays, marked
                  {{u"name"_qs, u"Sugar"_qs}, {u"sellingPrice"_qs, u"5"_qs}}});
        // Set after the rows are typed and before the save, so that Tea is created, Coffee fails,
        // and Sugar shows that the save goes on after a failure.
        refuseProductNamed(u"Coffee"_qs);

        VToast *toast = saveAll();
        ASSERT_TRUE(toast);
        // Tea and Sugar make two and Coffee is the one error. Milk is in neither count, since an
        // incomplete row is not tried.
        EXPECT_EQ(toast->message(), language.partial);
        EXPECT_EQ(toast->kind(), VToastKind::danger);
        EXPECT_EQ(productNames(), (QStringList{u"Sugar"_qs, u"Tea"_qs}));
        EXPECT_EQ(rowNames(), (QStringList{u"Coffee"_qs, u"Milk"_qs}));
        EXPECT_EQ(model().rowState(0), RowState::plain) << "a failed row is complete";
        EXPECT_EQ(model().rowState(1), RowState::incomplete);

        allowProducts();
        toast = saveAll();
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->message(), language.retried);
        EXPECT_EQ(toast->kind(), VToastKind::ok);
        EXPECT_EQ(productNames(), (QStringList{u"Coffee"_qs, u"Sugar"_qs, u"Tea"_qs}));
        // Two changes from the first save and one from the second. A row created twice would make
        // this more than three.
        EXPECT_EQ(queuedChanges(scope).size(), 3u);
        EXPECT_EQ(rowNames(), (QStringList{u"Milk"_qs}));
        // Closed before the next pass empties the tables, so that no screen is still open over
        // them.
        closeWindow();
    }
}

TEST_F(QuickEntryTest, theGridStaysEditableWhileSavingAndEachRowIsReadWhenItsTurnComes)
{
    open();
    typeRows({{{u"name"_qs, u"Tea"_qs}, {u"sellingPrice"_qs, u"10"_qs}},
              {{u"name"_qs, u"Coffee"_qs}, {u"sellingPrice"_qs, u"20"_qs}}});
    press(control<VButton>(u"saveAllButton"_qs));
    // The save must still be running when the edits below are made, or the test would only show an
    // ordinary second edit.
    ASSERT_TRUE(screen->isSaving());
    EXPECT_TRUE(control<VButton>(u"saveAllButton"_qs)->isLoading());
    // Edited before the save reached it; a row added meanwhile was not chosen.
    typeRow(1, {{u"name"_qs, u"Green Coffee"_qs}});
    // The rows to save were fixed when the button was pressed, but their contents are read one by
    // one. So Coffee is saved as Green Coffee, while Milk stays in the grid although it is
    // complete.
    const int added = model().addRow();
    typeRow(added, {{u"name"_qs, u"Milk"_qs}, {u"sellingPrice"_qs, u"3"_qs}});
    typeRow(model().addRow(), {{u"name"_qs, u"Sugar"_qs}});
    ASSERT_TRUE(waitUntil([&] { return !screen->isSaving(); }));
    EXPECT_FALSE(control<VButton>(u"saveAllButton"_qs)->isLoading());
    EXPECT_EQ(productNames(), (QStringList{u"Green Coffee"_qs, u"Tea"_qs}));
    EXPECT_EQ(rowNames(), (QStringList{u"Milk"_qs, u"Sugar"_qs}));
    EXPECT_EQ(model().rowState(1), RowState::plain) << "a row still being typed is not marked";
}

TEST_F(QuickEntryTest, aSaveGoesOnWhenTheScreenCloses)
{
    open();
    typeRows({{{u"name"_qs, u"Tea"_qs}, {u"sellingPrice"_qs, u"10"_qs}},
              {{u"name"_qs, u"Coffee"_qs}, {u"sellingPrice"_qs, u"20"_qs}}});
    press(control<VButton>(u"saveAllButton"_qs));
    // Popping the page while the save is running deletes the screen, and the save has to finish
    // without it.
    ASSERT_TRUE(router->pop());
    settle();
    ASSERT_TRUE(screen.isNull());
    // With the screen gone there is no saving flag to watch, so the queue tells when both rows
    // have been created.
    ASSERT_TRUE(waitUntil([&] { return queuedChanges(scope).size() == 2; }));
    EXPECT_EQ(productNames(), (QStringList{u"Coffee"_qs, u"Tea"_qs}));
    EXPECT_TRUE(window->findChildren<VToast *>().isEmpty()) << "nothing is shown for a closed screen";
}

TEST_F(QuickEntryTest, quickCreateAddsTheEntryAndTheRowTakesIt)
{
    struct Case
    {
        QString kind;
        QString title;
        QString table;
    };
    const Case cases[] = {
        {u"category"_qs, u"Add Category"_qs, u"categories"_qs},
        {u"brand"_qs, u"Add Brand"_qs, u"brands"_qs},
        {u"unit"_qs, u"Add Unit"_qs, u"units"_qs},
    };
    open();
    // Row 1 asks for the new entry and row 0 is there to show that other rows do not take it.
    model().addRow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        // The signal stands in for picking the add choice in a cell's list. It carries the row
        // that asks and the kind of entry to create.
        emit screen->grid()->quickCreateRequested(1, c.kind);
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        EXPECT_EQ(dialog()->title(), c.title);
        VTextField *name = dialogField(u"quickCreateNameField"_qs);
        ASSERT_TRUE(name);
        EXPECT_EQ(name->label(), u"Product Name"_qs);
        EXPECT_TRUE(name->lineEdit()->hasFocus());
        // The Arabic name field runs right to left even though the application is laid out left to
        // right.
        EXPECT_EQ(dialogField(u"quickCreateNameArField"_qs)->lineEdit()->layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(dialog()->confirmButton()->label(), u"Save"_qs);

        // A blank name keeps the dialog open and writes nothing.
        typeInto(name, u"   "_qs);
        press(dialog()->confirmButton());
        settle();
        ASSERT_TRUE(dialog());
        EXPECT_TRUE(texts(scope.database(), u"SELECT name FROM "_qs + c.table).isEmpty());

        typeInto(name, u" Fresh "_qs);
        typeInto(dialogField(u"quickCreateNameArField"_qs), u"طازج"_qs);
        press(dialog()->confirmButton());
        ASSERT_TRUE(dialogGone());
        // The row takes the new entry only after the dialog has closed and the entry has been
        // written, so the choice is awaited.
        ASSERT_TRUE(waitUntil([&] { return model().entryAt(1).values.choice(c.kind)->has_value(); }));
        EXPECT_EQ(model().optionText(c.kind, *model().entryAt(1).values.choice(c.kind)), u"Fresh"_qs)
            << "the new entry is among the options when the row takes it";
        EXPECT_FALSE(model().entryAt(0).values.choice(c.kind)->has_value()) << "only the asking row";
        // The name was typed with spaces around it and is stored without them. Reading both names
        // in one text also shows that there is exactly one row, so the blank attempt left nothing
        // behind.
        EXPECT_EQ(texts(scope.database(), u"SELECT name || '/' || name_ar FROM "_qs + c.table),
                  QStringList{u"Fresh/طازج"_qs});
    }
    // The query gives 1 only if both conditions hold: the new category has no parent and its sort
    // order is 0.
    EXPECT_EQ(texts(scope.database(), u"SELECT parent_id IS NULL AND sort_order = 0 FROM categories"_qs),
              QStringList{u"1"_qs});
    EXPECT_EQ(queuedChanges(scope).size(), 3u);
}

TEST_F(QuickEntryTest, aRefusedQuickCreateShowsItsErrorAndLeavesTheChoice)
{
    // The category exists before the dialog is opened, so entering the same name again is refused
    // by the repository and not by the dialog.
    await(scope.appScope().service<CategoryRepository>().create(u"Drinks"_qs));
    open();
    emit screen->grid()->quickCreateRequested(0, u"category"_qs);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    typeInto(dialogField(u"quickCreateNameField"_qs), u"Drinks"_qs);
    press(dialog()->confirmButton());
    ASSERT_TRUE(dialogGone());
    ASSERT_TRUE(waitUntil([&] { return !window->findChildren<VToast *>().isEmpty(); }));
    VToast *toast = window->findChildren<VToast *>().back();
    EXPECT_EQ(toast->message(), u"Error: CategoryDuplicateNameException(Drinks)"_qs);
    EXPECT_EQ(toast->kind(), VToastKind::danger);
    EXPECT_FALSE(model().entryAt(0).values.categoryId.has_value());
    // Still the one category created at the start, so the refused attempt wrote nothing.
    EXPECT_EQ(texts(scope.database(), u"SELECT count(*) FROM categories"_qs), QStringList{u"1"_qs});

    // Cancel closes with nothing.
    emit screen->grid()->quickCreateRequested(0, u"brand"_qs);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    typeInto(dialogField(u"quickCreateNameField"_qs), u"Acme"_qs);
    press(dialog()->cancelButton());
    ASSERT_TRUE(dialogGone());
    settle();
    // A name had been typed, so this shows that Cancel drops it: the row has no brand and the
    // table stays empty.
    EXPECT_FALSE(model().entryAt(0).values.brandId.has_value());
    EXPECT_TRUE(texts(scope.database(), u"SELECT name FROM brands"_qs).isEmpty());
}

TEST_F(QuickEntryTest, theScannerFillsTheRowsCode)
{
    open();
    model().addRow();
    // The row already has a code, so the first scan must replace it and not just fill an empty
    // cell.
    typeRow(1, {{u"code"_qs, u"OLD"_qs}});
    struct Case
    {
        QVariant result;
        QString code;
    };
    const Case cases[] = {
        {QVariant(u"6221234567890"_qs), u"6221234567890"_qs},
        {QVariant(), u"6221234567890"_qs}, // closed without a code: unchanged
        {QVariant(u"42"_qs), u"42"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        emit screen->grid()->scanRequested(1);
        // Checked right after the signal without waiting, so the scanner page has to be pushed at
        // once.
        ASSERT_EQ(router->currentPath(), u"/scanner"_qs);
        EXPECT_EQ(router->currentState()->query(u"mode"_qs), std::optional<QString>(u"stockTake"_qs));
        // The value given to pop is what the scanner hands back to the waiting screen. An empty
        // one means it was closed without a scan, and the code from the scan before must stay.
        ASSERT_TRUE(router->pop(c.result));
        settle();
        EXPECT_EQ(model().entryAt(1).values.code, c.code);
        EXPECT_EQ(model().entryAt(0).values.code, QString());
    }
}

TEST_F(QuickEntryTest, removingARowRenumbersTheRestAndTheLastRowStays)
{
    open();
    typeRows({{{u"name"_qs, u"A"_qs}}, {{u"name"_qs, u"B"_qs}}, {{u"name"_qs, u"C"_qs}}});
    // Asks the extra column, where each row has its remove action, whether that action is enabled.
    auto removeEnabled = [&](int row) {
        return model().data(model().index(row, model().extraColumn()), ProductGridModel::ActionEnabledRole).toBool();
    };
    EXPECT_TRUE(removeEnabled(0));
    EXPECT_EQ(control<VText>(u"entryItemCount"_qs)->text(), u"3 items"_qs);

    emit screen->grid()->removeRequested(1);
    EXPECT_EQ(rowNames(), (QStringList{u"A"_qs, u"C"_qs}));
    // Row numbers are one more than the index, so the second of the remaining rows reads 2 after B
    // is gone.
    EXPECT_EQ(model().headerData(1, Qt::Vertical).toString(), u"2"_qs);
    EXPECT_EQ(control<VText>(u"entryItemCount"_qs)->text(), u"2 items"_qs);

    emit screen->grid()->removeRequested(0);
    EXPECT_EQ(rowNames(), QStringList{u"C"_qs});
    EXPECT_FALSE(removeEnabled(0));
    // The signal is sent although the action is disabled, so the screen itself has to refuse to
    // remove the last row.
    emit screen->grid()->removeRequested(0);
    EXPECT_EQ(rowNames(), QStringList{u"C"_qs}) << "the last row cannot be removed";

    press(control<VButton>(u"addRowButton"_qs));
    EXPECT_EQ(model().rowCount(), 2);
    // A fresh row starts with a quantity of 1, yet it does not count as holding an entry, because
    // starting values are not something the user typed.
    EXPECT_FALSE(model().entryAt(1).holdsEntry());
    EXPECT_EQ(model().entryAt(1).values.quantity, u"1"_qs);
    EXPECT_TRUE(removeEnabled(0));
    EXPECT_EQ(control<VText>(u"entryItemCount"_qs)->text(), u"2 items"_qs);
}

TEST_F(QuickEntryTest, theStoredColumnChoiceIsShownAndTheNextSaveDropsUnknownKeys)
{
    auto shownKeys = [&] {
        QStringList keys;
        for (const ProductGridColumn *column : model().shownColumns())
            keys << column->key;
        return keys;
    };
    struct Case
    {
        std::optional<QString> stored;
        QStringList shown;
    };
    const QStringList startSet{u"name"_qs,          u"code"_qs,     u"sellingPrice"_qs,
                               u"purchasePrice"_qs, u"quantity"_qs, u"category"_qs};
    // The case with nothing stored has to come first, as the preference stays set once a later
    // case has written it. An empty array leaves the two fixed columns, while text that is no JSON
    // array gives the starting set.
    const Case cases[] = {
        {std::nullopt, startSet},
        {u"[]"_qs, {u"name"_qs, u"sellingPrice"_qs}},
        {u"not json"_qs, startSet},
        {u"{\"code\":1}"_qs, startSet},
        {u"[\"brand\",\"bogus\"]"_qs, {u"name"_qs, u"sellingPrice"_qs, u"brand"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.value_or(u"(absent)"_qs).toStdString());
        if (c.stored)
            scope.preferences().setString(QuickProductEntryScreen::preferenceKey, *c.stored);
        // The stored choice is read when the screen is built, so each case needs a new one.
        open();
        EXPECT_EQ(shownKeys(), c.shown);
    }
    // The last choice carries the unknown key until a save of the choice drops it. Cancel in
    // the dialog changes nothing; Save shows and stores the ticked set.
    EXPECT_TRUE(screen->columnChoice().isVisible(u"bogus"));
    // Kept for comparison after Cancel, which must leave the stored text as it was, with the
    // unknown key still in it.
    const std::optional<QString> stored = scope.preferences().string(QuickProductEntryScreen::preferenceKey);
    auto tick = [&](const char *key) {
        return dialog()->findChild<QCheckBox *>(u"columnTick_"_qs + QString::fromLatin1(key));
    };
    // Cancel comes first, so the Save pass also shows that the tick made before cancelling was
    // forgotten. If it had been kept, the second press would untick the expiry date.
    for (bool save : {false, true}) {
        press(control<VIconButton>(u"columnsButton"_qs));
        ASSERT_TRUE(dialog());
        EXPECT_EQ(dialog()->title(), u"Columns"_qs);
        ASSERT_TRUE(tick("expiryDate"));
        EXPECT_TRUE(tick("brand")->isChecked());
        press(tick("expiryDate"));
        press(save ? dialog()->confirmButton() : dialog()->cancelButton());
        ASSERT_TRUE(dialogGone());
        if (!save) {
            EXPECT_EQ(shownKeys(), (QStringList{u"name"_qs, u"sellingPrice"_qs, u"brand"_qs}));
            EXPECT_EQ(scope.preferences().string(QuickProductEntryScreen::preferenceKey), stored);
        }
    }
    // Saving writes only known keys, so the unknown one is gone. The name and the selling price
    // are left out as well, since they are shown without being chosen.
    EXPECT_EQ(scope.preferences().string(QuickProductEntryScreen::preferenceKey),
              std::optional<QString>(u"[\"brand\",\"expiryDate\"]"_qs));
    EXPECT_EQ(shownKeys(), (QStringList{u"name"_qs, u"sellingPrice"_qs, u"brand"_qs, u"expiryDate"_qs}));
    // Opening again shows that the saved choice is what the next screen starts with.
    open();
    EXPECT_EQ(shownKeys(), (QStringList{u"name"_qs, u"sellingPrice"_qs, u"brand"_qs, u"expiryDate"_qs}));
}

TEST_F(QuickEntryTest, leavingWithTypedRowsAsksFirst)
{
    struct Case
    {
        const char *what;
        // Takes the fixture as an argument, so each edit runs on the screen that is open at the
        // time and not when the table is built.
        std::function<void(QuickEntryTest &)> edit;
        bool asks;
    };
    const Case cases[] = {
        {"untouched", [](QuickEntryTest &) {}, false},
        {"starting values typed again",
         [](QuickEntryTest &t) {
             // The quantity starts at 1, so typing 1 leaves the row equal to a new one and there
             // is nothing to lose.
             t.typeRow(0, {{u"quantity"_qs, u"1"_qs}});
         },
         false},
        {"an empty row added", [](QuickEntryTest &t) { t.model().addRow(); }, false},
        {"a name",
         [](QuickEntryTest &t) {
             t.typeRow(0, {{u"name"_qs, u"Tea"_qs}});
         },
         true},
        {"a quantity",
         [](QuickEntryTest &t) {
             t.typeRow(0, {{u"quantity"_qs, u"4"_qs}});
         },
         true},
        {"an expiry day", [](QuickEntryTest &t) { t.model().setValue(0, u"expiryDate", QDate(2030, 1, 1)); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs with the back button and with Escape pressed in the grid, as both must
        // ask in the same way. The screen is opened anew each time, so no edit carries over.
        for (bool escape : {false, true}) {
            open();
            c.edit(*this);
            auto goBack = [&] {
                if (escape)
                    QTest::keyClick(screen->grid(), Qt::Key_Escape);
                else
                    press(control<VIconButton>(u"quickEntryBackButton"_qs));
                settle();
            };
            goBack();
            if (!c.asks) {
                EXPECT_EQ(router->currentPath(), u"/products"_qs);
                continue;
            }
            ASSERT_TRUE(dialog());
            EXPECT_EQ(dialog()->title(), u"Leave without saving?"_qs);
            // The first answer declines and must leave the page open with its rows, so that going
            // back again asks a second time. The second answer accepts and leads to the list.
            press(dialog()->cancelButton());
            ASSERT_TRUE(dialogGone());
            EXPECT_EQ(router->currentPath(), u"/products/quick-entry"_qs);
            goBack();
            ASSERT_TRUE(dialog());
            press(dialog()->confirmButton());
            ASSERT_TRUE(dialogGone());
            EXPECT_EQ(router->currentPath(), u"/products"_qs);
        }
    }
}

TEST_F(QuickEntryTest, theInvoiceTypeShowsInTheFooterAndSavesNothingElse)
{
    open();
    // Opening inventory is the type a new screen starts with. Choosing purchase below must take
    // the selection off the other chip, as only one type applies.
    EXPECT_EQ(screen->invoiceType(), QuickProductEntryScreen::openingInventory);
    EXPECT_EQ(control<VText>(u"entryInvoiceType"_qs)->text(), u"Opening Inventory"_qs);
    press(control<VChip>(u"invoiceTypePurchase"_qs));
    EXPECT_EQ(screen->invoiceType(), QuickProductEntryScreen::purchaseInvoice);
    EXPECT_TRUE(control<VChip>(u"invoiceTypePurchase"_qs)->isSelected());
    EXPECT_FALSE(control<VChip>(u"invoiceTypeOpening"_qs)->isSelected());
    EXPECT_EQ(control<VText>(u"entryInvoiceType"_qs)->text(), u"Purchase Invoice"_qs);

    typeRow(0, {{u"name"_qs, u"Tea"_qs}, {u"sellingPrice"_qs, u"10"_qs}, {u"quantity"_qs, u"7"_qs}});
    ASSERT_TRUE(saveAll());
    EXPECT_EQ(productNames(), QStringList{u"Tea"_qs});
    EXPECT_DOUBLE_EQ(products().front().quantity, 7);
    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    // Saving one row queues exactly one change, the new product, even with a purchase invoice
    // chosen and a quantity of 7.
    ASSERT_EQ(queued.size(), 1u) << "no invoice, stock movement or voucher is made";
    EXPECT_EQ(queued.front().endpoint, u"/product/store"_qs);
}

// Follows saved rows all the way to a server, so it uses an engine and a loopback server of its
// own instead of the fixture. A row that was created twice after the failed first try would show
// up twice in the records that landed.
TEST(QuickEntryPush, eachSavedRowLandsOnTheServerOnce)
{
    AppMotion::Override motionOff;
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    SyncEngine::Timing timing;
    // An hour's delay keeps the engine from sending on its own after a save, so nothing goes out
    // before the test pushes. The wait function returns at once, so the engine's pauses take no
    // time.
    timing.afterEnqueue = std::chrono::hours(1);
    timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    // Declared after the scope and the server it works with, so it is destroyed before them.
    SyncEngine engine(scope.appScope(), timing, &DateTime::now);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new QuickProductEntryScreen(scope.appScope(), &window);
    layout->addWidget(screen);
    window.resize(1100, 800);
    window.show();
    ProductEntryModel &model = *screen->model();
    const QStringList names{u"Server Tea"_qs, u"Server Coffee"_qs};
    for (int i = 0; i < names.size(); ++i) {
        const int row = i == 0 ? 0 : model.addRow();
        model.setValue(row, u"name", names[i]);
        model.setValue(row, u"sellingPrice", u"9"_qs);
    }
    // The first try saves one row; the second saves the other and nothing again.
    await(scope.database().rawExecute(u"CREATE TRIGGER refuse_product BEFORE INSERT ON products WHEN NEW.name = "
                                      u"'Server Coffee' BEGIN SELECT RAISE(ABORT, 'disk full'); END"_qs));
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1)
            await(scope.database().rawExecute(u"DROP TRIGGER refuse_product"_qs));
        // Awaits the save itself instead of pressing the button, so each attempt has fully ended
        // before the trigger is dropped or the push begins.
        auto saving = screen->submit();
        await(std::move(saving));
    }
    // Both rows have left the grid, and the one remaining is the empty row that a fully saved grid
    // starts with.
    EXPECT_EQ(model.rowCount(), 1);
    await(engine.pushPending());
    // The push may return while reports are still in flight, so the rows are checked only once the
    // engine has nothing left to do.
    ASSERT_TRUE(waitUntil([&] { return engine.reportsInFlight() == 0 && !engine.isBusy(); }));

    QStringList landed;
    for (const auto &record : server.server().pushStore().records(u"product"_qs)) {
        const QString name = QString::fromStdString(record.value("name", std::string()));
        // Only the two names typed here are collected, so other products on the server do not
        // count. A name is added for each record, which is how a duplicate would be seen.
        if (names.contains(name))
            landed << name;
    }
    // Sorted because the test is about which products landed, not about their order.
    landed.sort();
    EXPECT_EQ(landed, (QStringList{u"Server Coffee"_qs, u"Server Tea"_qs}));
    const std::vector<Product> rows = await(scope.database().select(ProductsTable{}, {}, {}, u"name"_qs));
    ASSERT_EQ(rows.size(), 2u);
    for (const Product &row : rows) {
        // The answer of the server must also have come back to the local rows: each is marked as
        // synced and carries the id it was given there.
        EXPECT_TRUE(row.synced) << row.name.toStdString();
        EXPECT_TRUE(row.serverId.has_value()) << row.name.toStdString();
    }
}
