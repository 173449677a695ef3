/*
 * Checks how a failure becomes a sentence the user can read, in Arabic or in English. Each table
 * row holds a function that throws one failure and the two sentences expected for it. The loop
 * raises it once per language, compares the texts, then takes the carried data out of the Arabic
 * one and looks for leftover Latin letters. A second test hands sentences straight to the
 * translation step, without any exception.
 */
#include "core/l10n/domain_messages.h"

#include "core/db/record_not_found.h"
#include "core/utils/csv_text.h"
#include "core/utils/share_service.h"
#include "features/accounts/data/account_exceptions.h"
#include "features/contacts/data/contact_repository.h"
#include "features/pos/data/order_service.h"
#include "features/pos/data/print_service.h"
#include "features/returns/data/return_exceptions.h"
#include "features/stock/data/stock_exceptions.h"
#include "features/stock_take/data/stock_take_validation_exception.h"
#include "features/units/data/unit_conversion_repository.h"
#include "features/vouchers/data/voucher_exceptions.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

namespace {

// One failure with its expected wording. The exception is kept as a function that throws it,
// because the rows use unrelated types which one field could not hold by value.
struct DomainMessageCase
{
    const char *name;
    std::function<void()> raise;
    QString english;
    QString arabic;
    // The names and figures the message carries: they come through as they are.
    QStringList data{};
};

// Raises the failure and returns its text in the language asked for. DomainMessages::current
// receives only the language, so it has to be called inside the handler, while the exception is
// still the one being handled.
QString textOfRaised(const DomainMessageCase &c, bool arabic)
{
    try {
        c.raise();
    } catch (...) {
        return DomainMessages::current(arabic);
    }
    // Reached only when raise threw nothing. The empty text then differs from the expected
    // sentence, so a row that forgets to throw fails instead of passing unnoticed.
    return {};
}

// Used both as the text thrown and as the English text expected, so the two cannot drift apart.
// The count is already part of the sentence, so the Arabic form has to recover the 3 from the
// finished text.
const QString uncountedEnglish = u"Cannot complete: 3 item(s) have no physical count recorded. Enter a count for every "
                                 u"item, or cancel the stock take if you do not intend to adjust inventory."_qs;

} // namespace

// Each refusal a user can meet reads, in the Arabic interface, in Arabic words (no Latin letter but
// the data it carries), and in the English one in its own words; neither shows the failure's class.
TEST(DomainMessages, eachRefusalReadsInTheInterfaceLanguageWithoutItsClassName)
{
    // Some rows throw a finished English sentence, others only values. InsufficientStockException
    // gets 2 and 3.5 and must show 2.0 and 3.5, one decimal each. The runtime_error row must lose
    // its leading "Exception: " but keep the product name before the colon. The missing brand
    // shows its identifier in English and leaves it out in Arabic.
    const std::vector<DomainMessageCase> cases{
        {"stock take gone", [] { throw StockTakeValidationException(u"Stock take not found"_qs); },
         u"Stock take not found"_qs, u"الجرد غير موجود"_qs},
        {"stock take with uncounted lines",
         [] { throw StockTakeValidationException(uncountedEnglish); },
         uncountedEnglish,
         u"لا يمكن الإكمال: 3 صنف بلا عدّ فعلي مسجّل. أدخل العدّ لكل صنف، أو ألغِ الجرد إن لم تكن تنوي تعديل المخزون."_qs,
         {u"3"_qs}},
        {"stock take cancelled twice",
         [] { throw StockTakeValidationException(u"Stock take is already cancelled"_qs); },
         u"Stock take is already cancelled"_qs, u"الجرد ملغى من قبل"_qs},
        {"voucher approved twice", [] { throw VoucherValidationException(u"Only draft vouchers can be approved"_qs); },
         u"Only draft vouchers can be approved"_qs, u"لا يمكن اعتماد إلا القيود المسودة"_qs},
        {"voucher with too few lines",
         [] { throw VoucherValidationException(u"Voucher must have at least 2 valid line items"_qs); },
         u"Voucher must have at least 2 valid line items"_qs, u"يجب أن يحتوي القيد على سطرين صالحين على الأقل"_qs},
        {"return reversed before approval",
         [] { throw ReturnValidationException(u"Only approved purchase returns can be reversed"_qs); },
         u"Only approved purchase returns can be reversed"_qs, u"لا يمكن عكس إلا مرتجعات المشتريات المعتمدة"_qs},
        {"invoice returned in full",
         [] { throw InvoiceFullyReturnedException(u"This invoice has already been fully returned."_qs); },
         u"This invoice has already been fully returned."_qs, u"تم إرجاع هذه الفاتورة بالكامل من قبل."_qs},
        {"shelf short of a Latin name",
         [] { throw InsufficientStockException(u"Shampoo 50 ml"_qs, 2, 3.5); },
         u"Insufficient stock for Shampoo 50 ml (available: 2.0, requested: 3.5)"_qs,
         u"المخزون غير كافٍ من Shampoo 50 ml (المتوفر: 2.0، المطلوب: 3.5)"_qs,
         {u"Shampoo 50 ml"_qs}},
        {"the till's own check",
         [] { throw std::runtime_error("Exception: Green tea: product not found"); },
         u"Green tea: product not found"_qs,
         u"Green tea: المنتج غير موجود"_qs,
         {u"Green tea"_qs}},
        {"products not yet on the server",
         [] {
             // Both names are joined with a comma and a space in either language. Only Tea is
             // listed as data below, since the other name has no Latin letter for the check to
             // trip over.
             throw SyncRequiredException({u"Tea"_qs, u"قهوة"_qs});
         },
         u"Please sync data before placing orders. Unsynced: Tea, قهوة"_qs,
         u"يرجى مزامنة البيانات قبل إتمام الطلبات. غير المتزامن: Tea, قهوة"_qs,
         {u"Tea"_qs}},
        {"adjustment too large", [] { throw StockAdjustmentTooLargeException(u"p1"_qs, 5000, 10); },
         u"Adjustment of 5000.0 is unusually large: at most 1000 units, and at most 100 times the current stock, can "
         u"be "
         u"adjusted at once."_qs,
         u"تعديل 5000.0 كبير على غير العادة: يمكن تعديل 1000 وحدة على الأكثر، وما لا يزيد عن 100 ضعف المخزون الحالي، "
         u"في "
         u"المرة الواحدة."_qs},
        {"brand removed meanwhile",
         [] { throw RecordNotFound(u"Brand"_qs, u"1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed"_qs); },
         u"Brand not found: 1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed"_qs, u"العلامة التجارية غير موجودة"_qs},
        {"account on its way", [] { throw AccountBeingSentException(); },
         u"Account is being sent to the server; try again shortly"_qs,
         u"يجري إرسال الحساب إلى الخادم؛ حاول مرة أخرى بعد قليل"_qs},
        {"contact on its way", [] { throw ContactInFlightException(); },
         u"This contact is being sent to the server right now; try deleting it again in a moment."_qs,
         u"يجري إرسال جهة الاتصال هذه إلى الخادم الآن؛ حاول حذفها مرة أخرى بعد لحظات."_qs},
        {"conversion on its way", [] { throw UnitConversionInFlightException(); },
         u"This unit conversion is being sent to the server; try again in a moment."_qs,
         u"يجري إرسال تحويل الوحدة هذا إلى الخادم؛ حاول مرة أخرى بعد لحظات."_qs},
        {"no printer", [] { throw PrintFailure("Not connected to a printer"); }, u"Not connected to a printer"_qs,
         u"غير متصل بطابعة"_qs},
        {"nowhere to share", [] { throw NoShareHost(); }, u"No way to share files is available"_qs,
         u"لا تتوفر طريقة لمشاركة الملفات"_qs},
        {"a broken file", [] { throw CsvText::ReadError(u"Line 12: a quoted cell is never closed."_qs); },
         u"Line 12: a quoted cell is never closed."_qs, u"السطر 12: خلية بين علامتي اقتباس لم تُغلق."_qs},
        // The server's own words are data: shown as it wrote them, in both languages.
        {"the server's refusal",
         [] { throw VoucherValidationException(u"Closed"_qs); },
         u"Closed"_qs,
         u"Closed"_qs,
         {u"Closed"_qs}},
    };
    // Digits and punctuation do not match, so figures such as 2.0 may stay in an Arabic sentence
    // without being listed as data.
    static const QRegularExpression latin(u"[A-Za-z]"_qs);
    for (const DomainMessageCase &c : cases) {
        // Adds the row's name to failures inside this pass of the loop; without it they would all
        // point to the same few lines.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textOfRaised(c, false), c.english);
        const QString arabic = textOfRaised(c, true);
        EXPECT_EQ(arabic, c.arabic);
        // Works on a copy because remove changes the string in place. For the shampoo row, taking
        // out "Shampoo 50 ml" leaves only Arabic words, figures and punctuation.
        QString words = arabic;
        for (const QString &part : c.data)
            words.remove(part);
        // Not implied by the comparison above: if an expected Arabic text were itself left partly
        // in English, both sides would agree and only this check would notice.
        EXPECT_FALSE(words.contains(latin)) << words.toStdString();
    }
}

// A part of a message is data even where it looks like a form's placeholder.
TEST(DomainMessages, aNameThatReadsLikeAPlaceholderStaysAsItIs)
{
    // Chained QString::arg calls would put the name in first and then fill the %2 inside it with
    // the next value, giving "1001 cotton". The figures also stay as written here, 1 and not 1.0,
    // because the sentence is translated rather than built from numbers.
    EXPECT_EQ(DomainMessages::text(u"Insufficient stock for 100%2 cotton (available: 1, requested: 2)"_qs, true),
              u"المخزون غير كافٍ من 100%2 cotton (المتوفر: 1، المطلوب: 2)"_qs);
    // A sentence with no known translation comes back unchanged even when Arabic is asked for,
    // just as the server's "Closed" does in the table above.
    EXPECT_EQ(DomainMessages::text(u"Something no table holds"_qs, true), u"Something no table holds"_qs);
}
