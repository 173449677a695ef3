/*
 * Drives the line edit dialog, the discount dialog, the quantity and unit texts, and the unit chip
 * with its sheet, mostly through simulated keys and clicks. Tables of cases give the starting
 * values, what is typed and what must come out. Where a dialog is answered, its callback stores
 * the result in an optional, so an optional left empty means that nothing was handed back.
 * Answered dialogs and sheets are deleted a little later, which is why the tests hold them in a
 * QPointer and wait for it to turn null. The fixture's window is the parent they open on.
 */
#include "core/l10n/app_localizations.h"
#include "features/pos/ui/widgets/cart_discount_dialog.h"
#include "features/pos/ui/widgets/cart_line_edit_dialog.h"
#include "features/pos/data/cart_line_text.h"
#include "features/pos/ui/widgets/cart_unit_chip.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text_field.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <optional>

namespace {

// Replaces a field's whole text as a cashier does: select it, then type over it (or delete it).
void typeInto(VTextField *field, const QString &text)
{
    QLineEdit *input = field->lineEdit();
    input->setFocus();
    // Keys go in at the cursor or over a selection, so without this the new text would join the
    // old: "25" typed into "20.00" has to give "25".
    input->selectAll();
    // Typing an empty string sends no key at all and would leave the old text, so clearing takes
    // one Backspace on the selection.
    if (text.isEmpty())
        QTest::keyClick(input, Qt::Key_Backspace);
    else
        QTest::keyClicks(input, text);
}

class CartEditorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The active language is set through a static call and so outlasts the fixture; TearDown
        // clears it again so that later tests start without one.
        AppLocalizations::setActive(u"en"_qs);
        window.resize(420, 800);
        // A child widget counts as visible only while its window is shown, and the visibility
        // checks below depend on that.
        window.show();
    }
    void TearDown() override { AppLocalizations::clearActive(); }

    const AppLocalizations &en() { return AppLocalizations::lookup(u"en"_qs); }

    QWidget window;
};

enum class Field { quantity, total };

// One entry typed into one field, with the state expected right after it. The steps of a scenario
// run on the same dialog, so a step starts from what the earlier ones left behind.
struct Step
{
    Field field;
    const char *typed;
    const char *quantityText;
    const char *totalText;
    // The value the dialog would hand back, which can differ from the text: a cleared quantity
    // field shows "" but stands for 1.
    double quantity;
    bool priceNote;
};

struct Scenario
{
    const char *name;
    double price;
    double quantity;
    std::vector<Step> steps;
};

} // namespace

TEST_F(CartEditorsTest, theLineEditorWorksTheQuantityOutOfWhatIsTyped)
{
    // With a price of 10, a typed total of 25 gives 25 / 10 = 2.5, shown as "2.50"; a total of 0
    // would give 0 and is raised to the smallest quantity, 0.01. The other way round, a quantity
    // of 3 writes 3 x 10 = "30.00". A price of 0 cannot be divided by, so there the quantity stays
    // at 2. Text that is no number counts as a total of 0 but as a quantity of 1.
    const Scenario scenarios[] = {
        {"the total drives the quantity until a quantity is typed",
         10,
         2,
         {
             {Field::total, "25", "2.50", "25", 2.5, true},
             {Field::total, "0", "0.01", "0", 0.01, true},
             {Field::quantity, "3", "3", "30.00", 3, false},
             // Once a quantity was typed, a total no longer moves it.
             {Field::total, "50", "3", "50", 3, false},
         }},
        {"a free line's total never changes the quantity",
         0,
         2,
         {{Field::total, "40", "2", "40", 2, true}, {Field::total, "0", "2", "0", 2, true}}},
        {"a cleared quantity is one unit, and none is the smallest quantity",
         10,
         2,
         {{Field::quantity, "", "", "10.00", 1, false},
          {Field::quantity, "0", "0", "0.10", 0.01, false},
          {Field::quantity, "2.5", "2.5", "25.00", 2.5, false}}},
        {"an unreadable quantity is one unit",
         10,
         2,
         {{Field::quantity, "1,000", "1,000", "10.00", 1, false},
          {Field::quantity, "abc", "abc", "10.00", 1, false},
          {Field::quantity, "inf", "inf", "10.00", 1, false},
          {Field::quantity, "1e999", "1e999", "10.00", 1, false},
          {Field::quantity, "   ", "   ", "10.00", 1, false},
          {Field::quantity, "-4", "-4", "0.10", 0.01, false}}},
        {"an unreadable total is none",
         10,
         2,
         {{Field::total, "1,000", "0.01", "1,000", 0.01, true},
          {Field::total, "12", "1.20", "12", 1.2, true},
          {Field::total, "inf", "0.01", "inf", 0.01, true},
          {Field::total, "1e999", "0.01", "1e999", 0.01, true},
          {Field::total, "-30", "0.01", "-30", 0.01, true}}},
    };
    for (const Scenario &scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        CartLineEditDialog dialog(en(), scenario.price, scenario.quantity, &window);
        dialog.show();
        // The fields open with the line's own values in the cart's number format, before anything
        // has been typed.
        EXPECT_EQ(dialog.quantityField()->text(), CartLineText::quantity(scenario.quantity));
        EXPECT_EQ(dialog.totalField()->text(), CartLineText::amountField(scenario.price * scenario.quantity));
        EXPECT_EQ(dialog.note(), en().quantityFirstNote());
        EXPECT_EQ(dialog.mode(), CartLineEditDialog::Mode::none);
        for (const Step &step : scenario.steps) {
            SCOPED_TRACE(step.typed);
            // The field typed into keeps its text exactly as typed; the other one may be
            // rewritten. Both are checked after each step to catch an edit that echoes back.
            typeInto(step.field == Field::quantity ? dialog.quantityField() : dialog.totalField(),
                     QString::fromUtf8(step.typed));
            EXPECT_EQ(dialog.quantityField()->text(), QString::fromUtf8(step.quantityText));
            EXPECT_EQ(dialog.totalField()->text(), QString::fromUtf8(step.totalText));
            EXPECT_DOUBLE_EQ(dialog.quantity(), step.quantity);
            EXPECT_EQ(dialog.note(), step.priceNote ? en().priceFirstNote() : en().quantityFirstNote());
        }
    }
}

TEST_F(CartEditorsTest, saveHandsBackTheQuantityAloneAndCancelNothing)
{
    for (bool save : {true, false}) {
        std::optional<double> saved;
        QPointer<VConfirmDialog> dialog = CartLineEditDialog::open(&window, 10, 2, [&](double q) { saved = q; });
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), u"Edit Cart Item"_qs);
        auto *form = dialog->findChild<CartLineEditDialog *>();
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->findChild<QWidget *>(u"cartLineEditPrice"_qs));
        typeInto(form->quantityField(), u"3"_qs);
        // A total of 50 at a price of 10 would mean 5 units, but a quantity was typed first, so
        // the answer has to stay 3.
        typeInto(form->totalField(), u"50"_qs);
        QTest::mouseClick(save ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        // The QPointer turns null once the dialog is deleted, which needs the event loop to run; a
        // plain pointer could not show it.
        EXPECT_TRUE(waitUntil([&] { return !dialog; }));
        if (save)
            EXPECT_EQ(saved, 3.0);
        else
            EXPECT_FALSE(saved.has_value());
    }
}

TEST_F(CartEditorsTest, theDiscountIsAnAmountPerUnitAfterTheCurrencySymbolAndStaysWithinThePrice)
{
    // The saved discount is held between 0 and the price: at a price of 10, 15 becomes 10 and -3
    // becomes 0. Text that is no plain number, including "1,000", is saved as 0. Arabic digits and
    // their decimal sign are read, so "٣٫٥" is 3.5.
    struct Case
    {
        double price;
        double discount;
        const char *typed;
        double saved;
    } const cases[] = {
        {10, 0, "4", 4},
        {10, 2.5, "15", 10},
        {10, 2.5, "10", 10},
        {10, 2, "-3", 0},
        {10, 2, "", 0},
        {10, 2, "abc", 0},
        {10, 2, "1,000", 0},
        {10, 2, "inf", 0},
        {10, 2, "1e999", 0},
        {10, 0, "٣٫٥", 3.5},
        // A line priced below nothing leaves no room for a discount.
        {-5, 0, "2", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        std::optional<double> saved;
        QPointer<VConfirmDialog> dialog =
            CartDiscountDialog::open(&window, c.price, c.discount, u"SAR"_qs, [&](double d) { saved = d; });
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), u"Item Discount"_qs);
        auto *field = dialog->findChild<VTextField *>(u"cartDiscountField"_qs);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->label(), u"Discount"_qs);
        EXPECT_EQ(field->text(), CartLineText::amountField(c.discount));
        auto *prefix = field->findChild<QLabel *>(u"textFieldPrefixIcon"_qs);
        ASSERT_TRUE(prefix);
        EXPECT_TRUE(prefix->isVisible());
        EXPECT_EQ(prefix->text(), u"SAR"_qs);
        // Asks the window for its focused child, which works even when the test window is not the
        // active one. The keys below go straight to the field without selecting first, so opening
        // must already have selected the amount.
        EXPECT_EQ(window.focusWidget(), field->lineEdit());
        // Typing replaces the amount shown. The test keyboard types ASCII only; the Arabic
        // digits come as an input method hands them over.
        const QString typed = QString::fromUtf8(c.typed);
        // The empty case has to come first, because front() may not be called on an empty string.
        if (typed.isEmpty())
            QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        else if (typed.front().unicode() > 127)
            field->lineEdit()->insert(typed);
        else
            QTest::keyClicks(field->lineEdit(), typed);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return !dialog; }));
        ASSERT_TRUE(saved.has_value());
        EXPECT_DOUBLE_EQ(*saved, c.saved);
    }

    // A cancelled dialog must not call back even though a valid amount was typed.
    std::optional<double> saved;
    QPointer<VConfirmDialog> dialog = CartDiscountDialog::open(&window, 10, 2, u"SAR"_qs, [&](double d) { saved = d; });
    QTest::keyClicks(dialog->findChild<VTextField *>(u"cartDiscountField"_qs)->lineEdit(), u"4"_qs);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !dialog; }));
    EXPECT_FALSE(saved.has_value());
}

TEST_F(CartEditorsTest, quantitiesAndUnitFactorsReadAsTheTillWritesThem)
{
    // Whole values drop their decimals and others get two. The choice falls on the value before
    // rounding: 2.999 is not whole, so it reads "3.00" and not "3".
    const std::pair<double, const char *> quantities[] = {{3, "3"},   {2.5, "2.50"},  {1.0 / 3, "0.33"},
                                                          {12, "12"}, {0.01, "0.01"}, {2.999, "3.00"}};
    for (const auto &[quantity, text] : quantities)
        EXPECT_EQ(CartLineText::quantity(quantity), QString::fromUtf8(text)) << quantity;

    // A factor of exactly 1 is the base unit; 1.0000001 is not. Other factors are written in full,
    // with at least one decimal, so 12 reads "x12.0" and 1/12 keeps its long fraction.
    const std::pair<double, const char *> factors[] = {{1, "Base Unit"}, {12, "x12.0"},
                                                       {0.5, "x0.5"},    {1.0 / 12, "x0.08333333333333333"},
                                                       {2.5, "x2.5"},    {1.0000001, "x1.0000001"}};
    for (const auto &[factor, tag] : factors)
        EXPECT_EQ(CartUnitSheet::tag({factor, u"u"_qs, u"u"_qs}, &window), QString::fromUtf8(tag)) << factor;
}

TEST_F(CartEditorsTest, theUnitSheetMarksTheLinesUnitAndHandsOnTheChoice)
{
    const std::vector<UnitOption> options{
        {1, u"piece"_qs, u"piece"_qs}, {12, u"box"_qs, u"box"_qs}, {1.0 / 12, u"dozen"_qs, u"dozen"_qs}};
    struct Chosen
    {
        QString id, name;
        double factor = 0;
    };
    // Without a unit name the line is in its base unit, so the option with factor 1 is marked.
    // Each round then picks a row other than the marked one, so that the callback reports a real
    // change.
    for (const std::optional<QString> &unitName : {std::optional<QString>(), std::optional<QString>(u"box"_qs)}) {
        std::optional<Chosen> chosen;
        CartUnitChip chip(
            unitName, options,
            [&](const QString &id, const QString &name, double factor) {
                chosen = Chosen{id, name, factor};
            },
            &window);
        chip.show();
        EXPECT_EQ(chip.label(), unitName ? u"box"_qs : u"Base Unit"_qs);
        QTest::mouseClick(&chip, Qt::LeftButton);
        // The sheet is looked up below the window by type alone, so the one from the previous
        // round has to be gone by now; the wait at the end of the loop sees to that.
        auto *sheet = window.findChild<CartUnitSheet *>();
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->rowCount(), 3);
        QStringList marked, tags;
        for (int i = 0; i < sheet->rowCount(); ++i) {
            if (sheet->row(i)->property("current").toBool())
                marked << sheet->row(i)->accessibleName();
            tags << sheet->row(i)->property("tag").toString();
        }
        EXPECT_EQ(marked, QStringList{unitName ? u"box"_qs : u"piece"_qs});
        EXPECT_EQ(tags, (QStringList{u"Base Unit"_qs, u"x12.0"_qs, u"x0.08333333333333333"_qs}));

        QPointer<CartUnitSheet> open(sheet);
        QTest::mouseClick(sheet->row(unitName ? 0 : 1), Qt::LeftButton);
        // There is no wait here: the callback has to run while the click is still being handled.
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->id, unitName ? u"piece"_qs : u"box"_qs);
        EXPECT_EQ(chosen->factor, unitName ? 1.0 : 12.0);
        EXPECT_TRUE(waitUntil([&] { return !open; }));
    }
}
