/*
 * Fills in and saves the contact form through its real widgets and checks the result in three
 * places: the screen, the stored contacts and the queue of changes to sync. A test opens the form
 * over the list, waits with formShown, then types and presses. Saving runs on after the press, so
 * a successful save is awaited with backOnList before the stored rows are read. Where nothing
 * should be saved, settle() first gives a wrong save the chance to show.
 */
#include "features/contacts/ui/screens/add_edit_contact_screen.h"

#include "../contact_screen_fixture.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/providers/contact_detail_cache.h"
#include "features/contacts/ui/screens/contact_list_screen.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_text.h"
#include "sync_queue_table.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSignalSpy>

#include <nlohmann/json.hpp>

namespace {

class ContactFormTest : public ContactScreenFixture
{
protected:
    // Looked up anew on each call and null once the form is gone, so its result should not be kept
    // across navigation.
    AddEditContactScreen *form() const { return window.findChild<AddEditContactScreen *>(); }
    // Waits until the form is visible and, unless `loaded` is false, has finished loading. Typing
    // before that could meet fields that are still to be filled.
    bool formShown(bool loaded = true)
    {
        return waitUntil([&] { return form() && form()->isVisible() && (!loaded || !form()->isLoading()); });
    }
    // The form opened over the list, as its add button and the detail's edit button open it.
    void openOverList(const QString &location)
    {
        // The list has to be there first, so that the pushed form has a page to return to after a
        // save.
        open(u"/contacts"_qs);
        (void)router->push(location);
        settle();
    }
    // A click on the box itself, where a user ticks it.
    void tick(QCheckBox *box)
    {
        // The indicator's place depends on the style and the layout direction. initFrom copies the
        // widget's state into the option, so the style answers for this very box.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }
    bool backOnList()
    {
        // Waits for the form to leave the window as well as for the path, so that a later form()
        // cannot find the old one.
        return waitUntil([&] { return router->currentPath() == u"/contacts"_qs && !form(); });
    }
};

} // namespace

TEST_F(ContactFormTest, aNewContactNeedsOnlyANameAndIsQueuedAsItIsStored)
{
    openOverList(u"/contacts/add"_qs);
    ASSERT_TRUE(formShown());
    EXPECT_EQ(form()->title()->text(), u"Add Contact"_qs);
    EXPECT_EQ(form()->balanceField()->text(), u"0"_qs);

    // Spaces alone count as no name. The error is there right after the press, without waiting.
    type(form()->nameField(), u"   "_qs);
    press(form()->saveButton());
    EXPECT_EQ(form()->nameField()->errorText(), u"This field is required"_qs);
    settle();
    EXPECT_TRUE(all().empty());
    EXPECT_FALSE(form()->isSaving());

    // The surrounding spaces are typed on purpose: the stored name and phone are expected without
    // them.
    type(form()->nameField(), u"  Amal Trading  "_qs);
    type(form()->phoneField(), u" 0550001111 "_qs);
    type(form()->balanceField(), u"-12.5"_qs);
    press(form()->barSaveButton());
    ASSERT_TRUE(backOnList());
    EXPECT_TRUE(snackSays(u"Contact saved successfully"_qs));
    const std::vector<Contact> rows = all();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, u"Amal Trading"_qs);
    EXPECT_EQ(rows[0].phone, u"0550001111"_qs);
    EXPECT_FALSE(rows[0].email) << "an empty field stores nothing";
    EXPECT_DOUBLE_EQ(rows[0].balance, -12.5);
    EXPECT_FALSE(rows[0].isCustomer || rows[0].isSupplier || rows[0].isEmployee) << "no role ticked, none stored";
    ASSERT_EQ(queuedChanges(scope).size(), 1u);
    EXPECT_EQ(queuedChanges(scope)[0].operation, u"create"_qs);
}

TEST_F(ContactFormTest, aBalanceThatIsNoNumberIsRefusedNotStoredAsZero)
{
    openOverList(u"/contacts/add"_qs);
    ASSERT_TRUE(formShown());
    type(form()->nameField(), u"Zaid"_qs);
    // One typed balance and what it should become.
    struct Case
    {
        const char *typed;
        std::optional<double> saved; // none: refused
    };
    // "1,250" must be refused whole, not cut to 1 or read as 1250, while an empty or blank field
    // means 0.
    const Case cases[] = {{"1,250", std::nullopt}, {"abc", std::nullopt}, {"12.5.1", std::nullopt},
                          {"", 0.0},               {"  ", 0.0},           {"1250.75", 1250.75},
                          {"-3", -3.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        type(form()->balanceField(), QString::fromUtf8(c.typed));
        // Validation also sets the field's error, so the rows build on each other: after "12.5.1"
        // is refused, the empty text must give 0 and take the error away again.
        const std::optional<ContactFields> fields = form()->validatedFields();
        EXPECT_EQ(fields.has_value(), c.saved.has_value());
        // Both are checked so that a mismatch is reported above and no empty optional is read.
        if (fields && c.saved) {
            EXPECT_DOUBLE_EQ(fields->balance, *c.saved);
        }
        EXPECT_EQ(form()->balanceField()->errorText().has_value(), !c.saved.has_value());
    }
    // The same refusal once more through the button, since the loop only called the validation.
    type(form()->balanceField(), u"1,250"_qs);
    press(form()->saveButton());
    settle();
    EXPECT_TRUE(all().empty());
}

TEST_F(ContactFormTest, anEditShowsTheStoredValuesAndClearingAFieldClearsItEverywhere)
{
    // The flags are customer, supplier and employee in that order, as the boxes below confirm:
    // ticked, not ticked, ticked.
    store(u"c-zaid"_qs, u"Zaid Stores"_qs, u"0551234567"_qs, true, false, true, 1250.5, u"41"_qs);
    ContactDetailCache &details = scope.appScope().service<ContactDetailCache>();
    // Reads the contact into the cache before the edit. Without this first read the last line of
    // the test could not tell a refreshed entry from one read for the first time.
    ASSERT_EQ(await(details.get(u"c-zaid"_qs))->name, u"Zaid Stores"_qs);
    QSignalSpy invalidated(&details, &ContactDetailCache::invalidated);

    openOverList(u"/contacts/edit/c-zaid"_qs);
    ASSERT_TRUE(formShown());
    EXPECT_EQ(form()->title()->text(), u"Edit Contact"_qs);
    EXPECT_EQ(form()->nameField()->text(), u"Zaid Stores"_qs);
    EXPECT_EQ(form()->phoneField()->text(), u"0551234567"_qs);
    EXPECT_EQ(form()->balanceField()->text(), u"1250.5"_qs);
    EXPECT_TRUE(form()->customerBox()->isChecked());
    EXPECT_FALSE(form()->supplierBox()->isChecked());
    EXPECT_TRUE(form()->employeeBox()->isChecked());

    type(form()->nameField(), u"Zaid"_qs);
    type(form()->phoneField(), QString());
    tick(form()->supplierBox());
    press(form()->saveButton());
    ASSERT_TRUE(backOnList());

    const std::optional<Contact> row = stored(u"c-zaid"_qs);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, u"Zaid"_qs);
    EXPECT_FALSE(row->phone) << "the cleared phone is gone from the register too";
    EXPECT_TRUE(row->isSupplier);
    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    // The cleared phone has two forms: no value in the stored row, but an empty string in the
    // queued body.
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(queued[0].payload.toStdString());
    EXPECT_EQ(body["phone"], "") << "a clear, which the server does not keep as \"not given\"";
    EXPECT_EQ(body["is_supplier"], true);
    // The detail reads the contact again rather than show it as first read.
    EXPECT_EQ(invalidated.count(), 1);
    EXPECT_EQ(invalidated.front().front().toString(), u"c-zaid"_qs);
    EXPECT_EQ(await(details.get(u"c-zaid"_qs))->name, u"Zaid"_qs);
}

// The title follows the route, yet the save follows the contact that was found: with none, a new
// one is created under an id of its own.
TEST_F(ContactFormTest, anEditOfAnIdNoContactHasStartsEmptyAndSavesANewContact)
{
    openOverList(u"/contacts/edit/gone"_qs);
    ASSERT_TRUE(formShown());
    EXPECT_EQ(form()->title()->text(), u"Edit Contact"_qs);
    EXPECT_EQ(form()->nameField()->text(), QString());
    type(form()->nameField(), u"Omar"_qs);
    press(form()->saveButton());
    ASSERT_TRUE(backOnList());
    const std::vector<Contact> rows = all();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, u"Omar"_qs);
    EXPECT_NE(rows[0].id, u"gone"_qs);
}

TEST_F(ContactFormTest, aFailedSaveSaysWhyAndKeepsEveryValue)
{
    openOverList(u"/contacts/add"_qs);
    ASSERT_TRUE(formShown());
    // Refused only after the form has loaded, so the save is the step that fails. The empty table
    // at the end shows that no contact is kept when its change cannot be queued.
    refuseQueueInserts(scope);
    type(form()->nameField(), u"Amal"_qs);
    type(form()->emailField(), u"amal@shop.test"_qs);
    tick(form()->employeeBox());
    press(form()->saveButton());
    // The form stays open after a failure, so the message is the sign to wait for, not the return
    // to the list.
    ASSERT_TRUE(waitUntil([&] { return VSnackBar::shown(&window) != nullptr; }));
    EXPECT_TRUE(VSnackBar::shown(&window)->text().startsWith(u"Error: "_qs));
    EXPECT_TRUE(form());
    EXPECT_EQ(form()->nameField()->text(), u"Amal"_qs);
    EXPECT_EQ(form()->emailField()->text(), u"amal@shop.test"_qs);
    EXPECT_TRUE(form()->employeeBox()->isChecked());
    EXPECT_FALSE(form()->isSaving());
    EXPECT_TRUE(all().empty());
}

TEST_F(ContactFormTest, aSecondSaveWhileOneRunsDoesNothing)
{
    openOverList(u"/contacts/add"_qs);
    ASSERT_TRUE(formShown());
    type(form()->nameField(), u"Amal"_qs);
    (void)form()->save();
    // The flag must be up as soon as the first call returns, before the event loop runs again. The
    // second call and the press both rely on it to be turned away.
    EXPECT_TRUE(form()->isSaving());
    (void)form()->save();
    press(form()->saveButton());
    ASSERT_TRUE(backOnList());
    EXPECT_EQ(all().size(), 1u);
    EXPECT_EQ(queuedChanges(scope).size(), 1u);
}

TEST_F(ContactFormTest, theArabicFormSpeaksArabic)
{
    // The layout direction belongs to the whole application. The destructor puts it back even when
    // an ASSERT leaves the test early, so later tests do not run mirrored.
    struct RightToLeft
    {
        RightToLeft() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
        ~RightToLeft() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } arabic;
    openOverList(u"/contacts/add"_qs);
    ASSERT_TRUE(formShown());
    EXPECT_EQ(form()->title()->text(), u"إضافة جهة اتصال"_qs);
    EXPECT_EQ(form()->nameField()->label(), u"اسم جهة الاتصال"_qs);
    EXPECT_EQ(form()->supplierBox()->text(), u"مورد"_qs);
    press(form()->saveButton());
    EXPECT_EQ(form()->nameField()->errorText(), u"هذا الحقل مطلوب"_qs);
}
