/*
 * Translates stored voucher texts for display, leaving the stored text unchanged. Both entry
 * points look for a fixed English prefix at the very start and swap it for the interface language.
 * Only the line version also looks up what remains in the phrase table; the voucher version keeps
 * the remainder as it is, since a voucher number follows there.
 */
#include "features/vouchers/utils/voucher_description_l10n.h"

#include "core/l10n/app_localizations.h"

namespace {

struct Phrase
{
    QStringView english;
    QStringView key;
    QStringView arabic;
};

// The standard line texts the server's vouchers carry (they arrive through the pull), either
// as the English phrase or as its key.
constexpr Phrase phrases[] = {
    {u"Cash/Bank received", u"vi_cash_bank_received", u"تم استلام النقد/البنك"},
    {u"Receivable settled", u"vi_receivable_settled", u"تسوية ذمم العملاء"},
    {u"Payable settled", u"vi_payable_settled", u"تسوية الذمم الدائنة"},
    {u"Cash/Bank paid", u"vi_cash_bank_paid", u"تم دفع النقد/البنك"},
    {u"Contra transfer in", u"vi_contra_in", u"تحويل داخلي - وارد"},
    {u"Contra transfer out", u"vi_contra_out", u"تحويل داخلي - صادر"},
    {u"Sales return / Credit note", u"vi_sales_return_cn", u"مرتجع مبيعات / إشعار دائن"},
    {u"Refund / Credit applied", u"vi_refund_applied", u"استرداد / دائن مطبّق"},
    {u"Debit note - amount recovered", u"vi_dn_recovered", u"إشعار مدين - مبلغ مسترد"},
    {u"Payable adjusted", u"vi_payable_adjusted", u"تعديل الذمم الدائنة"},
    {u"Expense recorded", u"vi_expense_recorded", u"تسجيل مصروف"},
    {u"Cash/Bank paid for expense", u"vi_expense_cash_paid", u"دفع نقدي/بنكي لمصروف"},
};

// What a local reversal writes before the reversed voucher's number, and before each line's own
// description.
constexpr QStringView reversalOf = u"Reversal of ";
// The trailing space is part of the match, and its length decides where the line's own text
// begins.
constexpr QStringView reversalLine = u"Reversal: ";

// Matching is exact and case-sensitive. English also goes through the table, so that a key such as
// "vi_contra_in" reads "Contra transfer in".
QString translatePhrase(bool english, QStringView text)
{
    for (const Phrase &phrase : phrases) {
        if (text == phrase.english || text == phrase.key)
            return (english ? phrase.english : phrase.arabic).toString();
    }
    return text.toString();
}

} // namespace

QString localizeVoucherDescription(const AppLocalizations &l10n, const std::optional<QString> &description)
{
    if (!description || description->isEmpty())
        return {};
    if (!description->startsWith(reversalOf))
        return *description;
    // "Reversal of RV-0042" leaves "RV-0042", which goes unchanged behind either prefix.
    const QStringView rest = QStringView(*description).mid(reversalOf.size());
    return (l10n.isEnglish() ? reversalOf.toString() : u"عكس "_qs).append(rest);
}

QString localizeVoucherItemDescription(const AppLocalizations &l10n, const std::optional<QString> &description)
{
    if (!description || description->isEmpty())
        return u"—"_qs;
    const bool english = l10n.isEnglish();
    if (!description->startsWith(reversalLine))
        return translatePhrase(english, *description);
    // Only one prefix is taken off. "Reversal: vi_contra_out" reads "Reversal: Contra transfer
    // out" in English, while the rest of "Reversal: Reversal: X" matches no phrase and stays as
    // stored.
    const QStringView rest = QStringView(*description).mid(reversalLine.size());
    return (english ? reversalLine.toString() : u"عكس: "_qs) + translatePhrase(english, rest);
}
