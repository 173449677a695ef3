/*
 * Fills in the account form through its widgets, for new and existing accounts, and reads the
 * outcome back from the database. openForm() pushes the form over the accounts list, so a save
 * that worked is recognised by the route returning to that list. Refusals are checked the other
 * way round, by an error text or toast, an unchanged path, or the absence of new rows and queued
 * changes. The parent choices can arrive after the form has loaded, so tests wait for an entry
 * before choosing or comparing.
 */
#include "features/accounts/ui/screens/add_edit_account_screen.h"

#include "account_screens_fixture.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_text.h"

#include <QCheckBox>
#include <QComboBox>

#include <cmath>

using namespace account_screens;

namespace {
class AddEditAccountScreenTest : public AccountScreensTest
{
protected:
    void SetUp() override
    {
        AccountScreensTest::SetUp();
        // Assets and Cash are the asset parents, Till is a leaf with a balance, and Debts is the
        // one liability. Capital is the system account, and Old is inactive but still holds code
        // 1999. Parents come before their children.
        store(db(), {
                        {"assets", "1000", "Assets", "asset", nullptr, "الأصول", 0, true},
                        {"cash", "1100", "Cash", "asset", "assets", nullptr, 0, true, false, "main_cash"},
                        {"till", "1110", "Till", "asset", "cash", nullptr, 1500},
                        {"debts", "2000", "Debts", "liability", nullptr, nullptr, 0, true},
                        {"capital", "3000", "Capital", "equity", nullptr, nullptr, 0, false, true, "capital", "credit"},
                        {"old", "1999", "Old", "asset", nullptr, nullptr, 0, false, false, nullptr, "debit", false},
                    });
    }

    // Looked up on every call because some tests open several forms in turn, and a kept pointer
    // could outlive its form.
    AddEditAccountScreen *form() const { return window.findChild<AddEditAccountScreen *>(); }
    void openForm(const QString &location)
    {
        // Going to the list first gives each form the same page to return to, also when a loop
        // opens one after another.
        open(u"/accounts"_qs);
        (void)router->push(location);
        settle();
        ASSERT_TRUE(waitUntil([&] { return form() && form()->isLoaded(); }));
    }
    void choose(QComboBox *box, const QString &text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user, so it is emitted by hand for slots connected to it.
        emit box->activated(index);
    }
    QStringList items(QComboBox *box) const
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    bool parentsListed(const QString &item)
    {
        return waitUntil([&] { return form()->parentBox()->findText(item) >= 0; });
    }
    // The accounts table's rows of a code, active or not.
    std::vector<Account> rowsOfCode(const QString &code)
    {
        // Queries the table directly, oldest first.
        auto rows = db().select(AccountsTable{}, u"code = ?"_qs, {code}, u"created_at"_qs);
        return QCoro::waitFor(rows);
    }
    bool closed()
    {
        // The form was pushed over this path, so being back on it means the form has closed.
        return waitUntil([&] { return router->currentPath() == u"/accounts"_qs; });
    }
};
} // namespace

TEST_F(AddEditAccountScreenTest, aNewAccountStartsAsADebitAssetAndIsCreatedWithWhatWasEntered)
{
    openForm(u"/accounts/add"_qs);
    EXPECT_EQ(form()->title()->text(), u"Add Account"_qs);
    EXPECT_EQ(form()->typeBox()->currentText(), u"Asset"_qs);
    EXPECT_EQ(form()->natureBox()->currentText(), u"Debit"_qs);
    EXPECT_EQ(form()->parentBox()->currentText(), u"None (Root Account)"_qs);
    EXPECT_EQ(form()->defaultForBox()->currentText(), u"None"_qs);
    EXPECT_EQ(form()->subTypeBox()->currentText(), u"None"_qs);
    EXPECT_EQ(form()->openingBalanceField()->text(), u"0"_qs);
    EXPECT_FALSE(form()->systemBanner()->isVisible());
    // Only parent accounts of the type are offered.
    ASSERT_TRUE(parentsListed(u"1000 - Assets"_qs));
    // Till is an asset but not a parent, and Debts is a parent but a liability, so neither is
    // offered.
    EXPECT_EQ(items(form()->parentBox()),
              (QStringList{u"None (Root Account)"_qs, u"1000 - Assets"_qs, u"1100 - Cash"_qs}));

    // The spaces around the code and name must be trimmed: the row is later looked up by exactly
    // 1130. The Arabic name is nothing but spaces and must be stored as no value, not as an empty
    // text.
    type(form()->codeField(), u"  1130  "_qs);
    type(form()->nameField(), u" Safe "_qs);
    type(form()->nameArField(), u"   "_qs);
    choose(form()->parentBox(), u"1100 - Cash"_qs);
    choose(form()->subTypeBox(), u"Cash & Equivalents"_qs);
    type(form()->openingBalanceField(), u"-250.5"_qs);
    press(form()->saveButton());
    ASSERT_TRUE(toastSays(u"Account created successfully"_qs));
    ASSERT_TRUE(closed());

    const std::vector<Account> saved = rowsOfCode(u"1130"_qs);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, u"Safe"_qs);
    EXPECT_EQ(saved[0].nameAr, std::nullopt);
    // The box shows code and name, but what is stored is the id of the parent.
    EXPECT_EQ(saved[0].parentId, u"cash"_qs);
    EXPECT_EQ(saved[0].subType, u"asset_cash"_qs);
    EXPECT_EQ(saved[0].nature, u"debit"_qs);
    EXPECT_EQ(saved[0].openingBalance, -250.5);
}

TEST_F(AddEditAccountScreenTest, aTypeChangeSetsItsNatureAndClearsTheParentAndSubTypeButKeepsTheRole)
{
    openForm(u"/accounts/add"_qs);
    ASSERT_TRUE(parentsListed(u"1100 - Cash"_qs));
    choose(form()->parentBox(), u"1100 - Cash"_qs);
    choose(form()->subTypeBox(), u"Bank Accounts"_qs);
    choose(form()->defaultForBox(), u"Bank Account"_qs);
    choose(form()->natureBox(), u"Credit"_qs);

    choose(form()->typeBox(), u"Liability"_qs);
    // Credit had already been chosen by hand, so this check alone would pass without a reset. The
    // later change to Expenses shows that the type really sets the nature.
    EXPECT_EQ(form()->nature(), u"credit"_qs);
    EXPECT_EQ(form()->natureBox()->currentText(), u"Credit"_qs);
    EXPECT_EQ(form()->parentId(), std::nullopt);
    EXPECT_EQ(form()->subType(), std::nullopt);
    EXPECT_EQ(form()->subTypeBox()->currentText(), u"None"_qs);
    // The role is not tied to the type, so it survives a change that clears the parent and the sub
    // type.
    EXPECT_EQ(form()->defaultFor(), u"bank"_qs);
    // None and the five sub types of a liability.
    EXPECT_EQ(items(form()->subTypeBox()).size(), 6);
    // The list is refilled for the new type. Waiting for Debts makes sure the next line checks the
    // new list and not the old one.
    ASSERT_TRUE(parentsListed(u"2000 - Debts"_qs));
    EXPECT_EQ(form()->parentBox()->currentText(), u"None (Root Account)"_qs);

    // A credit chosen by hand is replaced by the next type's nature.
    choose(form()->natureBox(), u"Credit"_qs);
    choose(form()->typeBox(), u"Expenses"_qs);
    EXPECT_EQ(form()->nature(), u"debit"_qs);
}

TEST_F(AddEditAccountScreenTest, aCodeHeldByAnotherActiveAccountIsRefusedAndADeletedOnesCodeIsTaken)
{
    struct Case
    {
        const char *location;
        const char *code;
        bool refused;
    };
    const Case cases[] = {
        {"/accounts/add", "1110", true},
        {"/accounts/edit/till", "1100", true},
        {"/accounts/edit/till", "1110", false}, // its own code, unchanged
        {"/accounts/add", "1999", false},       // the deleted account's
    };
    for (const Case &c : cases) {
        // Both refused cases give the same message, so a toast left from the first would make the
        // second pass without being tested.
        clearToasts();
        openForm(QString::fromUtf8(c.location));
        ASSERT_TRUE(form()) << c.location;
        type(form()->codeField(), QString::fromUtf8(c.code));
        // An edit arrives with its name filled in, while a new account needs one or it would be
        // refused for that instead of for its code.
        if (form()->nameField()->text().isEmpty())
            type(form()->nameField(), u"New"_qs);
        // Uses the save button in the bar, where most other tests press the one in the form.
        press(form()->barSaveButton());
        if (c.refused) {
            EXPECT_TRUE(toastSays(u"An account with this code already exists"_qs)) << c.location << " " << c.code;
            // A refusal must end the saving state, so that the code can be corrected and saved
            // again.
            EXPECT_FALSE(form()->isSaving());
            EXPECT_NE(router->currentPath(), u"/accounts"_qs);
        } else {
            EXPECT_TRUE(closed()) << c.location << " " << c.code << toasts().join(u'|').toStdString();
        }
    }
    // The inactive account keeps its row and the new one is added beside it, so two rows may share
    // a code as long as one of them is inactive.
    EXPECT_EQ(rowsOfCode(u"1999"_qs).size(), 2u);
    EXPECT_EQ(row(u"till"_qs)->code, u"1110"_qs);
}

TEST_F(AddEditAccountScreenTest, missingCodeOrNameIsRefusedUnderTheFields)
{
    openForm(u"/accounts/add"_qs);
    // Spaces alone count as a missing code. Both errors are expected from one press, so the check
    // does not stop at the first field.
    type(form()->codeField(), u"   "_qs);
    press(form()->saveButton());
    settle();
    EXPECT_EQ(form()->codeField()->errorText(), u"Account code is required"_qs);
    EXPECT_EQ(form()->nameField()->errorText(), u"Account name is required"_qs);
    EXPECT_EQ(rowsOfCode(QString()).size(), 0u);
    EXPECT_NE(router->currentPath(), u"/accounts"_qs);
}

TEST_F(AddEditAccountScreenTest, anOpeningBalanceIsReadAsANumberAndANonFiniteOneIsRefused)
{
    struct Case
    {
        const char *text;
        // No value means the text is refused, which is different from a text that reads as 0.
        std::optional<double> read;
    };
    // Empty or unreadable text reads as 0, and 1e-999 is too small for a double and becomes 0 as
    // well. At the other end 1e999 overflows to infinity and is refused like the words NaN and
    // Infinity.
    const Case cases[] = {
        {"0", 0.0},
        {"", 0.0},
        {"abc", 0.0},
        {"-250.5", -250.5},
        {" 1500 ", 1500.0},
        {"+2.5e3", 2500.0},
        {".5", 0.5},
        {"1e-999", 0.0},
        {"NaN", std::nullopt},
        {"Infinity", std::nullopt},
        {"-Infinity", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddEditAccountScreen::openingBalanceFrom(QString::fromUtf8(c.text)), c.read) << c.text;

    openForm(u"/accounts/add"_qs);
    type(form()->codeField(), u"1130"_qs);
    type(form()->nameField(), u"Safe"_qs);
    // The same form takes each text in turn, so a refused save must leave it open and usable.
    for (const char *text : {"NaN", "Infinity", "1e999"}) {
        type(form()->openingBalanceField(), QString::fromUtf8(text));
        press(form()->saveButton());
        settle();
        EXPECT_EQ(form()->openingBalanceField()->errorText(), u"Enter a valid number"_qs) << text;
        EXPECT_TRUE(rowsOfCode(u"1130"_qs).empty()) << text;
        // Nothing may be queued either, or a refused balance could still be sent without a local
        // row.
        EXPECT_TRUE(queuedChanges(scope).empty()) << text;
    }
    // Follows the table above: unreadable text is not an error, so this save goes through with 0.
    type(form()->openingBalanceField(), u"abc"_qs);
    press(form()->saveButton());
    ASSERT_TRUE(closed());
    ASSERT_EQ(rowsOfCode(u"1130"_qs).size(), 1u);
    EXPECT_EQ(rowsOfCode(u"1130"_qs)[0].openingBalance, 0.0);
}

TEST_F(AddEditAccountScreenTest, anEditShowsTheOpeningBalanceAsATextThatReadsBackTheSame)
{
    // Whole amounts keep one decimal, and 100000000 is written out instead of turning into an
    // exponent.
    const std::pair<double, const char *> cases[] = {
        {1500, "1500.0"}, {-250.5, "-250.5"}, {0.1, "0.1"}, {1234567.891, "1234567.891"}, {100000000, "100000000.0"},
    };
    for (const auto &[balance, shown] : cases) {
        SCOPED_TRACE(shown);
        await(db().rawExecute(u"UPDATE accounts SET opening_balance = ? WHERE id = 'till'"_qs, {balance},
                              {u"accounts"_qs}));
        openForm(u"/accounts/edit/till"_qs);
        EXPECT_EQ(form()->openingBalanceField()->text(), QString::fromLatin1(shown));
        // Compared exactly, with no tolerance: opening an account and saving it unchanged must not
        // alter its balance, not even for 0.1.
        EXPECT_EQ(AddEditAccountScreen::openingBalanceFrom(form()->openingBalanceField()->text()), balance);
    }
}

TEST_F(AddEditAccountScreenTest, anEditFillsTheStoredValuesAndUpdatesTheAccount)
{
    openForm(u"/accounts/edit/cash"_qs);
    EXPECT_EQ(form()->title()->text(), u"Edit Account"_qs);
    EXPECT_EQ(form()->codeField()->text(), u"1100"_qs);
    EXPECT_EQ(form()->defaultForBox()->currentText(), u"Main Cash"_qs);
    EXPECT_TRUE(form()->parentSwitch()->isChecked());
    // A stored zero is shown as 0.0, while the field of a new account starts as 0.
    EXPECT_EQ(form()->openingBalanceField()->text(), u"0.0"_qs);
    ASSERT_TRUE(parentsListed(u"1000 - Assets"_qs));
    // The account is never its own parent.
    EXPECT_EQ(items(form()->parentBox()), (QStringList{u"None (Root Account)"_qs, u"1000 - Assets"_qs}));
    EXPECT_EQ(form()->parentBox()->currentText(), u"1000 - Assets"_qs);

    type(form()->nameField(), u"Cash Box"_qs);
    press(form()->saveButton());
    ASSERT_TRUE(toastSays(u"Account updated successfully"_qs));
    ASSERT_TRUE(closed());
    EXPECT_EQ(row(u"cash"_qs)->name, u"Cash Box"_qs);
    // Only the name was typed, so the parent and the role must come through the save as they were
    // loaded.
    EXPECT_EQ(row(u"cash"_qs)->parentId, u"assets"_qs);
    EXPECT_EQ(row(u"cash"_qs)->defaultFor, u"main_cash"_qs);
}

TEST_F(AddEditAccountScreenTest, aSystemAccountIsShownReadOnly)
{
    openForm(u"/accounts/edit/capital"_qs);
    // Waited for separately, so the checks below do not depend on the read-only state being in
    // place as soon as the form reports itself loaded.
    ASSERT_TRUE(waitUntil([&] { return form()->isReadOnly(); }));
    EXPECT_TRUE(form()->systemBanner()->isVisible());
    // The element type is spelled out because the widgets are of different classes and a plain
    // brace list could not deduce a common pointer type.
    for (QWidget *input : std::initializer_list<QWidget *>{
             form()->codeField(), form()->nameField(), form()->typeBox(), form()->natureBox(), form()->parentBox(),
             form()->defaultForBox(), form()->subTypeBox(), form()->parentSwitch(), form()->openingBalanceField()})
        EXPECT_FALSE(input->isEnabled()) << input->objectName().toStdString();
    EXPECT_FALSE(form()->saveButton()->isEnabled());
    EXPECT_FALSE(form()->barSaveButton()->isEnabled());
    // Pressed although it is disabled, to check that the form stays open and nothing is queued.
    press(form()->saveButton());
    settle();
    EXPECT_EQ(router->currentPath(), u"/accounts/edit/capital"_qs);
    EXPECT_TRUE(queuedChanges(scope).empty());
}

TEST_F(AddEditAccountScreenTest, anUnknownIdShowsNoAccountAndCannotSave)
{
    openForm(u"/accounts/edit/nobody"_qs);
    // The form counts as loaded even when no account was found, so openForm() succeeds and this
    // state has to be checked on its own.
    ASSERT_TRUE(waitUntil([&] { return form()->showsNotFound(); }));
    auto *empty = form()->findChild<VEmptyState *>(u"accountFormNotFound"_qs);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), u"No accounts found"_qs);
    EXPECT_FALSE(form()->barSaveButton()->isVisible());
    EXPECT_FALSE(form()->saveButton()->isVisible());
    // Pressed while hidden: there is no account behind the form, so even a click that reached the
    // button must queue nothing.
    press(form()->barSaveButton());
    settle();
    EXPECT_TRUE(queuedChanges(scope).empty());
}

TEST_F(AddEditAccountScreenTest, theArabicFormSaysItsMessagesInArabic)
{
    // Declared before the form is opened and alive until the test ends, so both the labels and the
    // later error text are made right to left.
    RightToLeft arabic;
    openForm(u"/accounts/add"_qs);
    EXPECT_EQ(form()->title()->text(), u"إضافة حساب"_qs);
    // The parent's label uses its Arabic name, which the fixture gives to Assets.
    ASSERT_TRUE(parentsListed(u"1000 - الأصول"_qs));
    type(form()->codeField(), u"1130"_qs);
    type(form()->nameField(), u"Safe"_qs);
    type(form()->openingBalanceField(), u"NaN"_qs);
    press(form()->saveButton());
    settle();
    EXPECT_EQ(form()->openingBalanceField()->errorText(), u"أدخل رقماً صحيحاً"_qs);
}
