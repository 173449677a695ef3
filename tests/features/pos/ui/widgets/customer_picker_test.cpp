/*
 * Drives the customer picker with mouse clicks and key strokes against a database of its own, and
 * checks both what the picker shows and what lands in CheckoutSelections. A test stores contacts
 * or presets a choice, opens the body with a click on the header and then waits, because the list
 * follows the database some time after the input. The choice runs both ways: a click on a row or
 * on the walk-in row changes the selections, and a change to the selections shows in the header.
 * Widgets are reached by object name, so those names must stay in step with the picker.
 */
#include "features/pos/ui/widgets/customer_picker.h"

#include "core/db/app_database.h"
#include "features/pos/providers/checkout_provider.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

namespace {
void storeContact(AppDatabase &db, const char *id, const char *name, const char *phone, bool customer,
                  bool supplier = false)
{
    ContactsCompanion row = ContactsCompanion::insert(QString::fromUtf8(id), QString::fromUtf8(name));
    // A null phone leaves the optional empty. Passing null through fromUtf8 would give a null
    // string but still fill the optional.
    row.phone = phone ? std::optional<QString>(QString::fromUtf8(phone)) : std::nullopt;
    row.isCustomer = customer;
    row.isSupplier = supplier;
    await(db.insert(row));
}

class CustomerPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(420, 600);
        picker = new CustomerPicker(scope.appScope(), &window);
        picker->setGeometry(0, 0, 420, 600);
        // isVisible needs all ancestors shown too, so without this call bodyShown, clearShown and
        // listsEventually would stay false.
        window.show();
    }

    // Name and type must both match, otherwise findChild gives null.
    template <class W> W *find(const char *name) { return picker->findChild<W *>(QString::fromLatin1(name)); }
    QWidget *header() { return find<QWidget>("customerPickerHeader"); }
    QString headerName() { return find<QLabel>("customerPickerName")->text(); }
    bool bodyShown() { return find<QWidget>("customerPickerBody")->isVisible(); }
    bool clearShown() { return find<QToolButton>("customerPickerClear")->isVisible(); }
    void clickHeader() { QTest::mouseClick(header(), Qt::LeftButton, {}, QPoint(20, header()->height() / 2)); }
    // Joins the names in list order, so a comparison checks the order as well as the content.
    QString listedNames()
    {
        QStringList names;
        for (const Contact &c : picker->listed())
            names << c.name;
        return names.join(u", "_qs);
    }
    bool listsEventually(const QString &names)
    {
        return waitUntil([&] { return find<QListView>("customerPickerList")->isVisible() && listedNames() == names; });
    }
    CheckoutSelections &selections() { return scope.appScope().service<CheckoutSelections>(); }

    // Members are destroyed in reverse order: the window goes first and deletes its child, the
    // picker, while the scope it was built on still exists.
    TestScope scope;
    QWidget window;
    CustomerPicker *picker = nullptr;
};
} // namespace

TEST_F(CustomerPickerTest, searchingAndChoosingACustomerWritesItsIdAndNameAndClosesTheList)
{
    // Basma is stored last but listed second, so the expected order is not that of insertion. She
    // is customer and supplier at once and must stay in the list, while the contact that is only a
    // supplier must not appear.
    storeContact(scope.database(), "ahmed", "Ahmed Ali", "0501112222", true);
    storeContact(scope.database(), "sara", "sara", nullptr, true);
    storeContact(scope.database(), "supplier", "Ahmed Trading", "0509999999", false, true);
    storeContact(scope.database(), "both", "Basma", "0507778888", true, true);

    EXPECT_EQ(headerName(), u"Walk-in Customer"_qs);
    EXPECT_FALSE(clearShown());
    EXPECT_FALSE(bodyShown());
    clickHeader();
    ASSERT_TRUE(bodyShown());
    ASSERT_TRUE(listsEventually(u"Ahmed Ali, Basma, sara"_qs));

    // An empty names string means that the empty label is expected. 0507 begins 0507778888 but not
    // 0501112222, so it leaves Basma alone, and in s_ra the underscore stands for the first a of
    // sara.
    struct Case
    {
        const char *typed;
        const char *names;
    } const cases[] = {
        {"ahm", "Ahmed Ali"}, // Latin letters in either case; the supplier is never listed
        {"0507", "Basma"},    // digits of a phone
        {"s_ra", "sara"},     // the underscore is a wildcard
        {"nobody", ""},
    };
    QLineEdit *search = find<QLineEdit>("customerPickerSearch");
    for (const Case &c : cases) {
        // Without this the second text would be added to the first and search for ahm0507.
        search->clear();
        QTest::keyClicks(search, QString::fromUtf8(c.typed));
        if (*c.names)
            EXPECT_TRUE(listsEventually(QString::fromUtf8(c.names))) << c.typed << ": " << listedNames().toStdString();
        else
            EXPECT_TRUE(waitUntil([&] { return find<QLabel>("customerPickerEmpty")->isVisible(); })) << c.typed;
    }

    // The last case matched nothing, so a search with one hit is typed again to have a row 0 to
    // click.
    search->clear();
    QTest::keyClicks(search, u"ahm"_qs);
    ASSERT_TRUE(listsEventually(u"Ahmed Ali"_qs));
    QListView *list = find<QListView>("customerPickerList");
    // An item view receives its mouse events on the viewport, so the click goes there and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, picker->rowRect(0).center());
    EXPECT_EQ(selections().selectedCustomerId(), u"ahmed"_qs);
    EXPECT_EQ(selections().selectedCustomerName(), u"Ahmed Ali"_qs);
    EXPECT_FALSE(bodyShown());
    EXPECT_EQ(headerName(), u"Ahmed Ali"_qs);
    EXPECT_TRUE(clearShown());

    // Opened again, the kept search still filters and the chosen row is ticked.
    clickHeader();
    ASSERT_TRUE(listsEventually(u"Ahmed Ali"_qs));
    // The role number must be the one under which the model reports the tick.
    EXPECT_TRUE(list->model()->index(0, 0).data(Qt::UserRole + 1).toBool());

    // The walk-in row goes back to no customer and closes the list.
    QWidget *walkIn = find<QWidget>("customerPickerWalkIn");
    QTest::mouseClick(walkIn, Qt::LeftButton, {}, walkIn->rect().center());
    EXPECT_FALSE(selections().selectedCustomerId().has_value());
    EXPECT_FALSE(selections().selectedCustomerName().has_value());
    EXPECT_FALSE(bodyShown());
    EXPECT_EQ(headerName(), u"Walk-in Customer"_qs);
}

TEST_F(CustomerPickerTest, theClearMarkDropsAPresetCustomerAndLeavesTheListAsItWas)
{
    storeContact(scope.database(), "cash", "Cash Customer", nullptr, true);
    // Set in the shared selections and not through the picker; the header has to show it with no
    // wait in between.
    selections().setSelectedCustomerId(u"cash"_qs);
    selections().setSelectedCustomerName(u"Cash Customer"_qs);
    EXPECT_EQ(headerName(), u"Cash Customer"_qs);
    ASSERT_TRUE(clearShown());

    // The first round clears with the list closed, the second with it open. The first leaves no
    // customer, so the second has to set one again.
    for (bool open : {false, true}) {
        if (open) {
            selections().setSelectedCustomerId(u"cash"_qs);
            selections().setSelectedCustomerName(u"Cash Customer"_qs);
            clickHeader();
        }
        ASSERT_EQ(bodyShown(), open);
        QToolButton *clear = find<QToolButton>("customerPickerClear");
        QTest::mouseClick(clear, Qt::LeftButton);
        EXPECT_EQ(headerName(), u"Walk-in Customer"_qs);
        EXPECT_FALSE(selections().selectedCustomerId().has_value());
        EXPECT_FALSE(selections().selectedCustomerName().has_value());
        // The click on the mark must not count as a click on the header too, which would open a
        // closed list.
        EXPECT_EQ(bodyShown(), open) << "open: " << open;
    }
}

TEST_F(CustomerPickerTest, theOpenListFollowsTheContactsAndSaysWhenThereIsNone)
{
    storeContact(scope.database(), "supplier", "Only a supplier", nullptr, false, true);
    clickHeader();
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("customerPickerEmpty")->isVisible(); }));

    // Nothing is clicked or typed after this insert, so the open list has to pick up the new row
    // by itself.
    storeContact(scope.database(), "new", "New customer", "0551234567", true);
    EXPECT_TRUE(listsEventually(u"New customer"_qs));
}

TEST_F(CustomerPickerTest, aFailedQuerySaysErrorAndTheWalkInRowStillWorks)
{
    selections().setSelectedCustomerId(u"gone"_qs);
    selections().setSelectedCustomerName(u"Gone"_qs);
    clickHeader();
    // The table goes after the list was opened. The letter typed next asks for a new query, which
    // fails because there is no table to read.
    await(scope.database().rawExecute(u"DROP TABLE contacts"_qs));
    QTest::keyClicks(find<QLineEdit>("customerPickerSearch"), u"a"_qs);
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("customerPickerError")->isVisible(); }));

    QWidget *walkIn = find<QWidget>("customerPickerWalkIn");
    QTest::mouseClick(walkIn, Qt::LeftButton, {}, walkIn->rect().center());
    EXPECT_FALSE(selections().selectedCustomerId().has_value());
    EXPECT_EQ(headerName(), u"Walk-in Customer"_qs);
}
