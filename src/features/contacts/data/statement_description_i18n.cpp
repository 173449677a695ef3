/*
 * Turns English voucher descriptions into Arabic for display, names voucher type codes in Arabic,
 * and sorts line descriptions into accounting classes by the words they contain. localize takes
 * the longest path: it first rewrites wire timestamps as plain dates, then looks the whole text up
 * in the exact table, and only on a miss runs the phrase table over it in order. Both outcomes
 * pass through postProcess for their spaces. classify and voucherTypeLabel are separate chains of
 * tests where the first hit wins, so their order carries meaning. The tables are built once, on
 * first use, and are read-only.
 */
#include "features/contacts/data/statement_description_i18n.h"

#include "features/contacts/data/statement_pdf_document.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <utility>
#include <vector>

namespace {

using Pair = std::pair<QString, QString>;

// Whole descriptions, trimmed and in lower case.
const QHash<QString, QString> &exactTable()
{
    // Keys must be lower case without blanks at the ends, because localize looks up a trimmed,
    // lowered text; a key written otherwise would not be found. A hit replaces the whole
    // description, so an entry here overrides whatever the phrase table would make of the same
    // words.
    static const QHash<QString, QString> table = {
        {u"pos sale revenue"_qs, u"إيراد بيع POS"_qs},
        {u"pos sale cogs"_qs, u"تكلفة البضاعة المباعة"_qs},
        {u"pos sale inventory reduction"_qs, u"نقص المخزون نتيجة البيع"_qs},
        {u"payable settled"_qs, u"تسوية ذمة دائنة"_qs},
        {u"receivable settled"_qs, u"تسوية ذمة مدينة"_qs},
        {u"cash/bank paid"_qs, u"دفع نقدي/بنكي"_qs},
        {u"cash/bank received"_qs, u"قبض نقدي/بنكي"_qs},
        {u"purchase - accounts payable"_qs, u"مشتريات — حساب ذمم دائنة"_qs},
        {u"sales - accounts receivable"_qs, u"مبيعات — حساب ذمم مدينة"_qs},
        {u"sales return - accounts receivable"_qs, u"مرتجع مبيعات — ذمم مدينة"_qs},
        {u"purchase return - accounts payable"_qs, u"مرتجع مشتريات — ذمم دائنة"_qs},
        {u"credit sale"_qs, u"بيع آجل"_qs},
        {u"cash sale"_qs, u"بيع نقدي"_qs},
        {u"partial payment"_qs, u"دفعة جزئية"_qs},
    };
    return table;
}

// Phrases in lower case, each before the shorter phrases it contains; the order decides.
const std::vector<Pair> &phraseTable()
{
    // An entry runs over what the earlier ones left. With "adjustment" ahead of "adjustment for",
    // the longer phrase would no longer find its first word and its own wording would be lost.
    // Phrases with a blank at an end, such as "via " and " by ", carry that blank in the
    // replacement too, so the words around them stay apart.
    static const std::vector<Pair> table = {
        {u"api pos sale (credit sale)"_qs, u"بيع POS آجل عبر الواجهة"_qs},
        {u"api pos sale (cash sale)"_qs, u"بيع POS نقدي عبر الواجهة"_qs},
        {u"pos sale (partial payment)"_qs, u"بيع POS (دفعة جزئية)"_qs},
        {u"pos (partial payment)"_qs, u"POS (دفعة جزئية)"_qs},
        {u"credit (pos/receivable)"_qs, u"آجل (POS/ذمة مدينة)"_qs},
        {u"api pos sale"_qs, u"بيع POS"_qs},
        {u"reversal of"_qs, u"عكس القيد"_qs},
        {u"reversed by"_qs, u"عُكس بواسطة"_qs},
        {u"reversed at"_qs, u"تم العكس في"_qs},
        {u"adjustment for"_qs, u"تعديل لـ"_qs},
        {u"adjustment"_qs, u"تعديل"_qs},
        {u"opening balance"_qs, u"رصيد افتتاحي"_qs},
        {u"supplier payment for invoice"_qs, u"دفعة للمورد لفاتورة"_qs},
        {u"customer payment for invoice"_qs, u"دفعة من عميل لفاتورة"_qs},
        {u"supplier payment"_qs, u"دفعة للمورد"_qs},
        {u"customer payment"_qs, u"دفعة من عميل"_qs},
        {u"employee payment"_qs, u"دفعة لموظف"_qs},
        {u"employee salary"_qs, u"راتب موظف"_qs},
        {u"payment to supplier"_qs, u"دفعة للمورد"_qs},
        {u"payment from customer"_qs, u"دفعة من عميل"_qs},
        {u"payment for invoice"_qs, u"دفعة لفاتورة"_qs},
        {u"purchase invoice"_qs, u"فاتورة مشتريات"_qs},
        {u"sales invoice"_qs, u"فاتورة مبيعات"_qs},
        {u"sales return"_qs, u"مرتجع مبيعات"_qs},
        {u"purchase return"_qs, u"مرتجع مشتريات"_qs},
        {u"credit note"_qs, u"إشعار دائن"_qs},
        {u"debit note"_qs, u"إشعار مدين"_qs},
        {u"journal entry"_qs, u"قيد يومية"_qs},
        {u"journal voucher"_qs, u"قيد يومية"_qs},
        {u"receipt voucher"_qs, u"سند قبض"_qs},
        {u"payment voucher"_qs, u"سند صرف"_qs},
        {u"expense voucher"_qs, u"سند مصروفات"_qs},
        {u"accounts payable"_qs, u"ذمم دائنة"_qs},
        {u"accounts receivable"_qs, u"ذمم مدينة"_qs},
        {u"inventory reduction"_qs, u"نقص المخزون"_qs},
        {u"sale revenue"_qs, u"إيراد بيع"_qs},
        {u"sale cogs"_qs, u"تكلفة البضاعة المباعة"_qs},
        {u"cost of goods sold"_qs, u"تكلفة البضاعة المباعة"_qs},
        {u"cogs"_qs, u"تكلفة البضاعة المباعة"_qs},
        {u"online order of"_qs, u"طلب إلكتروني بتاريخ"_qs},
        {u"order #"_qs, u"طلب #"_qs},
        {u"order no"_qs, u"طلب رقم"_qs},
        {u"invoice #"_qs, u"فاتورة #"_qs},
        {u"invoice no"_qs, u"فاتورة رقم"_qs},
        {u"via "_qs, u"عبر "_qs},
        {u"through "_qs, u"عبر "_qs},
        {u"for "_qs, u"لـ "_qs},
        {u" by "_qs, u" بواسطة "_qs},
        {u" to "_qs, u" إلى "_qs},
        {u" from "_qs, u" من "_qs},
        {u"partial payment"_qs, u"دفعة جزئية"_qs},
        {u"partial"_qs, u"جزئي"_qs},
        {u"full payment"_qs, u"دفع كامل"_qs},
        {u"supplier"_qs, u"المورد"_qs},
        {u"customer"_qs, u"العميل"_qs},
        {u"employee"_qs, u"الموظف"_qs},
        {u"receivable"_qs, u"ذمة مدينة"_qs},
        {u"payable"_qs, u"ذمة دائنة"_qs},
        {u"revenue"_qs, u"إيراد"_qs},
        {u"inventory"_qs, u"المخزون"_qs},
        {u"settled"_qs, u"تمت تسويته"_qs},
        {u"settle"_qs, u"تسوية"_qs},
        {u"credit"_qs, u"آجل"_qs},
        {u"discount"_qs, u"خصم"_qs},
        {u"refund"_qs, u"استرداد"_qs},
        {u"payment"_qs, u"دفعة"_qs},
        {u"receipt"_qs, u"قبض"_qs},
        {u"paid"_qs, u"مدفوع"_qs},
        {u"received"_qs, u"مقبوض"_qs},
        {u"cash/bank"_qs, u"نقدي/بنكي"_qs},
        {u"cash"_qs, u"نقدية"_qs},
        {u"bank"_qs, u"بنك"_qs},
        {u"tax"_qs, u"ضريبة"_qs},
        {u"sale"_qs, u"بيع"_qs},
        {u"purchase"_qs, u"شراء"_qs},
        {u"opening"_qs, u"افتتاحي"_qs},
        {u"closing"_qs, u"ختامي"_qs},
    };
    return table;
}

// Lower case one code unit at a time, so every position of the lowered text is the same
// position in the text itself (a full case mapping may lengthen a letter: "İ" becomes two).
QString lowerPerCharacter(const QString &text)
{
    QString lowered = text;
    for (QChar &c : lowered)
        c = c.toLower();
    return lowered;
}

// Meant for lowered text: capitals do not count, so a text in its original case would seem to have
// word boundaries inside words. Arabic letters do not count either, so a phrase directly beside
// Arabic text still matches as a whole word.
bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Tests a whole range, so the Arabic punctuation and digits in it, such as the comma U+060C, count
// as well as the letters.
bool isArabicLetter(QChar c)
{
    return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF;
}

// Every whole-word occurrence of the phrase replaced, left to right; the letters around each
// match keep their case.
void replaceAll(QString &text, QString &lowered, const QString &phrase, const QString &replacement)
{
    // A side is checked only where the phrase itself has a word character there. "order #" ends in
    // a sign, so "order #15" matches although a digit follows, while "sale" needs a non-word
    // character after it and leaves "sales" alone.
    const bool wordStart = isWordCharacter(phrase.front());
    const bool wordEnd = isWordCharacter(phrase.back());
    // The lowered copy receives the replacement in lower case as well, so it stays a true lowered
    // image of the text, equal in length, for the phrases that follow.
    const QString loweredReplacement = lowerPerCharacter(replacement);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lowered.indexOf(phrase, from);
        if (at < 0)
            return;
        const qsizetype end = at + phrase.size();
        // The start and the end of the text count as a blank, so a phrase standing there passes
        // the boundary test.
        const QChar before = at == 0 ? QChar(u' ') : lowered.at(at - 1);
        const QChar after = end >= lowered.size() ? QChar(u' ') : lowered.at(end);
        if ((wordStart && isWordCharacter(before)) || (wordEnd && isWordCharacter(after))) {
            // A match inside a longer word is stepped over by one position only, since a
            // whole-word occurrence may begin anywhere after it.
            from = at + 1;
            continue;
        }
        // Both strings change at the same place by the same amount. If one were left out, every
        // later position found in the lowered copy would point at the wrong characters of the
        // text.
        text.replace(at, phrase.size(), replacement);
        lowered.replace(at, phrase.size(), loweredReplacement);
        // The search goes on behind the inserted text, so a replacement that contained its own
        // phrase would not be replaced again without end.
        from = at + replacement.size();
    }
}

// Every instant a description carries in the wire's form ("2026-11-21T15:38:00.000Z") written
// as the statement writes its dates: the calendar day of the device's zone. One that does not
// parse stays as written.
QString withStatementDates(const QString &text)
{
    // Seconds, fraction and zone are each optional. Without a zone, Qt's ISO parsing takes the
    // time as local; with one, the instant is converted below, so "2026-11-21T22:30:00Z" becomes
    // 2026-11-22 on a device three hours ahead of UTC.
    static const QRegularExpression instant(
        uR"(\b\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(?::\d{2}(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}:?\d{2})?)"_qs);
    // The pattern needs a capital T, so a text without one skips the regular expression.
    if (!text.contains(u'T'))
        return text;
    QString result;
    qsizetype at = 0;
    for (auto it = instant.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch found = it.next();
        const QDateTime parsed = QDateTime::fromString(found.captured(), Qt::ISODateWithMs);
        // Copies the stretch between the previous match and this one unchanged; what follows the
        // last match is added on return.
        result += text.mid(at, found.capturedStart() - at);
        result += parsed.isValid() ? StatementPdfDocument::dateText(parsed.toLocalTime().date()) : found.captured();
        at = found.capturedEnd();
    }
    return result + text.mid(at);
}

} // namespace

QString StatementDescriptionI18n::localize(const QString &given)
{
    if (given.isEmpty())
        return given;
    const QString text = withStatementDates(given);
    // Trimming applies to the lookup alone: " Cash Sale " finds its entry and loses the outer
    // blanks, whereas a text that goes on to the phrases keeps them.
    const auto exact = exactTable().constFind(lowerPerCharacter(text.trimmed()));
    if (exact != exactTable().constEnd())
        return postProcess(*exact);
    QString result = text;
    // Matching runs on the lowered copy while the output is built in the original case, so "Sales
    // Invoice INV-12" turns its first two words into Arabic and keeps "INV-12".
    QString lowered = lowerPerCharacter(text);
    for (const auto &[phrase, replacement] : phraseTable())
        replaceAll(result, lowered, phrase, replacement);
    return postProcess(result);
}

QString StatementDescriptionI18n::postProcess(const QString &text)
{
    QString result = text;
    const qsizetype last = text.size() - 1;
    // For an empty text last is -1 and the loop does not run. Of two blanks between an Arabic and
    // a Latin letter, only the one touching the Arabic letter changes.
    for (qsizetype i = 0; i <= last; ++i) {
        if (text.at(i) != u' ')
            continue;
        if ((i > 0 && isArabicLetter(text.at(i - 1))) || (i < last && isArabicLetter(text.at(i + 1))))
            result[i] = QChar(0x00A0);
    }
    return result;
}

QString StatementDescriptionI18n::classify(const std::optional<QString> &text)
{
    // Parts match anywhere in the text, inside longer words too. When several classes fit, the
    // first test decides: "Inventory COGS" is "cogs" because that test runs before the stock one,
    // and "tax receivable" is "ar_ap".
    const QString t = text.value_or(QString()).toLower();
    const auto any = [&t](std::initializer_list<const char16_t *> parts) {
        for (const char16_t *part : parts)
            if (t.contains(QStringView(part)))
                return true;
        return false;
    };
    if (t.isEmpty())
        return u"other"_qs;
    if (any({u"accounts receivable", u"accounts payable", u"receivable", u"payable"}))
        return u"ar_ap"_qs;
    if (any({u"cogs", u"cost of goods"}))
        return u"cogs"_qs;
    if (any({u"inventory"}))
        return u"stock"_qs;
    if (any({u"revenue", u"sales income"}))
        return u"revenue"_qs;
    if (any({u"tax", u"vat"}))
        return u"tax"_qs;
    if (any({u"cash", u"bank"}))
        return u"cash"_qs;
    return u"other"_qs;
}

QString StatementDescriptionI18n::voucherTypeLabel(const QString &type)
{
    // Upper case serves the tests only; an unknown code is returned in the caller's own letter
    // case.
    const QString t = type.toUpper();
    const auto has = [&t](const char16_t *part) { return t.contains(QStringView(part)); };
    const auto is = [&t](const char16_t *whole) { return t == QStringView(whole); };
    // Stands before the general purchase test further down, which would also match PURCHASE_RV and
    // give it the plain purchases label.
    if (has(u"PURCHASE_RV") || is(u"PURCHASE_P"))
        return u"فاتورة مشتريات"_qs;
    if (has(u"PURCHASE") && has(u"RETURN"))
        return u"مرتجع مشتريات"_qs;
    if (has(u"SALES") && has(u"RETURN"))
        return u"مرتجع مبيعات"_qs;
    // SALES and SALE must be the whole code, while POS_RV may sit inside a longer one.
    if (has(u"POS_RV") || is(u"SALES") || is(u"SALE"))
        return u"فاتورة مبيعات"_qs;
    if (has(u"PURCHASE"))
        return u"مشتريات"_qs;
    static const std::pair<const char16_t *, const char16_t *> codes[] = {
        {u"RV", u"سند قبض"},    {u"PV", u"سند صرف"},    {u"JV", u"قيد يومية"},   {u"CV", u"سند نقدي"},
        {u"CN", u"إشعار دائن"}, {u"DN", u"إشعار مدين"}, {u"EV", u"سند مصروفات"},
    };
    // These codes must match whole: a bare RV is a receipt voucher here, whereas POS_RV has
    // already been taken as a sales invoice above.
    for (const auto &[code, label] : codes)
        if (is(code))
            return QString::fromUtf16(label);
    return type;
}
