/*
 * Supplies the fixed content of the introduction pages: a call builds the list afresh with its
 * texts in one language, so a change of language needs a new call.
 */
#include "features/onboarding/ui/widgets/onboarding_page.h"

namespace {
// Each page has a colour of its own, outside the palette, so the four read apart at a glance.
constexpr QColor pointOfSaleBlue = QColor(0x25, 0x63, 0xEB);
constexpr QColor accountingGreen = QColor(0x10, 0xB9, 0x81);
constexpr QColor offlineAmber = QColor(0xF5, 0x9E, 0x0B);
constexpr QColor devicesViolet = QColor(0x8B, 0x5C, 0xF6);
} // namespace

std::vector<OnboardingPage> OnboardingPage::all(bool english)
{
    // Both literals are decoded as UTF-8 because the English ones also hold a character outside
    // ASCII, the dash in "ease — scan". The choice is made here once, so a page cannot mix
    // languages.
    auto pick = [english](const char *en, const char *ar) {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(ar);
    };
    return {
        {OnboardingIcon::pointOfSale, pointOfSaleBlue, pick("Easy POS", "نقطة بيع سهلة"),
         pick("Manage your sales with ease — scan, sell, done.", "أدر مبيعاتك بسهولة — امسح، بع، انتهى.")},
        {OnboardingIcon::bank, accountingGreen, pick("Full Accounting", "محاسبة متكاملة"),
         pick("Double-entry bookkeeping, reports, and vouchers.", "قيد مزدوج، تقارير مالية، وسندات قبض وصرف.")},
        {OnboardingIcon::wifiOff, offlineAmber, pick("Works Offline", "يعمل بدون إنترنت"),
         pick("All features work without internet. Syncs when connected.",
              "جميع الميزات تعمل بدون اتصال. يتزامن عند الاتصال.")},
        {OnboardingIcon::devices, devicesViolet, pick("Phone or Tablet", "هاتف أو تابلت"),
         pick("Optimized for every screen size.", "مُحسّن لجميع أحجام الشاشات.")},
    };
}
