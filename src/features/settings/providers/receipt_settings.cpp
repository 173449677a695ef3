/*
 * Takes one snapshot of the print settings for a receipt; later changes to the holders do not
 * reach a snapshot already taken.
 */
#include "features/settings/providers/receipt_settings.h"

#include "features/settings/providers/print_settings_providers.h"

namespace {
// Turns an empty text into "no value", so a caller tests for presence alone.
std::optional<QString> unlessEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

ReceiptSettings ReceiptSettings::read(PrintSettingsProviders &settings, bool viewRtl)
{
    ReceiptSettings out;
    switch (settings.receiptLanguageProvider().value()) {
    case ReceiptLanguage::followApp:
        out.isRtl = viewRtl;
        break;
    case ReceiptLanguage::alwaysArabic:
        out.isRtl = true;
        break;
    case ReceiptLanguage::alwaysEnglish:
        out.isRtl = false;
        break;
    }
    out.header = unlessEmpty(settings.receiptHeaderProvider().value());
    out.footer = unlessEmpty(settings.receiptFooterProvider().value());
    out.taxRegNumber = unlessEmpty(settings.taxRegNumberProvider().value());
    out.currencySymbol = settings.currencySymbolProvider().value();
    // With the switch off the logo stays unset here, though its holder keeps the bytes for when it
    // is turned on again.
    if (settings.showLogoProvider().value())
        out.logo = settings.logoProvider().value();
    return out;
}
