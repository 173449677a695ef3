/*
 * Drives the currency screen with mouse clicks and typed keys over a register filled from JSON
 * records in a signed-in test scope. A case opens the screen in the fixture's window, acts on a
 * card, sheet, dialog or tab, lets the event queue run with settle, and then compares the widgets
 * with the register behind them. The register, the search text and the chosen currencies of the
 * converter belong to the app scope and not to the screen, so they are still there when the screen
 * is built again.
 */
#include "features/currency/ui/screens/currency_screen.h"

#include "catalogue_writes.h"
#include "features/currency/data/currency_repository.h"
#include "features/currency/providers/currency_choices.h"
#include "features/currency/providers/currency_search.h"
#include "features/currency/ui/widgets/currency_card.h"
#include "features/currency/ui/widgets/currency_converter_tab.h"
#include "features/currency/ui/widgets/currency_history_tab.h"
#include "features/currency/ui/widgets/currency_sheet.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

using json = nlohmann::ordered_json;

// The four currencies each have a part to play: SAR is the base by its rate of 1, USD has more
// than two decimals, AED is an ordinary one, and EGP is inactive through its status of 0.
class CurrencyScreenTest : public ::testing::Test
{
protected:
    // The sign-in comes first because the register belongs to it: another tenant gets a new, empty
    // one.
    void SetUp() override
    {
        signInOffline(scope);
        currencies()->loadFromServer({json{{"id", 1}, {"code", "SAR"}, {"symbol", "ر.س"}, {"exchange_rate", 1},
                                           {"name", {{"en", "Saudi Riyal"}, {"ar", "ريال سعودي"}}}},
                                      json{{"id", 2}, {"code", "USD"}, {"symbol", "$"}, {"exchange_rate", 3.7512}},
                                      json{{"id", 3}, {"code", "AED"}, {"symbol", "د.إ"}, {"exchange_rate", 1.08}},
                                      json{{"id", 4}, {"code", "EGP"}, {"exchange_rate", 0.0766}, {"status", 0}}});
    }
    // Asks the scope on each call, so a test works on the same register as the screen.
    std::shared_ptr<CurrencyRepository> currencies() { return scope.appScope().service<CurrencyRepository>(); }
    // Returns a reference into the register's own list, which a load, an addition or a removal can
    // invalidate. Copy the item to compare it after a change. A code that is not listed throws and
    // so ends the test with that code as its message.
    const CurrencyItem &item(const char *code)
    {
        for (const CurrencyItem &c : currencies()->currencies())
            if (c.code == QString::fromLatin1(code))
                return c;
        throw std::runtime_error(code);
    }
    // Can be called again within a test to stand for leaving the screen and coming back. The old
    // screen is deleted first, while the window and its layout are kept, as a widget takes only
    // one layout.
    void open(Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        delete screen;
        window.setLayoutDirection(direction);
        if (!window.layout())
            new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        screen = new CurrencyScreen(scope.appScope(), &window);
        window.layout()->addWidget(screen);
        window.resize(900, 1000);
        window.show();
        settle();
    }
    // Plain processEvents does not carry out deleteLater here, so deferred deletions are sent by
    // hand between two rounds. Without this a closed sheet or a replaced card could still be found
    // as a child of the window.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Takes the code from the object name, so "currencyCard:USD" gives "USD", in the order of the
    // grid.
    QStringList cardCodes()
    {
        QStringList codes;
        for (QWidget *view : screen->listTab()->grid()->itemViews())
            codes << view->objectName().section(u':', 1);
        return codes;
    }
    // Gives null when the currency has no card, which the tests use to check that a card is gone.
    CurrencyCard *card(const char *code)
    {
        return screen->findChild<CurrencyCard *>(u"currencyCard:"_qs + QString::fromLatin1(code));
    }
    // Searches the window and everything below it and gives null when there is none, so it also
    // tells whether a sheet or dialog has closed.
    template <class T> T *shown() { return window.findChild<T *>(); }
    // Goes through key events, so the field sees the text as typed by a user, unlike with setText.
    // An empty text only clears the field.
    void type(VTextField *field, const QString &text)
    {
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(field->lineEdit(), text);
    }
    void choose(QComboBox *box, const QString &id)
    {
        const int index = box->findData(id);
        ASSERT_GE(index, 0) << s(id);
        box->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand.
        emit box->activated(index);
        settle();
    }

    // Declared before the window: members are destroyed in reverse order, so the screen goes while
    // the scope it refers to still exists.
    TestScope scope;
    QWidget window;
    CurrencyScreen *screen = nullptr;
};

} // namespace

TEST_F(CurrencyScreenTest, theListShowsTheActiveCurrenciesWithTheirRateInTheBase)
{
    open();
    EXPECT_EQ(cardCodes(), (QStringList{u"SAR"_qs, u"USD"_qs, u"AED"_qs})) << "an inactive currency is not listed";
    // The base offers neither a new rate nor a deletion, in line with the register, which refuses
    // to remove it.
    EXPECT_FALSE(card("SAR")->rateButton());
    EXPECT_FALSE(card("SAR")->deleteButton());
    ASSERT_TRUE(card("SAR")->findChild<QWidget *>(u"currencyBaseBadge"_qs));
    EXPECT_EQ(card("USD")->rateText()->text(), u"1 USD = 3.7512 SAR"_qs) << "the rate with the decimals it has";
    EXPECT_EQ(card("AED")->rateText()->text(), u"1 AED = 1.08 SAR"_qs);
    ASSERT_TRUE(card("USD")->rateButton());

    // The search outlives the screen.
    screen->listTab()->searchBar()->lineEdit()->setText(u"ae"_qs);
    // The search text is held in the scope, and the list follows it there. Lower-case "ae" finds
    // AED, so case does not matter.
    scope.appScope().service<CurrencySearch>().setText(u"ae"_qs);
    settle();
    EXPECT_EQ(cardCodes(), QStringList{u"AED"_qs});
    open();
    EXPECT_EQ(screen->listTab()->searchBar()->text(), u"ae"_qs);
    EXPECT_EQ(cardCodes(), QStringList{u"AED"_qs});
    // EGP is in the register but inactive, and a search for its code does not bring it back.
    scope.appScope().service<CurrencySearch>().setText(u"egp"_qs);
    settle();
    EXPECT_EQ(screen->listTab()->view(), SearchableListPage::View::empty);
    EXPECT_EQ(screen->listTab()->emptyState()->title(), u"No currencies found"_qs);
}

TEST_F(CurrencyScreenTest, withoutABaseTheRateNamesNoCurrency)
{
    currencies()->remove(item("USD").id);
    // SAR was the base only through its rate of 1. With 3.75 and no base flag nothing in the
    // register is a base any more, so the text on the card has no code to end with.
    scope.appScope().service<CurrencyRepository>()->loadFromServer(
        {json{{"id", 1}, {"code", "SAR"}, {"exchange_rate", 3.75}}});
    open();
    EXPECT_EQ(card("AED")->rateText()->text(), u"1 AED = 1.08"_qs);
}

TEST_F(CurrencyScreenTest, anEditSavedUntouchedKeepsTheRateAndATypedOneIsRecorded)
{
    open();
    // A copy, since the register's item changes when the sheet saves.
    const CurrencyItem usd = item("USD");
    CurrencySheet *sheet = CurrencySheet::open(screen, *currencies(), usd);
    settle();
    EXPECT_FALSE(sheet->codeField()->isEnabled());
    // The field shows the full rate. Rounded to 3.75 it would differ from the stored rate and an
    // untouched save would record a change.
    EXPECT_EQ(sheet->rateField()->text(), u"3.7512"_qs);
    await(sheet->save());
    settle();
    EXPECT_DOUBLE_EQ(item("USD").exchangeRate, 3.7512);
    EXPECT_EQ(item("USD").rateHistory.size(), 1u) << "an untouched rate records nothing";
    EXPECT_FALSE(shown<VSheet>());

    sheet = CurrencySheet::open(screen, *currencies(), item("USD"));
    type(sheet->rateField(), u"3.76"_qs);
    // USD has no Arabic name, so emptying the field changes nothing here; for SAR below there is a
    // name to lose.
    type(sheet->nameArField(), QString());
    type(sheet->nameField(), u"US Dollar"_qs);
    await(sheet->save());
    settle();
    EXPECT_DOUBLE_EQ(item("USD").exchangeRate, 3.76);
    EXPECT_EQ(item("USD").rateHistory.size(), 2u);
    EXPECT_EQ(item("USD").name, u"US Dollar"_qs);

    // The base: its rate cannot be typed and is never recorded.
    sheet = CurrencySheet::open(screen, *currencies(), item("SAR"));
    EXPECT_FALSE(sheet->rateField()->isEnabled());
    // The sheet cannot take an Arabic name away: an emptied field counts as none given, and the
    // register then leaves the old one.
    type(sheet->nameArField(), QString());
    await(sheet->save());
    settle();
    EXPECT_EQ(item("SAR").rateHistory.size(), 1u);
    EXPECT_EQ(item("SAR").nameAr, u"ريال سعودي"_qs) << "a cleared Arabic name keeps the old one";
}

TEST_F(CurrencyScreenTest, theAddSheetRefusesBadInputBeforeItSavesAnything)
{
    open();
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    settle();
    CurrencySheet *sheet = shown<CurrencySheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->decimalsField()->text(), u"2"_qs);
    struct Case
    {
        const char *code;
        const char *rate;
        const char *decimals;
        const char *codeError;
        const char *rateError;
        const char *decimalsError;
    };
    // The code is too short, too long, blank and then valid. Two blanks count as missing, not as a
    // code of two characters. "1,5" is refused, so a comma is no decimal sign here, and 2.5 fails
    // because decimals are whole numbers from 0 to 4. An empty string as the expected error means
    // the field shows none.
    const Case cases[] = {
        {"U", "1,5", "5", "2-4 characters", "Must be > 0", "0-4"},
        {"USDXX", "0", "-1", "2-4 characters", "Must be > 0", "0-4"},
        {"  ", "abc", "2.5", "This field is required", "Must be > 0", "0-4"},
        {"kw", "", "", "", "This field is required", "This field is required"},
    };
    // The same sheet is used for all rounds, so each save also has to replace the errors of the
    // round before.
    for (const Case &c : cases) {
        type(sheet->codeField(), QString::fromLatin1(c.code));
        type(sheet->nameField(), u"Dinar"_qs);
        type(sheet->symbolField(), u"KD"_qs);
        type(sheet->rateField(), QString::fromLatin1(c.rate));
        type(sheet->decimalsField(), QString::fromLatin1(c.decimals));
        await(sheet->save());
        EXPECT_EQ(sheet->codeField()->errorText().value_or(QString()), QString::fromLatin1(c.codeError)) << c.code;
        EXPECT_EQ(sheet->rateField()->errorText().value_or(QString()), QString::fromLatin1(c.rateError)) << c.rate;
        EXPECT_EQ(sheet->decimalsField()->errorText().value_or(QString()), QString::fromLatin1(c.decimalsError))
            << c.decimals;
    }
    EXPECT_EQ(currencies()->currencies().size(), 4u) << "nothing saved";
    EXPECT_TRUE(queuedChanges(scope).empty());

    // Name and symbol still hold "Dinar" and "KD" from the last round, so only the three refused
    // fields are typed again.
    type(sheet->codeField(), u"kwd"_qs);
    type(sheet->rateField(), u"12.25"_qs);
    type(sheet->decimalsField(), u"3"_qs);
    await(sheet->save());
    settle();
    EXPECT_FALSE(shown<VSheet>());
    EXPECT_EQ(item("KWD").symbol, u"KD"_qs) << "stored in upper case";
    EXPECT_EQ(currencies()->currencies().size(), 5u);
    // One entry for the one save that went through; the refused ones left nothing in the queue.
    EXPECT_EQ(queuedChanges(scope).size(), 1u);
    EXPECT_TRUE(card("KWD"));
}

TEST_F(CurrencyScreenTest, theRateDialogRecordsOnlyANewRateAndTheDeletionAsksFirst)
{
    open();
    QTest::mouseClick(card("AED")->rateButton(), Qt::LeftButton);
    settle();
    VConfirmDialog *dialog = shown<VConfirmDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), u"Update AED Rate"_qs);
    auto *field = dialog->findChild<VTextField *>(u"newRateField"_qs);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), u"1.08"_qs);
    // The register would append an equal rate as a new entry, so it is the dialog that has to
    // notice that nothing changed.
    dialog->confirm();
    settle();
    EXPECT_EQ(item("AED").rateHistory.size(), 1u) << "the rate as it was";

    QTest::mouseClick(card("AED")->rateButton(), Qt::LeftButton);
    settle();
    dialog = shown<VConfirmDialog>();
    field = dialog->findChild<VTextField *>(u"newRateField"_qs);
    type(field, u"abc"_qs);
    // A refused confirmation keeps the dialog and its field alive, so the same pointers can be
    // used for the next attempt.
    dialog->confirm();
    EXPECT_EQ(field->errorText(), u"Invalid"_qs);
    EXPECT_TRUE(shown<VConfirmDialog>()) << "stays open";
    type(field, u"1.09"_qs);
    dialog->confirm();
    settle();
    EXPECT_DOUBLE_EQ(item("AED").exchangeRate, 1.09);
    EXPECT_EQ(item("AED").rateHistory.size(), 2u);

    QTest::mouseClick(card("AED")->deleteButton(), Qt::LeftButton);
    settle();
    dialog = shown<VConfirmDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->message(), u"Delete AED?"_qs);
    EXPECT_TRUE(dialog->isDestructive());
    // Cancelling must leave the currency alone; the second round below confirms and removes it.
    dialog->cancel();
    settle();
    EXPECT_TRUE(card("AED"));
    QTest::mouseClick(card("AED")->deleteButton(), Qt::LeftButton);
    settle();
    shown<VConfirmDialog>()->confirm();
    settle();
    EXPECT_FALSE(card("AED"));
    EXPECT_EQ(cardCodes(), (QStringList{u"SAR"_qs, u"USD"_qs}));
}

TEST_F(CurrencyScreenTest, theConverterTakesTheFirstTwoCurrenciesAndForgetsOnesNoLongerListed)
{
    open();
    QTabBar *tabs = screen->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(CurrencyScreen::converterTabIndex).center());
    settle();
    CurrencyConverterTab *converter = screen->converterTab();
    // With nothing chosen yet the converter takes the first two listed currencies, here SAR and
    // USD.
    EXPECT_EQ(converter->fromBox()->currentData().toString(), item("SAR").id);
    EXPECT_EQ(converter->toBox()->currentData().toString(), item("USD").id);
    EXPECT_FALSE(converter->resultBox()->isVisibleTo(converter)) << "no amount yet";

    type(converter->amountField(), u"375.12"_qs);
    settle();
    ASSERT_TRUE(converter->resultBox()->isVisibleTo(converter));
    // 375.12 SAR / 3.7512 = 100.00 USD. After the swap it is 375.12 * 3.7512 = 1,407.15 SAR, and
    // with AED as the target 1,407.15 / 1.08 = 1,302.92.
    EXPECT_EQ(converter->resultText()->text(), u"100.00"_qs);
    QTest::mouseClick(converter->swapButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(converter->fromBox()->currentData().toString(), item("USD").id);
    EXPECT_EQ(converter->resultText()->text(), u"1,407.15"_qs);
    choose(converter->toBox(), item("AED").id);
    EXPECT_EQ(converter->resultText()->text(), u"1,302.92"_qs);

    type(converter->amountField(), u"-5"_qs);
    settle();
    EXPECT_FALSE(converter->resultBox()->isVisibleTo(converter)) << "a negative result is not shown";
    // A positive amount again, so that the result after the reload can be checked.
    type(converter->amountField(), u"5"_qs);
    settle();

    // The list rebuilt from the cache: new ids, so the kept ones count as none and the first
    // two are taken again.
    CurrencyChoices &choices = *scope.appScope().service<CurrencyChoices>();
    const QString oldFrom = *choices.from();
    // An empty whole list drops all four, since each has a server id. The records that follow
    // match nothing and get new local ids, even for the same codes.
    currencies()->loadFromServer({}, true);
    currencies()->loadFromServer({json{{"id", 9}, {"code", "SAR"}, {"exchange_rate", 1}},
                                  json{{"id", 8}, {"code", "USD"}, {"exchange_rate", 3.75}}});
    settle();
    ASSERT_TRUE(choices.from());
    EXPECT_NE(*choices.from(), oldFrom);
    EXPECT_EQ(converter->fromBox()->currentText(), u"SAR - SAR"_qs);
    // The choice before was USD to AED. Now it is SAR to USD, the first two of the new list, so 5
    // / 3.75 = 1.33.
    EXPECT_EQ(converter->resultText()->text(), u"1.33"_qs);
}

TEST_F(CurrencyScreenTest, theHistoryListsTheRatesNewestFirstOrSaysThereAreNone)
{
    // Done before the screen opens, so USD has two entries from the start: 3.7512 and then 3.8.
    currencies()->updateRate(item("USD").id, 3.8);
    open();
    QTabBar *tabs = screen->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(CurrencyScreen::historyTabIndex).center());
    settle();
    CurrencyHistoryTab *history = screen->historyTab();
    // USD and AED remain, because SAR is the base and EGP is inactive.
    EXPECT_EQ(history->currencyBox()->count(), 2) << "the active currencies but the base";
    EXPECT_EQ(history->currencyBox()->currentData().toString(), item("USD").id);
    QStringList rates;
    // The rows include dividers, which have no rate label and would give a null pointer here.
    for (QWidget *row : history->entryRows())
        if (row->objectName() != u"historyDivider")
            rates << row->findChild<VText *>(u"historyRate"_qs)->text();
    // At least two decimals are shown, so 3.8 becomes 3.80, while 3.7512 keeps its four.
    EXPECT_EQ(rates, (QStringList{u"3.80"_qs, u"3.7512"_qs}));
    EXPECT_EQ(history->entryRows().front()->objectName(), u"historyCurrentRow"_qs);
    EXPECT_FALSE(history->emptyState()->isVisibleTo(history));

    // The whole list names only the base, so USD and AED go and the box has nothing left to offer.
    currencies()->loadFromServer({json{{"id", 1}, {"code", "SAR"}, {"exchange_rate", 1}}}, true);
    settle();
    EXPECT_EQ(history->currencyBox()->count(), 0);
    EXPECT_TRUE(history->emptyState()->isVisibleTo(history));
    EXPECT_EQ(history->emptyState()->title(), u"No rate history"_qs);
}
