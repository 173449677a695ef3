/*
 * Checks how English statement descriptions become Arabic. The calls under test are localize for
 * whole descriptions, phrases and embedded instants, postProcess for the spaces next to Arabic,
 * classify for a category key and voucherTypeLabel for the voucher type. The table tests run their
 * expected text through postProcess, so they pin the wording; the spacing itself is pinned by the
 * tests that spell out the no-break spaces by hand.
 */
#include "features/contacts/data/statement_description_i18n.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// U+00A0 looks like a plain space in a literal, so it is joined in by name to keep the expected
// texts readable.
const QChar nbsp(0x00A0);

// The tables are plain char literals holding UTF-8; decoding them as Latin-1 would break the
// Arabic.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// What a localised text looks like once its Arabic-adjacent spaces are no-break spaces.
QString nb(const char *text)
{
    return StatementDescriptionI18n::postProcess(u8(text));
}

// These keys match the description as a whole, after trimming and without regard to case. That
// matters for the word order: replaced phrase by phrase, "credit sale" would keep the English
// order with credit first, while the whole entry puts the Arabic word for sale first.
TEST(StatementDescriptionI18n, EveryWholeDescriptionOfTheExactTable)
{
    const std::pair<const char *, const char *> table[] = {
        {"pos sale revenue", "إيراد بيع POS"},
        {"pos sale cogs", "تكلفة البضاعة المباعة"},
        {"pos sale inventory reduction", "نقص المخزون نتيجة البيع"},
        {"payable settled", "تسوية ذمة دائنة"},
        {"receivable settled", "تسوية ذمة مدينة"},
        {"cash/bank paid", "دفع نقدي/بنكي"},
        {"cash/bank received", "قبض نقدي/بنكي"},
        {"purchase - accounts payable", "مشتريات — حساب ذمم دائنة"},
        {"sales - accounts receivable", "مبيعات — حساب ذمم مدينة"},
        {"sales return - accounts receivable", "مرتجع مبيعات — ذمم مدينة"},
        {"purchase return - accounts payable", "مرتجع مشتريات — ذمم دائنة"},
        {"credit sale", "بيع آجل"},
        {"cash sale", "بيع نقدي"},
        {"partial payment", "دفعة جزئية"},
    };
    for (const auto &[key, arabic] : table) {
        // Upper case and blanks around it are still the whole description.
        const QString written = u"  "_qs + u8(key).toUpper() + u" "_qs;
        EXPECT_EQ(StatementDescriptionI18n::localize(written), nb(arabic)) << key;
    }
}

// Several phrases contain shorter ones, and the longer has to win. If "partial" and "payment" were
// replaced separately, "partial payment" would give their two words in English order instead of
// its own entry. The same holds for "cash/bank" against "cash", and "settled" against "settle".
TEST(StatementDescriptionI18n, EveryPhraseOfThePhraseTableInsideASentence)
{
    const std::pair<const char *, const char *> table[] = {
        {"api pos sale (credit sale)", "بيع POS آجل عبر الواجهة"},
        {"api pos sale (cash sale)", "بيع POS نقدي عبر الواجهة"},
        {"pos sale (partial payment)", "بيع POS (دفعة جزئية)"},
        {"pos (partial payment)", "POS (دفعة جزئية)"},
        {"credit (pos/receivable)", "آجل (POS/ذمة مدينة)"},
        {"api pos sale", "بيع POS"},
        {"reversal of", "عكس القيد"},
        {"reversed by", "عُكس بواسطة"},
        {"reversed at", "تم العكس في"},
        {"adjustment for", "تعديل لـ"},
        {"adjustment", "تعديل"},
        {"opening balance", "رصيد افتتاحي"},
        {"supplier payment for invoice", "دفعة للمورد لفاتورة"},
        {"customer payment for invoice", "دفعة من عميل لفاتورة"},
        {"supplier payment", "دفعة للمورد"},
        {"customer payment", "دفعة من عميل"},
        {"employee payment", "دفعة لموظف"},
        {"employee salary", "راتب موظف"},
        {"payment to supplier", "دفعة للمورد"},
        {"payment from customer", "دفعة من عميل"},
        {"payment for invoice", "دفعة لفاتورة"},
        {"purchase invoice", "فاتورة مشتريات"},
        {"sales invoice", "فاتورة مبيعات"},
        {"sales return", "مرتجع مبيعات"},
        {"purchase return", "مرتجع مشتريات"},
        {"credit note", "إشعار دائن"},
        {"debit note", "إشعار مدين"},
        {"journal entry", "قيد يومية"},
        {"journal voucher", "قيد يومية"},
        {"receipt voucher", "سند قبض"},
        {"payment voucher", "سند صرف"},
        {"expense voucher", "سند مصروفات"},
        {"accounts payable", "ذمم دائنة"},
        {"accounts receivable", "ذمم مدينة"},
        {"inventory reduction", "نقص المخزون"},
        {"sale revenue", "إيراد بيع"},
        {"sale cogs", "تكلفة البضاعة المباعة"},
        {"cost of goods sold", "تكلفة البضاعة المباعة"},
        {"cogs", "تكلفة البضاعة المباعة"},
        {"order #", "طلب #"},
        {"order no", "طلب رقم"},
        {"invoice #", "فاتورة #"},
        {"invoice no", "فاتورة رقم"},
        {"via ", "عبر "},
        {"through ", "عبر "},
        {"for ", "لـ "},
        {" by ", " بواسطة "},
        {" to ", " إلى "},
        {" from ", " من "},
        {"partial payment", "دفعة جزئية"},
        {"partial", "جزئي"},
        {"full payment", "دفع كامل"},
        {"supplier", "المورد"},
        {"customer", "العميل"},
        {"employee", "الموظف"},
        {"receivable", "ذمة مدينة"},
        {"payable", "ذمة دائنة"},
        {"revenue", "إيراد"},
        {"inventory", "المخزون"},
        {"settled", "تمت تسويته"},
        {"settle", "تسوية"},
        {"credit", "آجل"},
        {"discount", "خصم"},
        {"refund", "استرداد"},
        {"payment", "دفعة"},
        {"receipt", "قبض"},
        {"paid", "مدفوع"},
        {"received", "مقبوض"},
        {"cash/bank", "نقدي/بنكي"},
        {"cash", "نقدية"},
        {"bank", "بنك"},
        {"tax", "ضريبة"},
        {"sale", "بيع"},
        {"purchase", "شراء"},
        {"opening", "افتتاحي"},
        {"closing", "ختامي"},
    };
    // Some phrases carry spaces of their own: "via " is tested as "X7 VIA  Q9" with two spaces,
    // and its translation keeps the one that belongs to it, so the expected text has two as well.
    for (const auto &[phrase, arabic] : table) {
        // Between a code and a number no other phrase reaches: each phrase alone is replaced,
        // in any letter case, and what surrounds it keeps its case.
        const QString written = u"X7 "_qs + u8(phrase).toUpper() + u" Q9"_qs;
        const QString expected = u"X7 "_qs + u8(arabic) + u" Q9"_qs;
        EXPECT_EQ(StatementDescriptionI18n::localize(written), StatementDescriptionI18n::postProcess(expected))
            << phrase;
    }
}

// Here the no-break spaces are written out, so a mistake in postProcess cannot hide on both sides
// of the comparison.
TEST(StatementDescriptionI18n, Sentences)
{
    struct Case
    {
        const char *text;
        QString expected;
    };
    const Case cases[] = {
        {"", QString()},
        // Blanks alone match nothing and stay plain spaces.
        {"   ", u"   "_qs},
        {"  Cash SALE ", u"بيع"_qs + nbsp + u"نقدي"_qs},
        {"Customer payment for invoice #INV-7",
         u"دفعة"_qs + nbsp + u"من"_qs + nbsp + u"عميل"_qs + nbsp + u"لفاتورة"_qs + nbsp + u"#INV-7"_qs},
        {"Sales return for order #12",
         u"مرتجع"_qs + nbsp + u"مبيعات"_qs + nbsp + u"لـ"_qs + nbsp + u"طلب"_qs + nbsp + u"#12"_qs},
        // Inside longer words nothing is replaced.
        {"Settlement", u"Settlement"_qs},
        {"Prepaid", u"Prepaid"_qs},
        // Every occurrence, and names and numbers as written.
        {"Refund and refund to ACME Ltd",
         u"استرداد"_qs + nbsp + u"and"_qs + nbsp + u"استرداد"_qs + nbsp + u"إلى"_qs + nbsp + u"ACME Ltd"_qs},
        // A letter whose full lower case is two characters long does not shift the matches.
        {"İstanbul payment", u"İstanbul"_qs + nbsp + u"دفعة"_qs},
        // Spaces between Latin words stay plain spaces.
        {"Paid 40 of 100", u"مدفوع"_qs + nbsp + u"40 of 100"_qs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatementDescriptionI18n::localize(u8(c.text)), c.expected) << c.text;
}

TEST(StatementDescriptionI18n, PostProcessTouchesOnlySpacesBesideArabic)
{
    // A space changes when there is Arabic on either side of it: the leading one and the one
    // before #7 do, while the one before ok and the trailing one do not.
    EXPECT_EQ(StatementDescriptionI18n::postProcess(u" دفعة #7 ok "_qs), nbsp + u"دفعة"_qs + nbsp + u"#7 ok "_qs);
    EXPECT_EQ(StatementDescriptionI18n::postProcess(u"a b"_qs), u"a b"_qs);
    EXPECT_EQ(StatementDescriptionI18n::postProcess(QString()), QString());
}

// Rules are tried in order and ignore letter case. "Tax payable" fits both the payable and the tax
// rule and goes to the first. A missing text, an empty one and one that fits no rule, such as
// "Discount given", all end up as other.
TEST(StatementDescriptionI18n, Classify)
{
    const std::pair<std::optional<QString>, const char *> cases[] = {
        {std::nullopt, "other"},
        {u""_qs, "other"},
        {u"Accounts Receivable"_qs, "ar_ap"},
        {u"Trade payable"_qs, "ar_ap"},
        // The earlier rule wins.
        {u"Tax payable"_qs, "ar_ap"},
        {u"POS sale COGS"_qs, "cogs"},
        {u"Cost of goods sold"_qs, "cogs"},
        {u"Inventory reduction"_qs, "stock"},
        {u"Sale revenue"_qs, "revenue"},
        {u"Other sales income"_qs, "revenue"},
        {u"VAT output"_qs, "tax"},
        {u"Cash/Bank received"_qs, "cash"},
        {u"Bank charges"_qs, "cash"},
        {u"Discount given"_qs, "other"},
    };
    // The fallback word serves the failure message alone; the call itself receives the empty
    // optional.
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(StatementDescriptionI18n::classify(text), QString::fromLatin1(expected))
            << text.value_or(u"none"_qs).toStdString();
}

// Some types match as part of a longer text and others only as a whole: x_purchase_rv_y is still a
// purchase invoice, but rvx is not rv. PURCHASE_P and PURCHASE_PV differ by one letter and have
// different labels, so the shorter must not be matched as a prefix of the longer.
TEST(StatementDescriptionI18n, VoucherTypeLabels)
{
    const std::pair<const char *, const char *> cases[] = {
        {"PURCHASE_RV", "فاتورة مشتريات"},
        {"x_purchase_rv_y", "فاتورة مشتريات"},
        {"PURCHASE_P", "فاتورة مشتريات"},
        {"PURCHASE_RETURN", "مرتجع مشتريات"},
        {"SALES_RETURN", "مرتجع مبيعات"},
        {"POS_RV", "فاتورة مبيعات"},
        {"sales", "فاتورة مبيعات"},
        {"SALE", "فاتورة مبيعات"},
        {"PURCHASE_PV", "مشتريات"},
        {"PURCHASE", "مشتريات"},
        {"rv", "سند قبض"},
        {"PV", "سند صرف"},
        {"JV", "قيد يومية"},
        {"CV", "سند نقدي"},
        {"CN", "إشعار دائن"},
        {"DN", "إشعار مدين"},
        {"EV", "سند مصروفات"},
        // No "SALES" in it: the type as written, not upper-cased.
        {"Sale_Return", "Sale_Return"},
        {"rvx", "rvx"},
        {"", ""},
    };
    // Compared without postProcess: a label keeps its plain spaces, unlike a localised
    // description.
    for (const auto &[type, label] : cases)
        EXPECT_EQ(StatementDescriptionI18n::voucherTypeLabel(u8(type)), u8(label)) << type;
}

} // namespace

// An instant in the wire's form inside a description is written as the statement writes its dates,
// the day of the device's zone; a text that only looks like one stays as written.
TEST(StatementDescriptionI18n, AnInstantInADescriptionReadsAsTheStatementsDate)
{
    // Works out the expected day in the zone of the machine running the test, so the result does
    // not depend on where that is. For example, 23:30 at +03:00 on 31 January is 20:30 UTC, which
    // is already 1 February in a zone at +04:00.
    const auto dayOf = [](const char *instant) {
        return QDateTime::fromString(u8(instant), Qt::ISODateWithMs).toLocalTime().date().toString(u"yyyy-MM-dd"_qs);
    };
    struct Case
    {
        const char *text;
        QString expected;
    };
    // The third text has the shape of an instant, but month 13 does not exist. The fourth holds a
    // real one stuck to a letter, so it is part of a code. Both must come back unchanged.
    const Case cases[] = {
        {"Online order of 2026-11-21T15:38:00.000Z",
         StatementDescriptionI18n::postProcess(u"طلب إلكتروني بتاريخ "_qs + dayOf("2026-11-21T15:38:00.000Z"))},
        {"Refund 2026-01-31T23:30:00+03:00 for order #7",
         StatementDescriptionI18n::postProcess(u"استرداد "_qs + dayOf("2026-01-31T23:30:00+03:00") + u" لـ طلب #7"_qs)},
        {"Batch 2026-13-45T99:99", u"Batch 2026-13-45T99:99"_qs},
        {"Code X2026-01-01T10:00", u"Code X2026-01-01T10:00"_qs},
    };
    for (const Case &c : cases) {
        const QString written = StatementDescriptionI18n::localize(u8(c.text));
        EXPECT_EQ(written, c.expected) << c.text;
        // Guards against the raw form of the first text, which has both T1 and Z. The code
        // X2026-01-01T10:00 rightly keeps its T1 and passes because it has no Z.
        EXPECT_FALSE(written.contains(u"T1"_qs) && written.contains(u"Z"_qs)) << c.text;
    }
}
