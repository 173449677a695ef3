/*
 * Checks the helpers that turn an account's balance, name, type and role into text and colour,
 * with the fallbacks for blank or unknown values.
 */
#include "features/accounts/ui/widgets/account_display.h"

#include <gtest/gtest.h>

#include <QWidget>

TEST(AccountDisplay, aBalanceIsWrittenWithTwoDecimalsGroupsAndBracketsForANegative)
{
    struct Case
    {
        double balance;
        const char *text;
        bool red;
    };
    // The sign is taken before rounding: -0.004 rounds to 0.00 but still gets brackets and red,
    // while -0.0 is not below zero and stays plain. Grouping comes after rounding, so 999.999
    // becomes 1,000.00.
    const Case cases[] = {
        {0, "0.00", false},          {-0.0, "0.00", false},         {-0.004, "(0.00)", true},
        {0.005, "0.01", false},      {999.999, "1,000.00", false},  {1234567.891, "1,234,567.89", false},
        {-1500, "(1,500.00)", true}, {123456, "123,456.00", false}, {-12, "(12.00)", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AccountDisplay::formatBalance(c.balance), QString::fromUtf8(c.text)) << c.balance;
        EXPECT_EQ(AccountDisplay::balanceColor(c.balance) == QColor(0xD3, 0x2F, 0x2F), c.red) << c.balance;
    }
}

TEST(AccountDisplay, aBlankNameShowsTheCodeAndUnknownTypesAndRolesShowTheirKey)
{
    QWidget ltr;
    ltr.setLayoutDirection(Qt::LeftToRight);
    Account account{};
    account.code = u"1100"_qs;
    account.name = u"Cash"_qs;
    account.nameAr = u"  "_qs;
    EXPECT_EQ(AccountDisplay::chartName(account, false), u"Cash"_qs);
    EXPECT_EQ(AccountDisplay::chartName(account, true), u"1100"_qs);
    EXPECT_EQ(AccountDisplay::detailName(&ltr, account), u"Cash"_qs);
    // Blank and null are told apart: an Arabic name of two spaces gave the code "1100", whereas no
    // Arabic name at all gives the main name "Cash".
    account.nameAr.reset();
    EXPECT_EQ(AccountDisplay::chartName(account, true), u"Cash"_qs);

    EXPECT_EQ(AccountDisplay::typeLabel(&ltr, u"expense"_qs), u"Expenses"_qs);
    EXPECT_EQ(AccountDisplay::typeLabel(&ltr, u"memo"_qs), u"memo"_qs);
    // An unknown type has its own grey, next to its key as the label.
    EXPECT_EQ(AccountDisplay::typeColor(u"memo"_qs), QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(AccountDisplay::roleLabel(&ltr, u"accounts_payable"_qs), u"Accounts Payable"_qs);
    EXPECT_EQ(AccountDisplay::roleLabel(&ltr, u"cogs"_qs), u"cogs"_qs);
}
