/*
 * Checks how stored voucher texts become display texts in English and Arabic. Each table row holds
 * a stored text with its expected result in both languages, and expectInBothLanguages runs one
 * localizing function over the table. Vouchers and their lines have separate functions with
 * different rules: a missing voucher text shows as nothing, a missing line text as a dash. Text
 * that matches no rule comes back unchanged.
 */
#include "features/vouchers/utils/voucher_description_l10n.h"

#include "core/l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace {

const AppLocalizations &english()
{
    return AppLocalizations::lookup(u"en"_qs);
}

const AppLocalizations &arabic()
{
    return AppLocalizations::lookup(u"ar"_qs);
}

struct Case
{
    std::optional<QString> description;
    QString english;
    QString arabic;
};

// Takes the table by reference so its length is deduced, and the function under test as a pointer,
// since both localizers share one signature.
template <size_t N>
void expectInBothLanguages(QString (*localize)(const AppLocalizations &, const std::optional<QString> &),
                           const Case (&cases)[N])
{
    for (const Case &c : cases) {
        // Labels a failure; "(none)" tells a missing description from an empty one.
        const std::string shown = c.description.value_or(u"(none)"_qs).toStdString();
        EXPECT_EQ(localize(english(), c.description), c.english) << shown;
        EXPECT_EQ(localize(arabic(), c.description), c.arabic) << shown;
    }
}

TEST(VoucherDescriptionL10n, VoucherDescriptions)
{
    // The prefix alone is translated and the rest is kept as it is, so the voucher number
    // survives. Nothing after the prefix is fine too.
    const Case cases[] = {
        {std::nullopt, u""_qs, u""_qs},
        {u""_qs, u""_qs, u""_qs},
        {u"Reversal of RV-0042"_qs, u"Reversal of RV-0042"_qs, u"عكس RV-0042"_qs},
        {u"Reversal of "_qs, u"Reversal of "_qs, u"عكس "_qs},
        // Only the exact prefix, at the start.
        {u"reversal of RV-0042"_qs, u"reversal of RV-0042"_qs, u"reversal of RV-0042"_qs},
        {u" Reversal of RV-0042"_qs, u" Reversal of RV-0042"_qs, u" Reversal of RV-0042"_qs},
        {u"Sale of 12:30"_qs, u"Sale of 12:30"_qs, u"Sale of 12:30"_qs},
        // A voucher's own text is not looked up in the line phrases.
        {u"vi_contra_in"_qs, u"vi_contra_in"_qs, u"vi_contra_in"_qs},
    };
    expectInBothLanguages(localizeVoucherDescription, cases);
}

TEST(VoucherDescriptionL10n, LineDescriptions)
{
    // A phrase is recognised by its key or by its English text, so "vi_receivable_settled" and
    // "Receivable settled" give the same Arabic. After "Reversal: " the rest is looked up the same
    // way; an unknown rest such as "Sale line" stays, with just the prefix translated. An empty
    // rest gets no dash.
    const Case cases[] = {
        {std::nullopt, u"—"_qs, u"—"_qs},
        {u""_qs, u"—"_qs, u"—"_qs},
        {u"vi_receivable_settled"_qs, u"Receivable settled"_qs, u"تسوية ذمم العملاء"_qs},
        {u"Receivable settled"_qs, u"Receivable settled"_qs, u"تسوية ذمم العملاء"_qs},
        {u"vi_contra_in"_qs, u"Contra transfer in"_qs, u"تحويل داخلي - وارد"_qs},
        {u"Cash/Bank paid for expense"_qs, u"Cash/Bank paid for expense"_qs, u"دفع نقدي/بنكي لمصروف"_qs},
        {u"vi_refund_applied"_qs, u"Refund / Credit applied"_qs, u"استرداد / دائن مطبّق"_qs},
        {u"Reversal: vi_receivable_settled"_qs, u"Reversal: Receivable settled"_qs, u"عكس: تسوية ذمم العملاء"_qs},
        {u"Reversal: Payable adjusted"_qs, u"Reversal: Payable adjusted"_qs, u"عكس: تعديل الذمم الدائنة"_qs},
        {u"Reversal: Sale line"_qs, u"Reversal: Sale line"_qs, u"عكس: Sale line"_qs},
        {u"Reversal: "_qs, u"Reversal: "_qs, u"عكس: "_qs},
        // Exact, case-sensitive and untrimmed.
        {u"receivable settled"_qs, u"receivable settled"_qs, u"receivable settled"_qs},
        {u"VI_CONTRA_IN"_qs, u"VI_CONTRA_IN"_qs, u"VI_CONTRA_IN"_qs},
        {u"vi_contra_in "_qs, u"vi_contra_in "_qs, u"vi_contra_in "_qs},
        {u"Reversal:vi_contra_in"_qs, u"Reversal:vi_contra_in"_qs, u"Reversal:vi_contra_in"_qs},
        {u"2 x Rose soap"_qs, u"2 x Rose soap"_qs, u"2 x Rose soap"_qs},
    };
    expectInBothLanguages(localizeVoucherItemDescription, cases);
}

} // namespace
