/*
 * Changes the print settings through their holders, calls ReceiptSettings::read and checks the
 * plain values that a receipt gets. The direction passed to read stands for the view's own and
 * counts only when the language setting follows the app. Each test has its own scope, so settings
 * start from their defaults.
 */
#include "features/settings/providers/receipt_settings.h"

#include "features/settings/providers/print_settings_providers.h"

#include "test_scope.h"

#include <gtest/gtest.h>

// What a printed receipt takes from the print settings, for the sale's receipt and a reprint
// alike: the direction, the shop's texts and the logo.

TEST(ReceiptSettingsRead, theDirectionFollowsTheSettingOrTheView)
{
    // Both fixed languages are paired with a view of the opposite direction, so these rows pass
    // only if the view is ignored.
    struct Case
    {
        ReceiptLanguage language;
        bool viewRtl;
        bool receiptRtl;
    } cases[] = {
        {ReceiptLanguage::followApp, true, true},       {ReceiptLanguage::followApp, false, false},
        {ReceiptLanguage::alwaysArabic, false, true},   {ReceiptLanguage::alwaysEnglish, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(receiptLanguageName(c.language).toStdString() + (c.viewRtl ? " in rtl" : " in ltr"));
        // A new scope for each case keeps the language set in one row out of the next.
        TestScope scope;
        PrintSettingsProviders settings(scope.preferences());
        settings.receiptLanguageProvider().setLanguage(c.language);
        EXPECT_EQ(ReceiptSettings::read(settings, c.viewRtl).isRtl, c.receiptRtl);
    }
}

TEST(ReceiptSettingsRead, emptyTextsStayOffTheReceiptWhileTheSymbolIsTakenAsStored)
{
    TestScope scope;
    PrintSettingsProviders settings(scope.preferences());
    ReceiptSettings bare = ReceiptSettings::read(settings, false);
    // An empty text is read as nullopt, so the receipt can tell that there is no line to print;
    // the symbol comes back as an empty string instead.
    EXPECT_EQ(bare.header, std::nullopt);
    EXPECT_EQ(bare.footer, std::nullopt);
    EXPECT_EQ(bare.taxRegNumber, std::nullopt);
    EXPECT_EQ(bare.currencySymbol, QString());

    // Reading keeps the blanks around the text.
    settings.receiptHeaderProvider().setValue(u"  Corner Shop  "_qs);
    settings.receiptFooterProvider().setValue(u"Thank you"_qs);
    settings.taxRegNumberProvider().setValue(u"300123"_qs);
    settings.currencySymbolProvider().setValue(u"SAR"_qs);
    ReceiptSettings filled = ReceiptSettings::read(settings, false);
    EXPECT_EQ(filled.header, u"  Corner Shop  "_qs) << "kept as typed";
    EXPECT_EQ(filled.footer, u"Thank you"_qs);
    EXPECT_EQ(filled.taxRegNumber, u"300123"_qs);
    EXPECT_EQ(filled.currencySymbol, u"SAR"_qs);
}

TEST(ReceiptSettingsRead, theLogoIsPrintedOnlyWhileShowLogoIsOn)
{
    TestScope scope;
    PrintSettingsProviders settings(scope.preferences());
    // Just the eight-byte PNG signature, which no decoder could turn into a picture: the logo's
    // bytes pass through the holder and the read without being decoded.
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a");
    settings.logoProvider().setLogo(png);
    ASSERT_TRUE(settings.showLogoProvider().value()) << "on by default";
    EXPECT_EQ(ReceiptSettings::read(settings, false).logo, png);
    settings.showLogoProvider().toggle();
    EXPECT_EQ(ReceiptSettings::read(settings, false).logo, std::nullopt);
    // Turned on again before the removal, so that the missing logo alone explains the nullopt
    // below.
    settings.showLogoProvider().toggle();
    settings.logoProvider().removeLogo();
    EXPECT_EQ(ReceiptSettings::read(settings, false).logo, std::nullopt) << "shown, but there is none";
}
