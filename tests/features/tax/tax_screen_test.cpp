/*
 * Drives the tax screen through its own widgets on an offline, signed-in scope and checks the
 * banner, the cards and the sheet against what TaxRepository holds. A test writes through the
 * repository or clicks in the screen, lets the event loop run with settle(), and then reads both
 * sides, since screen and repository share the one scope. Configurations may be added before or
 * after open(), but nothing on the screen can be asked for until open() has built it.
 */
#include "features/tax/ui/screens/tax_screen.h"

#include "catalogue_writes.h"
#include "features/tax/data/tax_repository.h"
#include "features/tax/providers/tax_list_choices.h"
#include "features/tax/ui/widgets/tax_card.h"
#include "features/tax/ui/widgets/tax_sheet.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_segmented_control.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Members are destroyed in reverse order, so the window takes its child screen down while the
// scope and its services are still alive. Declaring the window before the scope would turn that
// round.
class TaxScreenTest : public ::testing::Test
{
protected:
    void SetUp() override { signInOffline(scope); }
    std::shared_ptr<TaxRepository> taxes() { return scope.appScope().service<TaxRepository>(); }
    // Call it once per test: a widget takes a single layout, and the window is a member that lives
    // as long as the test. The window owns the screen as its parent, so nothing here deletes it.
    void open()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new TaxScreen(scope.appScope(), &window);
        layout->addWidget(screen);
        window.resize(900, 1000);
        window.show();
        settle();
    }
    // Plain processEvents() leaves deleteLater() objects standing, so they are flushed by hand
    // between two rounds. The second round handles what those deletions posted. Without this a
    // closed sheet or a dropped card could still be found by findChild.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Null when no such card is shown, which the tests use as a check. Look the card up again
    // after settle() and keep no pointer, because the list may have rebuilt its cards.
    TaxCard *card(const QString &id) { return screen->findChild<TaxCard *>(u"taxCard:"_qs + id); }
    int cardCount() { return int(screen->listPage()->grid()->itemViews().size()); }
    // Replaces the whole content key by key, so the field reacts as it would to a user. Multi-line
    // fields have a plain text edit and take the first branch; the others go through the line
    // edit. An empty text just clears the field.
    void type(VTextField *field, const QString &text)
    {
        if (QPlainTextEdit *lines = field->plainTextEdit()) {
            lines->selectAll();
            QTest::keyClick(lines, Qt::Key_Backspace);
            QTest::keyClicks(lines, text);
            return;
        }
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(field->lineEdit(), text);
    }

    TestScope scope;
    QWidget window;
    TaxScreen *screen = nullptr;
};

} // namespace

TEST_F(TaxScreenTest, theBannerShowsTheActiveDefaultAndTheCardsTheirRates)
{
    open();
    EXPECT_EQ(screen->listPage()->view(), SearchableListPage::View::empty) << "nothing after a start";
    EXPECT_EQ(screen->listPage()->emptyState()->title(), u"No tax configurations found"_qs);
    EXPECT_FALSE(screen->defaultBanner()->isVisibleTo(screen));

    const QString vat = taxes()->add(u"VAT"_qs, std::nullopt, 7.5, TaxType::exclusive, true, u"On sales"_qs);
    const QString city = taxes()->add(u"City"_qs, std::nullopt, 15, TaxType::inclusive, false, std::nullopt);
    settle();
    ASSERT_TRUE(screen->defaultBanner()->isVisibleTo(screen));
    // The banner and the card write a fractional rate differently: 7.5 is "7.50%" here but "7.5%"
    // on the card. A whole rate such as 15 is "15%" in both.
    EXPECT_EQ(screen->bannerText()->text(), u"VAT (7.50%)"_qs);
    EXPECT_EQ(screen->bannerType()->text(), u"Exclusive"_qs);
    EXPECT_EQ(card(vat)->rateText()->text(), u"7.5%"_qs);
    EXPECT_EQ(card(city)->rateText()->text(), u"15%"_qs);
    EXPECT_TRUE(card(vat)->defaultBadge());
    EXPECT_FALSE(card(vat)->setDefaultButton()) << "the default offers no Set Default";
    ASSERT_TRUE(card(city)->setDefaultButton());

    QTest::mouseClick(card(city)->setDefaultButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(screen->bannerText()->text(), u"City (15%)"_qs);

    // Switching off the default hides the banner and, with inactive ones hidden, its card.
    QTest::mouseClick(card(city)->activeSwitch(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(screen->defaultBanner()->isVisibleTo(screen));
    EXPECT_FALSE(card(city));
    EXPECT_EQ(cardCount(), 1);
    // The button brings inactive cards back. The choice is kept in the TaxListChoices service and
    // not in the screen alone, as the last check of this test shows.
    QTest::mouseClick(screen->inactiveButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(card(city));
    // The font strikes an inactive name through; its letters stay those of the name.
    EXPECT_EQ(card(city)->nameText()->text(), u"City"_qs);
    EXPECT_TRUE(card(city)->nameText()->resolvedStyle().font().strikeOut());
    EXPECT_FALSE(card(vat)->nameText()->resolvedStyle().font().strikeOut());
    EXPECT_TRUE(card(city)->defaultBadge()) << "it keeps the flag";
    EXPECT_FALSE(card(city)->setDefaultButton());
    EXPECT_TRUE(scope.appScope().service<TaxListChoices>().showInactive());
}

TEST_F(TaxScreenTest, theSheetChecksTheRateAndAnUntouchedSaveKeepsIt)
{
    // Three decimals on purpose: if the sheet filled its field with a rate rounded to two, saving
    // it untouched would change 7.125.
    const QString vat = taxes()->add(u"VAT"_qs, u"ضريبة"_qs, 7.125, TaxType::exclusive, false, u"Sales"_qs);
    open();
    screen->showSheet();
    settle();
    TaxSheet *sheet = window.findChild<TaxSheet *>();
    ASSERT_TRUE(sheet);
    // Above the range, below it, a decimal comma and no number at all give the same message. The
    // name is valid each time, so the rate alone stops the save.
    for (const char *rate : {"100.5", "-1", "1,5", "x"}) {
        type(sheet->nameField(), u"Luxury"_qs);
        type(sheet->rateField(), QString::fromLatin1(rate));
        EXPECT_FALSE(sheet->save()) << rate;
        EXPECT_EQ(sheet->rateField()->errorText(), u"0-100"_qs) << rate;
    }
    // Blanks do not count as a name, and an empty rate is reported as missing, not as out of
    // range.
    type(sheet->nameField(), u"  "_qs);
    type(sheet->rateField(), QString());
    EXPECT_FALSE(sheet->save());
    EXPECT_EQ(sheet->nameField()->errorText(), u"This field is required"_qs);
    EXPECT_EQ(sheet->rateField()->errorText(), u"This field is required"_qs);
    EXPECT_EQ(taxes()->taxes().size(), 1u);

    type(sheet->nameField(), u"Luxury"_qs);
    // The upper bound itself is allowed, while 100.5 was refused above.
    type(sheet->rateField(), u"100"_qs);
    sheet->typeControl()->setValue(u"inclusive"_qs);
    sheet->defaultSwitch()->setChecked(true);
    EXPECT_TRUE(sheet->save());
    settle();
    ASSERT_EQ(taxes()->taxes().size(), 2u);
    const TaxConfig &luxury = taxes()->taxes()[1];
    EXPECT_DOUBLE_EQ(luxury.rate, 100);
    EXPECT_TRUE(luxury.isDefault);
    EXPECT_EQ(luxury.type, TaxType::inclusive);
    EXPECT_FALSE(luxury.nameAr);

    screen->showSheet(taxes()->taxes()[0]);
    settle();
    // findChild returns the first match, so the saved sheet must be gone by now; the settle()
    // calls see to that.
    sheet = window.findChild<TaxSheet *>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rateField()->text(), u"7.125"_qs);
    // Emptying an optional field does not erase the stored value: both texts are still there after
    // the save.
    type(sheet->nameArField(), QString());
    type(sheet->descriptionField(), QString());
    EXPECT_TRUE(sheet->save());
    settle();
    const TaxConfig &kept = taxes()->taxes()[0];
    EXPECT_EQ(kept.id, vat);
    EXPECT_DOUBLE_EQ(kept.rate, 7.125);
    EXPECT_EQ(kept.nameAr, u"ضريبة"_qs);
    EXPECT_EQ(kept.description, u"Sales"_qs);
}
