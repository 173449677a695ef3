/*
 * Checks the Arabic and English message catalogues through their common interface,
 * AppLocalizations. A list generated from a macro lets one test hold the listed messages to
 * general rules, while a smaller table pins exact wording. The other tests cover how a locale name
 * is reduced to a language, which names are refused, and how the active catalogue is switched. The
 * active catalogue is shared state, so the test that sets it clears it at both ends.
 */
#include "core/l10n/app_localizations.h"
#include "core/l10n/app_localizations_ar.h"
#include "core/l10n/app_localizations_en.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Accessor = QString (AppLocalizations::*)() const;

// Pairs a message's name with a pointer to its accessor, so one loop can read the same message
// from either catalogue and a failure can name it.
struct Message
{
    const char *key;
    Accessor accessor;
};

const std::vector<Message> &allMessages()
{
// An entry called save would expand to {"save", &AppLocalizations::save}, and the trailing comma
// separates it from the next one. The accessor must match the Accessor type, so a message that
// takes an argument, such as items(count), cannot be listed and has its own test.
#define VELTANO_L10N_ENTRY(key) Message{#key, &AppLocalizations::key},
    static const std::vector<Message> messages{VELTANO_L10N_MESSAGES(VELTANO_L10N_ENTRY)};
#undef VELTANO_L10N_ENTRY
    return messages;
}

// Arabic texts must not be left in English by a copy-paste: every one carries Arabic letters.
bool hasArabicLetter(const QString &text)
{
    // One character of the Arabic block is enough, so a text may mix in Latin names or digits. An
    // empty text gives false, which is why the Arabic side needs no separate emptiness check.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

struct Pinned
{
    Accessor accessor;
    const char *english;
    const char *arabic;
};

} // namespace

TEST(AppLocalizations, everyMessageHasATextInBothLanguages)
{
    const AppLocalizationsAr ar;
    const AppLocalizationsEn en;
    for (const Message &m : allMessages()) {
        // The pointer names the base class member, and the object on the left decides which
        // language answers. The inner parentheses are required because a call binds tighter than
        // the .* operator.
        const QString arabic = (ar.*m.accessor)();
        const QString english = (en.*m.accessor)();
        EXPECT_TRUE(hasArabicLetter(arabic)) << m.key << ": " << arabic.toStdString();
        EXPECT_FALSE(english.isEmpty()) << m.key;
        EXPECT_FALSE(hasArabicLetter(english)) << m.key << ": " << english.toStdString();
        EXPECT_EQ(english, english.trimmed()) << m.key;
        EXPECT_EQ(arabic, arabic.trimmed()) << m.key;
    }
}

TEST(AppLocalizations, textsAreExactlyTheCataloguedOnes)
{
    const AppLocalizationsAr ar;
    const AppLocalizationsEn en;
    const Pinned cases[] = {
        {&AppLocalizations::neverSynced, "Never synced", "لم تتم المزامنة بعد"},
        {&AppLocalizations::grandTotal, "Grand Total", "الإجمالي النهائي"},
        {&AppLocalizations::loading, "Loading...", "جاري التحميل..."},
        {&AppLocalizations::quantityFirstNote, "Total = Unit Price × Quantity.", "الإجمالي = سعر الوحدة × الكمية."},
        {&AppLocalizations::paidAmountHint, "Enter the amount paid upfront. Leave 0 to pay later.",
         "أدخل المبلغ المدفوع مقدماً. اترك 0 للدفع لاحقاً."},
        {&AppLocalizations::suppliersWithDues, "suppliers with dues", "موردون بمستحقات"},
        {&AppLocalizations::orderItems, "Items", "عناصر الطلب"},
        {&AppLocalizations::contraVoucher, "Contra", "قيد عكسي"},
        // Same text in one language, different in the other.
        {&AppLocalizations::payment, "Payment", "الدفع"},
        {&AppLocalizations::paymentVoucher, "Payment", "سند صرف"},
        {&AppLocalizations::journalEntry, "Journal Entry", "قيد يومية"},
        {&AppLocalizations::journalVoucher, "Journal", "قيد يومية"},
        {&AppLocalizations::voucherItems, "Voucher Items", "بنود القيد"},
    };
    for (const Pinned &c : cases) {
        // The literals hold UTF-8 bytes; decoding them as Latin-1 would break the Arabic texts and
        // the × sign into several wrong characters.
        EXPECT_EQ((en.*c.accessor)(), QString::fromUtf8(c.english));
        EXPECT_EQ((ar.*c.accessor)(), QString::fromUtf8(c.arabic));
    }
}

TEST(AppLocalizations, itemsHasOneFormForEveryCount)
{
    const AppLocalizationsAr ar;
    const AppLocalizationsEn en;
    // Zero, one, two and a negative number take the same wording as 37: 1 gives "1 items" and -3
    // gives "-3 items".
    for (const int count : {0, 1, 2, 37, -3}) {
        EXPECT_EQ(en.items(count), QString::number(count) + QStringLiteral(" items"));
        EXPECT_EQ(ar.items(count), QString::number(count) + QStringLiteral(" منتجات"));
    }
}

TEST(AppLocalizations, lookupGoesByLanguageCodeOnly)
{
    const struct
    {
        const char *locale;
        bool english;
    } cases[] = {{"ar", false}, {"ar_SA", false}, {"ar-EG", false}, {"en", true}, {"en_GB", true}, {"en-US", true}};
    for (const auto &c : cases) {
        const AppLocalizations &messages = AppLocalizations::lookup(QString::fromLatin1(c.locale));
        EXPECT_EQ(messages.isEnglish(), c.english) << c.locale;
        EXPECT_EQ(messages.languageCode(), c.english ? u"en" : u"ar") << c.locale;
        EXPECT_TRUE(AppLocalizations::isSupported(QString::fromLatin1(c.locale))) << c.locale;
    }
}

TEST(AppLocalizations, anUnsupportedLocaleIsRefusedByName)
{
    for (const char *locale : {"fr", "de_DE", "", "zz"}) {
        EXPECT_FALSE(AppLocalizations::isSupported(QString::fromLatin1(locale))) << locale;
        try {
            AppLocalizations::lookup(QString::fromLatin1(locale));
            ADD_FAILURE() << "no error for " << locale;
        } catch (const std::invalid_argument &e) {
            // The name is searched for with its quotation marks, since a bare fr would also be
            // found inside a word such as "from".
            EXPECT_NE(std::string(e.what()).find('"' + std::string(locale) + '"'), std::string::npos) << e.what();
        }
    }
}

TEST(AppLocalizations, resolvingPrefersTheFirstSupportedLanguageThenArabic)
{
    const struct
    {
        QStringList preferred;
        const char *language;
    } cases[] = {
        {{QStringLiteral("fr-FR")}, "ar"},
        {{}, "ar"},
        {{QStringLiteral("fr-FR"), QStringLiteral("en-GB"), QStringLiteral("ar")}, "en"},
        {{QStringLiteral("ar-SA"), QStringLiteral("en")}, "ar"},
        {{QStringLiteral("en_US")}, "en"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppLocalizations::resolveLanguage(c.preferred), QString::fromLatin1(c.language))
            << c.preferred.join(u',').toStdString();
}

TEST(AppLocalizations, languageCodeOfALocaleName)
{
    // The code is normalised without asking whether it is supported: EN is lowered to en, the old
    // Hebrew code iw becomes he, and zz comes back although lookup refuses it.
    const struct
    {
        const char *locale;
        const char *code;
    } cases[] = {{"ar_SA", "ar"}, {"en-GB", "en"}, {"EN", "en"}, {"iw", "he"}, {"zz_ZZ", "zz"}, {" ", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(AppLocalizations::languageCodeOf(QString::fromLatin1(c.locale)), QString::fromLatin1(c.code))
            << c.locale;
}

TEST(AppLocalizations, theActiveCatalogueFollowsTheLastLanguageSet)
{
    AppLocalizations::clearActive();
    EXPECT_EQ(AppLocalizations::of(), nullptr);

    AppLocalizations::setActive(QStringLiteral("en_GB"));
    const AppLocalizations *english = AppLocalizations::of();
    ASSERT_NE(english, nullptr);
    EXPECT_TRUE(english->isEnglish());

    AppLocalizations::setActive(QStringLiteral("ar"));
    ASSERT_NE(AppLocalizations::of(), nullptr);
    EXPECT_EQ(AppLocalizations::of()->save(), QStringLiteral("حفظ"));
    // An object handed out earlier stays usable after the switch.
    EXPECT_EQ(english->save(), QStringLiteral("Save"));

    // The name has to be checked before the active catalogue is replaced; otherwise the throw
    // would leave the application without the Arabic one set above.
    EXPECT_THROW(AppLocalizations::setActive(QStringLiteral("fr")), std::invalid_argument);
    EXPECT_FALSE(AppLocalizations::of()->isEnglish()) << "a refused language leaves the active one in place";
    AppLocalizations::clearActive();
}
