/*
 * Drives both screens with clicks and typed text in a shown window, then checks what the user sees
 * against what was stored and queued. The fixture builds a small router over the screens, open()
 * puts its view into a window, and the waiting helpers let loading, navigation and watches finish
 * before an assertion reads the page. Items are made through the repository, so each call of
 * addItem puts a creation in the queue ahead of the change under test. Only the test of number
 * fields builds its form directly, without window or route.
 */
#include "features/service_items/ui/screens/add_edit_service_item_screen.h"
#include "features/service_items/ui/screens/service_item_list_screen.h"

#include "../brands/catalogue_screen_driving.h"
#include "catalogue_writes.h"
#include "core/router/router.h"
#include "core/theme/app_motion.h"
#include "features/currency/data/currency_repository.h"
#include "features/service_items/data/service_item_repository.h"
#include "features/service_items/providers/service_item_search.h"
#include "features/service_items/ui/widgets/service_item_tile.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/catalogue_glyph.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_search_bar.h"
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

// The service item list and form used as a user does, through the routes that join them.

namespace {
using namespace std::chrono_literals;
using namespace CatalogueScreenDriving;
using json = nlohmann::ordered_json;

// The routes hold the AppScope by reference and the window shows the router's view, so members
// must be destroyed in the order window, router, scope. Their declaration order at the end of the
// struct provides that.
struct ServiceItemScreensTest : ::testing::Test
{
    ServiceItemScreensTest()
    {
        signInOffline(scope);
        AppScope &app = scope.appScope();
        // Add and edit share one screen class: no id means a new item, and the :id part of the
        // path names the item to edit.
        RouteTable table;
        table.routes = {
            {u"/service-items"_qs, u"service-items"_qs, u"ServiceItemListScreen"_qs,
             [&app](const RouteState &) { return new ServiceItemListScreen(app); }},
            {u"/service-items/add"_qs, u"service-item-add"_qs, u"AddEditServiceItemScreen"_qs,
             [&app](const RouteState &) { return new AddEditServiceItemScreen(app, std::nullopt); }},
            {u"/service-items/edit/:id"_qs, u"service-item-edit"_qs, u"AddEditServiceItemScreen"_qs,
             [&app](const RouteState &state) { return new AddEditServiceItemScreen(app, state.param(u"id"_qs)); }},
        };
        router = std::make_unique<Router>(std::move(table));
    }
    // One test switches the whole application to right-to-left. Resetting it here also covers a
    // test that stops early at a failed assertion.
    ~ServiceItemScreensTest() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    // Shows the router in a new window, goes to the location and, if that is the list, waits until
    // it has left its loading state. A failed ASSERT in here ends only this function; the calling
    // test runs on.
    void open(const QString &location = u"/service-items"_qs)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window->resize(700, 900);
        window->show();
        router->go(location);
        settle();
        if (auto *list = listScreen()) {
            // Without a delay, typed text reaches the search at once and the tests need not wait
            // for the debounce.
            list->page()->searchBar()->setDebounce(0ms);
            ASSERT_TRUE(waitUntil([&] { return list->page()->view() != SearchableListPage::View::loading; }));
        }
        settle();
    }
    ServiceItemRepository &repo() { return scope.appScope().service<ServiceItemRepository>(); }
    // Null whenever another kind of page is on top. This and form() thus also serve as the check
    // of which screen the user is on.
    ServiceItemListScreen *listScreen() { return qobject_cast<ServiceItemListScreen *>(router->currentPage()); }
    AddEditServiceItemScreen *form() { return qobject_cast<AddEditServiceItemScreen *>(router->currentPage()); }
    // Includes removed items, since it filters by type and not by active. Rows come sorted by
    // name, not in the order of the list.
    std::vector<Product> stored()
    {
        return await(scope.database().select(ProductsTable{}, u"product_type = 'service'"_qs, {}, u"name"_qs));
    }
    // Goes through the repository, so the item is unsynced and its creation is already queued.
    // Tests that add one item and then change it therefore expect two changes, with their own at
    // index 1.
    QString addItem(const QString &name, double price, std::optional<QString> nameAr = {}, QString code = u"C-1"_qs)
    {
        ServiceItemFields f;
        f.name = name;
        f.nameAr = nameAr;
        f.code = code;
        f.sellingPrice = price;
        f.tax = 5;
        return await(repo().create(f));
    }
    // Empty unless the list is showing rows, so a loading or empty page is not mistaken for one
    // with tiles. The cast is unchecked and relies on the grid holding nothing but
    // ServiceItemTile.
    QList<ServiceItemTile *> tiles()
    {
        QList<ServiceItemTile *> found;
        auto *list = listScreen();
        if (!list || list->page()->view() != SearchableListPage::View::rows)
            return found;
        for (QWidget *view : list->page()->grid()->itemViews())
            found << static_cast<ServiceItemTile *>(view);
        return found;
    }
    QStringList shownTitles()
    {
        QStringList titles;
        for (ServiceItemTile *t : tiles())
            titles << t->content().title;
        return titles;
    }
    // Waits for exactly these titles in this order. The list follows the database and the search,
    // so its rows may change some time after the action that caused it.
    bool showing(const QStringList &titles)
    {
        return waitUntil([&] {
            settle();
            return shownTitles() == titles;
        });
    }
    // An edit form loads its item first, and its fields are not to be read until then. A form
    // whose item is missing counts as ready too.
    bool formReady()
    {
        return waitUntil([&] {
            settle();
            return form() && form()->state() != AddEditServiceItemScreen::State::loading;
        });
    }
    bool backOnTheList()
    {
        return waitUntil([&] {
            settle();
            return listScreen() != nullptr;
        });
    }

    // First of the members, so it is in force before any screen is built and ends after the last
    // one is gone.
    AppMotion::Override motionOff;
    TestScope scope;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
};

TEST_F(ServiceItemScreensTest, addingFromTheEmptyListSavesAndComesBackToTheList)
{
    open();
    VEmptyState *empty = listScreen()->page()->emptyState();
    ASSERT_EQ(listScreen()->page()->view(), SearchableListPage::View::empty);
    EXPECT_EQ(empty->title(), u"No service items found"_qs);
    EXPECT_EQ(listScreen()->page()->searchBar()->hint(), u"Search"_qs);
    press(empty->actionButton());
    ASSERT_TRUE(formReady());
    EXPECT_EQ(router->stackPaths(), (QStringList{u"/service-items"_qs, u"/service-items/add"_qs}));
    EXPECT_EQ(form()->findChild<VText *>(u"serviceItemFormTitle"_qs)->text(), u"Add Service Item"_qs);
    EXPECT_EQ(form()->saveButton()->label(), u"Add Service Item"_qs);
    // The add form has no delete button at all, so this is a null check. The edit form for a
    // missing item has one but hides it.
    EXPECT_FALSE(form()->deleteButton()) << "nothing to delete yet";
    EXPECT_EQ(form()->taxField()->text(), u"0"_qs);

    // Saving the untouched form must mark all three required fields at once, not just the first,
    // and store nothing.
    press(form()->saveButton());
    settle();
    for (VTextField *f : {form()->nameField(), form()->codeField(), form()->priceField()})
        EXPECT_EQ(f->errorText(), std::optional<QString>(u"This field is required"_qs)) << s(f->objectName());
    EXPECT_TRUE(stored().empty());

    // The spaces around the name are deliberate: the tile is later expected to read "Repair"
    // without them.
    retype(form()->nameField(), u" Repair "_qs);
    retype(form()->nameArField(), u"إصلاح"_qs);
    retype(form()->codeField(), u"RP-1"_qs);
    retype(form()->priceField(), u"15"_qs);
    retype(form()->descriptionField(), u"Screens"_qs);
    press(form()->saveButton());
    ASSERT_TRUE(backOnTheList());
    EXPECT_EQ(lastToast(window.get()), u"Service item saved"_qs);
    ASSERT_TRUE(showing({u"Repair"_qs}));
    ServiceItemTile *tile = tiles().front();
    EXPECT_EQ(tile->findChild<VText *>(u"serviceItemPrice"_qs)->text(), u"15.00"_qs) << "no base currency, no symbol";
    EXPECT_EQ(tile->findChild<VText *>(u"serviceItemSubtitle"_qs)->text(), u"RP-1"_qs);
    // The item has not reached the server, and its tile has to say so.
    EXPECT_EQ(tile->syncMark()->kind(), CatalogueGlyph::Kind::cloudOff);
    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    // The description is not on the tile, so the queued payload is where its saving can be seen.
    EXPECT_TRUE(queued[0].payload.contains(u"\"description\":\"Screens\""_qs)) << s(queued[0].payload);
}

TEST_F(ServiceItemScreensTest, theFormRefusesWhatDoesNotReadAsANumber)
{
    // Spaces around a number are ignored and Arabic digits are read, so "٣٫٥" gives 3.5. An empty
    // tax or discount counts as 0, but an empty price is refused. "12,5" is refused too and is not
    // read as 12.5 or 125.
    struct Case
    {
        QString price;
        QString tax;
        QString discount;
        // The saved values; none when the save is refused.
        std::optional<std::array<double, 3>> saved;
        // Object name of the field that must show the error; left empty when the input is
        // accepted.
        const char *refusedField;
    };
    const Case cases[] = {
        {u"15"_qs, u"0"_qs, u"0"_qs, std::array{15.0, 0.0, 0.0}, ""},
        {u" 12.5 "_qs, u""_qs, u"2.5"_qs, std::array{12.5, 0.0, 2.5}, ""},
        {u"٣٫٥"_qs, u"5"_qs, u""_qs, std::array{3.5, 5.0, 0.0}, ""},
        {u"abc"_qs, u"0"_qs, u"0"_qs, std::nullopt, "servicePriceField"},
        {u"12,5"_qs, u"0"_qs, u"0"_qs, std::nullopt, "servicePriceField"},
        {u""_qs, u"0"_qs, u"0"_qs, std::nullopt, "servicePriceField"},
        {u"10"_qs, u"five"_qs, u"0"_qs, std::nullopt, "serviceTaxField"},
        {u"10"_qs, u"0"_qs, u"1x"_qs, std::nullopt, "serviceDiscountField"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(s(c.price + u" | "_qs + c.tax + u" | "_qs + c.discount));
        // A new form for each case, so no error or text from the previous one remains.
        // validatedFields() is called directly, which checks the input without saving anything.
        AddEditServiceItemScreen screen(scope.appScope(), std::nullopt);
        retype(screen.nameField(), u"Repair"_qs);
        retype(screen.codeField(), u"RP"_qs);
        retype(screen.priceField(), c.price);
        retype(screen.taxField(), c.tax);
        retype(screen.discountField(), c.discount);
        const std::optional<ServiceItemFields> fields = screen.validatedFields();
        ASSERT_EQ(fields.has_value(), c.saved.has_value());
        if (fields) {
            EXPECT_EQ(fields->sellingPrice, (*c.saved)[0]);
            EXPECT_EQ(fields->tax, (*c.saved)[1]);
            EXPECT_EQ(fields->discount, (*c.saved)[2]);
            continue;
        }
        auto *refused = screen.findChild<VTextField *>(QString::fromLatin1(c.refusedField));
        // An unreadable number gets the same message as an empty required field, also in tax and
        // discount, which may be left empty.
        EXPECT_EQ(refused->errorText(), std::optional<QString>(u"This field is required"_qs));
    }
}

TEST_F(ServiceItemScreensTest, aTapOpensTheItemFilledAndSavingUpdatesIt)
{
    const QString id = addItem(u"Repair"_qs, 15, u"إصلاح"_qs);
    open();
    ASSERT_TRUE(showing({u"Repair"_qs}));
    QTest::mouseClick(tiles().front(), Qt::LeftButton, {}, QPoint(60, 20));
    ASSERT_TRUE(formReady());
    EXPECT_EQ(router->currentPath(), u"/service-items/edit/"_qs + id);
    EXPECT_EQ(form()->findChild<VText *>(u"serviceItemFormTitle"_qs)->text(), u"Edit Service Item"_qs);
    EXPECT_EQ(form()->nameField()->text(), u"Repair"_qs);
    EXPECT_EQ(form()->nameArField()->text(), u"إصلاح"_qs);
    // The form shows the bare number with one decimal, unlike the tile, which formats a price as
    // "15.00".
    EXPECT_EQ(form()->priceField()->text(), u"15.0"_qs);
    EXPECT_EQ(form()->taxField()->text(), u"5.0"_qs);
    EXPECT_EQ(form()->descriptionField()->text(), QString());
    EXPECT_EQ(form()->saveButton()->label(), u"Save"_qs);

    retype(form()->priceField(), u"18"_qs);
    // An emptied Arabic name must be stored as null, not as an empty text, and be sent as null as
    // well.
    retype(form()->nameArField(), QString());
    press(form()->saveButton());
    ASSERT_TRUE(backOnTheList());
    EXPECT_EQ(lastToast(window.get()), u"Service item saved"_qs);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].sellingPrice, 18.0);
    EXPECT_EQ(stored()[0].nameAr, std::nullopt);
    const auto queued = queuedChanges(scope);
    // The creation made by addItem comes first and the update second.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[1].endpoint, u"/product/update");
    EXPECT_TRUE(queued[1].payload.contains(u"\"name_ar\":null"_qs));
}

TEST_F(ServiceItemScreensTest, deletingFromTheFormAsksFirstAndCancellingKeepsTheItem)
{
    const QString id = addItem(u"Repair"_qs, 15);
    open(u"/service-items"_qs);
    // Pushed on top of the list, so the list is still beneath the form when the deletion closes
    // it.
    router->pushNamed(u"service-item-edit"_qs, {{u"id"_qs, id}});
    ASSERT_TRUE(formReady());
    press(form()->deleteButton());
    // Answers the dialog with cancel, after which the form must still be open and the item active.
    answerDelete(window.get(), false, u"Are you sure you want to delete this service item?"_qs);
    EXPECT_TRUE(form());
    EXPECT_TRUE(stored()[0].active);

    press(form()->deleteButton());
    answerDelete(window.get(), true, u"Are you sure you want to delete this service item?"_qs);
    ASSERT_TRUE(backOnTheList());
    EXPECT_EQ(lastToast(window.get()), u"Service item deleted"_qs);
    // The open list has to drop the item without being reloaded by the test. It was the only one,
    // so the page ends in its empty state.
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return listScreen()->page()->view() == SearchableListPage::View::empty;
    }));
    // The row itself remains; deleting clears its active flag.
    EXPECT_FALSE(stored()[0].active);
    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[1].endpoint, u"/product/delete");
    // The item was never given a server id, so the deletion names it by its local id.
    EXPECT_EQ(s(queued[1].payload), s(uR"({"id":")"_qs + id + uR"("})"_qs));
}

TEST_F(ServiceItemScreensTest, aFailedSaveOrDeletionIsToldAndTheFormStays)
{
    const QString id = addItem(u"Repair"_qs, 15);
    open(u"/service-items"_qs);
    router->pushNamed(u"service-item-edit"_qs, {{u"id"_qs, id}});
    ASSERT_TRUE(formReady());
    // Has to come after addItem, whose own creation needs a working queue.
    refuseQueueInserts(scope);
    retype(form()->priceField(), u"20"_qs);
    press(form()->saveButton());
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VToast *>() != nullptr; }));
    EXPECT_TRUE(lastToast(window.get()).startsWith(u"Error: "_qs)) << s(lastToast(window.get()));
    // The failed save must leave the user on the form, able to try again, with the typed 20 still
    // in the price field.
    ASSERT_TRUE(form());
    EXPECT_FALSE(form()->isSaving());
    EXPECT_EQ(form()->priceField()->text(), u"20"_qs);

    press(form()->deleteButton());
    answerDelete(window.get(), true, u"Are you sure you want to delete this service item?"_qs);
    // isSaving() also covers a deletion, so this waits for the refused deletion to finish with the
    // form still open.
    ASSERT_TRUE(waitUntil([&] { return form() && !form()->isSaving(); }));
    EXPECT_TRUE(lastToast(window.get()).contains(u"queue refused"_qs)) << s(lastToast(window.get()));
    // The stored price is still 15, not the 20 that was typed: the refused queue entry took the
    // product change back with it.
    EXPECT_EQ(stored()[0].sellingPrice, 15.0);
    EXPECT_TRUE(stored()[0].active);
}

TEST_F(ServiceItemScreensTest, anEditRouteWithoutAServiceItemSaysSoAndOffersNoSave)
{
    // Written with plain SQL, so the queue stays empty and the final check can expect no change at
    // all.
    await(scope.database().rawExecute(
        u"INSERT INTO products (id, name, selling_price, product_type) VALUES ('tea', 'Tea', 3.0, 'physical')"_qs));
    open();
    // An id without a row and the id of a physical product must look the same to the user: neither
    // is a service item.
    for (const QString &id : {u"no-such-id"_qs, u"tea"_qs}) {
        SCOPED_TRACE(s(id));
        router->go(u"/service-items/edit/"_qs + id);
        ASSERT_TRUE(formReady());
        EXPECT_EQ(form()->state(), AddEditServiceItemScreen::State::missing);
        EXPECT_TRUE(form()->missingState()->isVisible());
        EXPECT_EQ(form()->missingState()->title(), u"No data available"_qs);
        EXPECT_FALSE(form()->saveButton()->isVisible());
        EXPECT_FALSE(form()->deleteButton()->isVisible());
        // The button is hidden, so save() is called directly to show that the form itself writes
        // nothing without an item.
        await(form()->save());
    }
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(queuedChanges(scope).empty());
}

TEST_F(ServiceItemScreensTest, theSearchFindsByCodeAndTheBarKeepsItsText)
{
    addItem(u"Repair"_qs, 15, {}, u"RP-1"_qs);
    addItem(u"Install"_qs, 30, {}, u"IN-7"_qs);
    open();
    ASSERT_TRUE(showing({u"Install"_qs, u"Repair"_qs})) << "the newest first";
    // "N-7" occurs in neither name, only inside the code IN-7, so the match must come from the
    // code.
    typeKeys(listScreen()->page()->searchBar()->lineEdit(), u"N-7"_qs);
    ASSERT_TRUE(showing({u"Install"_qs}));
    // The text is kept in a service of the scope and not just in the search bar, so it does not
    // depend on one list page staying alive.
    EXPECT_EQ(scope.appScope().service<ServiceItemSearch>().text(), u"N-7"_qs);

    // The form and back: the list under it keeps the search and the bar shows it.
    QTest::mouseClick(tiles().front(), Qt::LeftButton, {}, QPoint(60, 20));
    ASSERT_TRUE(formReady());
    router->pop();
    ASSERT_TRUE(backOnTheList());
    EXPECT_EQ(listScreen()->page()->searchBar()->text(), u"N-7"_qs);
    // Navigates to the list by its path as well, since this is another way to arrive than popping
    // the form.
    router->go(u"/service-items"_qs);
    settle();
    EXPECT_EQ(listScreen()->page()->searchBar()->text(), u"N-7"_qs);
    ASSERT_TRUE(showing({u"Install"_qs}));
}

TEST_F(ServiceItemScreensTest, inArabicTheArabicNameShowsAndPricesCarryTheBaseCurrencySymbol)
{
    // Set before the window and the screens are built, so they start out in Arabic.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    addItem(u"Repair"_qs, 15, u"إصلاح"_qs);
    // An empty Arabic name must not give an empty title: the tile is expected to fall back to
    // "Install".
    addItem(u"Install"_qs, 1250, u""_qs);
    auto currencies = scope.appScope().service<CurrencyRepository>();
    currencies->loadFromServer({json{{"id", 1}, {"code", "SAR"}, {"symbol", "ر.س "}, {"is_base", true}}});
    open();
    ASSERT_TRUE(showing({u"Install"_qs, u"إصلاح"_qs}));
    EXPECT_EQ(listScreen()->title()->text(), u"عناصر الخدمة"_qs);
    // Install was added last and so is the first tile. The symbol brings its own trailing space,
    // and 1250 is shown with a thousands separator and two decimals.
    EXPECT_EQ(tiles()[0]->findChild<VText *>(u"serviceItemPrice"_qs)->text(), u"ر.س 1,250.00"_qs);
}

} // namespace
