/*
 * Drives the threshold card with simulated keys and clicks, and after each step compares the
 * field's text with the notifier's value. The card, the notifier and the preferences come from one
 * scope, so an accepted entry has to reach all three.
 */
#include "features/stock/ui/widgets/low_stock_threshold_card.h"

#include "features/stock/providers/low_stock_threshold_notifier.h"
#include "shared/widgets/v_icon_button.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

// The settings' threshold card: the buttons step it and never below 1, and the field saves only
// a whole number above 0, giving way to the stored threshold otherwise.

namespace {

void enter(QLineEdit *field, const QString &text)
{
    // Empties the field before typing, so an empty text really enters an empty field. Return is
    // what submits the entry.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

TEST(LowStockThresholdCard, theButtonsStepTheThresholdAndTheFieldSavesOnlyAWholeNumberAboveZero)
{
    TestScope scope;
    auto &threshold = scope.appScope().service<LowStockThresholdNotifier>();
    // Set before the card is built, so that it opens at its lower limit with the minus button off.
    threshold.setThreshold(1);
    LowStockThresholdCard card(scope.appScope());
    card.show();
    EXPECT_EQ(card.field()->text(), u"1");
    EXPECT_FALSE(card.minusButton()->isEnabled()) << "never below 1";

    // The entries run one after another on the same card, so each starts from the threshold the
    // last one left: "0" and the empty text fall back to 1. "0015" counts as 15, and the field
    // must then show "15" and not what was typed.
    const struct
    {
        const char *typed;
        int expected;
    } entries[] = {{"0", 1}, {"", 1}, {"15", 15}, {"0015", 15}, {"7", 7}};
    for (const auto &e : entries) {
        SCOPED_TRACE(e.typed);
        enter(card.field(), QString::fromLatin1(e.typed));
        EXPECT_EQ(threshold.value(), e.expected);
        EXPECT_EQ(card.field()->text(), QString::number(e.expected)) << "the stored threshold comes back";
    }
    EXPECT_EQ(scope.preferences().integer(u"low_stock_threshold"_qs), 7);
    QTest::mouseClick(card.plusButton(), Qt::LeftButton);
    // From 7 the plus button goes to 8 and minus back to 7, which is above 1, so minus stays
    // enabled.
    EXPECT_EQ(threshold.value(), 8);
    EXPECT_EQ(card.field()->text(), u"8");
    QTest::mouseClick(card.minusButton(), Qt::LeftButton);
    EXPECT_EQ(threshold.value(), 7);
    EXPECT_TRUE(card.minusButton()->isEnabled());
}
