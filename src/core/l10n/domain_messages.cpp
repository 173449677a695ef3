/*
 * Turns failure messages raised in English into text a screen can show, in English or Arabic. A
 * message first loses its exception class prefix; for Arabic it is then matched against a table of
 * known English forms, and the variable parts are carried into the Arabic form. A message that
 * fits no form is shown in English, so nothing is lost. The table is compiled into regular
 * expressions once, on the first Arabic request, and is read-only afterwards. An exception object,
 * or the exception being handled, goes through the same path.
 */
#include "core/l10n/domain_messages.h"

#include <QList>
#include <QRegularExpression>

namespace {

// A form matches on its exact wording, including case and any final full stop, so a message
// reworded where it is raised falls back to English until its form is changed too. The Arabic may
// use the parts in another order or leave them out: "product not found: 42" becomes a sentence
// without the 42.
struct DomainMessageForm
{
    // The English message; %1, %2... stand for the parts that are data.
    const char16_t *english;
    // Its Arabic, with the same parts.
    const char16_t *arabic;
};

// Every refusal a screen can show. Keep a message here in the words its repository raises it in.
constexpr DomainMessageForm domainMessageForms[] = {
    // Stock takes.
    {u"Stock take not found", u"الجرد غير موجود"},
    {u"Only in-progress stock takes can be completed", u"لا يمكن إكمال إلا الجرد قيد التنفيذ"},
    {u"Cannot complete: stock take has no items.", u"لا يمكن الإكمال: لا يحتوي الجرد على أي صنف."},
    {u"Cannot complete: %1 item(s) have no physical count recorded. Enter a count for every item, or cancel the "
     u"stock take if you do not intend to adjust inventory.",
     u"لا يمكن الإكمال: %1 صنف بلا عدّ فعلي مسجّل. أدخل العدّ لكل صنف، أو ألغِ الجرد إن لم تكن تنوي تعديل "
     u"المخزون."},
    {u"Completed stock takes cannot be cancelled", u"لا يمكن إلغاء جرد مكتمل"},
    {u"Stock take is already cancelled", u"الجرد ملغى من قبل"},
    {u"Completed stock takes cannot be deleted", u"لا يمكن حذف جرد مكتمل"},
    {u"This stock take is being sent to the server; try again in a moment.",
     u"يجري إرسال هذا الجرد إلى الخادم؛ حاول مرة أخرى بعد لحظات."},
    {u"This stock take is no longer in progress; its counts cannot change.",
     u"لم يعد هذا الجرد قيد التنفيذ؛ لا يمكن تغيير عدّه."},
    // Stock adjustments.
    {u"Product not found", u"المنتج غير موجود"},
    {u"Cannot decrease stock below 0", u"لا يمكن تقليل المخزون إلى أقل من صفر"},
    {u"Adjustment of %1 is unusually large: at most 1000 units, and at most 100 times the current stock, can be "
     u"adjusted at once.",
     u"تعديل %1 كبير على غير العادة: يمكن تعديل 1000 وحدة على الأكثر، وما لا يزيد عن 100 ضعف المخزون الحالي، في "
     u"المرة الواحدة."},
    // Vouchers.
    {u"Voucher must have at least one item", u"يجب أن يحتوي القيد على بند واحد على الأقل"},
    {u"Voucher must have at least 2 valid line items", u"يجب أن يحتوي القيد على سطرين صالحين على الأقل"},
    {u"Voucher amounts must be finite numbers", u"يجب أن تكون مبالغ القيد أرقاماً صالحة"},
    {u"Voucher total amount must be > 0", u"يجب أن يكون إجمالي القيد أكبر من صفر"},
    {u"Only journal vouchers can have more than one debit or credit line",
     u"قيود اليومية وحدها يمكن أن تحمل أكثر من سطر مدين أو دائن"},
    {u"Amount must be greater than 0", u"المبلغ يجب أن يكون أكبر من صفر"},
    {u"Voucher not found", u"القيد غير موجود"},
    {u"Voucher has no items", u"لا يحتوي القيد على بنود"},
    {u"Only draft vouchers can be approved", u"لا يمكن اعتماد إلا القيود المسودة"},
    {u"Only approved vouchers can be reversed", u"لا يمكن عكس إلا القيود المعتمدة"},
    {u"Cannot reverse a reversal voucher", u"لا يمكن عكس قيد عكسي"},
    {u"Voucher already reversed", u"تم عكس القيد من قبل"},
    {u"Only draft vouchers can be deleted", u"لا يمكن حذف إلا القيود المسودة"},
    {u"Voucher is being sent to the server; try again shortly", u"يجري إرسال القيد إلى الخادم؛ حاول مرة أخرى بعد قليل"},
    {u"Server rejected voucher", u"رفض الخادم القيد"},
    // Sales and purchase returns.
    {u"Sales return must have at least one item", u"يجب أن يحتوي مرتجع المبيعات على صنف واحد على الأقل"},
    {u"Purchase return must have at least one item", u"يجب أن يحتوي مرتجع المشتريات على صنف واحد على الأقل"},
    {u"Sales return not found", u"مرتجع المبيعات غير موجود"},
    {u"Purchase return not found", u"مرتجع المشتريات غير موجود"},
    {u"Only draft sales returns can be approved", u"لا يمكن اعتماد إلا مرتجعات المبيعات المسودة"},
    {u"Only draft purchase returns can be approved", u"لا يمكن اعتماد إلا مرتجعات المشتريات المسودة"},
    {u"Only approved sales returns can be reversed", u"لا يمكن عكس إلا مرتجعات المبيعات المعتمدة"},
    {u"Only approved purchase returns can be reversed", u"لا يمكن عكس إلا مرتجعات المشتريات المعتمدة"},
    {u"Server rejected sales return", u"رفض الخادم مرتجع المبيعات"},
    {u"Server rejected purchase return", u"رفض الخادم مرتجع المشتريات"},
    {u"This invoice has already been fully returned.", u"تم إرجاع هذه الفاتورة بالكامل من قبل."},
    {u"This purchase invoice has already been fully returned.", u"تم إرجاع فاتورة المشتريات هذه بالكامل من قبل."},
    // Sales at the till.
    {u"Please sync data before placing orders. Unsynced: %1",
     u"يرجى مزامنة البيانات قبل إتمام الطلبات. غير المتزامن: %1"},
    {u"Insufficient stock for %1 (available: %2, requested: %3)", u"المخزون غير كافٍ من %1 (المتوفر: %2، المطلوب: %3)"},
    {u"Insufficient stock for %1 (available: %2, in cart: %3)", u"المخزون غير كافٍ من %1 (المتوفر: %2، في السلة: %3)"},
    {u"%1: product not found", u"%1: المنتج غير موجود"},
    {u"Server rejected order (%1): %2", u"رفض الخادم الطلب (%1): %2"},
    // Records another write removed, or that are on their way to the server.
    {u"product not found: %1", u"المنتج غير موجود"},
    {u"product variant not found: %1", u"متغير المنتج غير موجود"},
    {u"unit not found: %1", u"الوحدة غير موجودة"},
    {u"Category not found: %1", u"التصنيف غير موجود"},
    {u"Brand not found: %1", u"العلامة التجارية غير موجودة"},
    {u"Service item not found: %1", u"الخدمة غير موجودة"},
    {u"Account is being sent to the server; try again shortly",
     u"يجري إرسال الحساب إلى الخادم؛ حاول مرة أخرى بعد قليل"},
    {u"This contact is being sent to the server right now; try deleting it again in a moment.",
     u"يجري إرسال جهة الاتصال هذه إلى الخادم الآن؛ حاول حذفها مرة أخرى بعد لحظات."},
    {u"This unit conversion is being sent to the server; try again in a moment.",
     u"يجري إرسال تحويل الوحدة هذا إلى الخادم؛ حاول مرة أخرى بعد لحظات."},
    // Figures a form lets through that the rules do not take.
    {u"At least one item is required for a refund", u"يلزم صنف واحد على الأقل للاسترداد"},
    {u"The opening balance must be a number", u"يجب أن يكون الرصيد الافتتاحي رقماً"},
    {u"The adjustment quantity must be a positive number", u"يجب أن تكون كمية التعديل رقماً موجباً"},
    {u"An opening quantity must be a number of 0 or more", u"يجب أن تكون الكمية الافتتاحية رقماً يساوي 0 أو أكثر"},
    // Printing, files and sharing.
    {u"No print dialog is available", u"لا تتوفر نافذة طباعة"},
    {u"Not connected to a printer", u"غير متصل بطابعة"},
    {u"The page is too small for the receipt", u"الصفحة أصغر من أن تتسع للإيصال"},
    {u"The printer could not start the page", u"تعذّر على الطابعة بدء الصفحة"},
    {u"The printer could not start another page", u"تعذّر على الطابعة بدء صفحة أخرى"},
    {u"The logo in the print settings is not an image; choose another one there",
     u"الشعار في إعدادات الطباعة ليس صورة؛ اختر شعاراً آخر هناك"},
    {u"The font %1 could not be read (%2)", u"تعذّرت قراءة الخط %1 (%2)"},
    {u"The font %1 is not a font file", u"الملف %1 ليس ملف خط"},
    {u"The statement was not laid out", u"تعذّر تنسيق كشف الحساب"},
    {u"The page is too small for the statement", u"الصفحة أصغر من أن تتسع لكشف الحساب"},
    {u"The page could not be painted", u"تعذّر رسم الصفحة"},
    {u"A new page could not be started", u"تعذّر بدء صفحة جديدة"},
    {u"No way to share files is available", u"لا تتوفر طريقة لمشاركة الملفات"},
    {u"No window is open to offer the file in", u"لا توجد نافذة مفتوحة لعرض الملف فيها"},
    {u"The file could not be saved to %1: %2", u"تعذّر حفظ الملف في %1: %2"},
    {u"The file %1 could not be written: %2", u"تعذّرت كتابة الملف %1: %2"},
    {u"The folder %1 could not be made.", u"تعذّر إنشاء المجلد %1."},
    {u"The file is not UTF-8 text.", u"الملف ليس نصاً بترميز UTF-8."},
    {u"Line %1: a quoted cell is never closed.", u"السطر %1: خلية بين علامتي اقتباس لم تُغلق."},
    // Salaries and payroll.
    {u"Salary configuration already exists for this employee", u"يوجد إعداد راتب مسبق لهذا الموظف"},
    {u"This salary configuration is being sent to the server right now; try deleting it again in a moment.",
     u"يجري إرسال إعداد الراتب هذا إلى الخادم الآن؛ حاول حذفه مرة أخرى بعد لحظات."},
    {u"Payroll already exists for this period", u"يوجد كشف رواتب مسبق لهذه الفترة"},
    {u"No active salary configurations found", u"لا توجد إعدادات رواتب نشطة"},
    {u"Payroll not found", u"كشف الرواتب غير موجود"},
    {u"Only draft payrolls can be approved", u"يمكن اعتماد كشوف الرواتب المسودة فقط"},
    // Reports.
    {u"The report could not be computed from the records on this device. Retry; if it fails again, sync the "
     u"device and contact support.",
     u"تعذّر حساب التقرير من سجلات هذا الجهاز. أعد المحاولة؛ وإن تكرر الخطأ فزامن الجهاز وتواصل مع الدعم."},
};

// A table row made ready for matching. The Arabic stays a template with its %N marks, which are
// filled in for each message.
struct CompiledForm
{
    QRegularExpression pattern;
    QString arabic;
};

// A form as a whole-text pattern: its own words literally, each %N a part of any length.
QRegularExpression patternOf(const QString &english)
{
    // One digit is read after the percent sign, so %12 would mean part 1 followed by a literal 2.
    // Part numbers therefore have to stay in a single digit.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d)"));
    QString pattern = QStringLiteral("^");
    // The position just after the last placeholder handled; the words between it and the next one
    // are still to be copied.
    qsizetype at = 0;
    for (auto it = placeholder.globalMatch(english); it.hasNext();) {
        const QRegularExpressionMatch part = it.next();
        // Escaping makes brackets and full stops stand for themselves. Without it, "item(s)" would
        // be read as a group and would match "items" instead.
        pattern += QRegularExpression::escape(english.mid(at, part.capturedStart() - at));
        // The group is named after its number, p1 for %1, so the Arabic can ask for it in any
        // order. A number may appear once per English form, since a repeated group name makes the
        // pattern invalid. The part needs at least one character, and the lazy match stops at the
        // first place where the rest of the form fits: "Insufficient stock for Tea (available: 2,
        // requested: 5)" gives p1 = Tea, p2 = 2 and p3 = 5.
        pattern += QStringLiteral("(?<p%1>.+?)").arg(part.captured(1));
        at = part.capturedEnd();
    }
    // Adds the words after the last placeholder, or the whole text of a form that has none. The
    // closing anchor keeps a form from matching just the start of a longer message.
    pattern += QRegularExpression::escape(english.mid(at)) + QStringLiteral("$");
    // Lets a part span line breaks, which a dot does not match by default, so a multi-line error
    // detail is still captured.
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

const QList<CompiledForm> &compiledForms()
{
    // Filled once by the lambda, even if several threads ask first at the same time. The rows keep
    // the order of the table, which arabic() relies on.
    static const QList<CompiledForm> forms = [] {
        QList<CompiledForm> compiled;
        for (const DomainMessageForm &form : domainMessageForms)
            compiled.append({patternOf(QString::fromUtf16(form.english)), QString::fromUtf16(form.arabic)});
        return compiled;
    }();
    return forms;
}

} // namespace

// Removes one prefix at the start: "VoucherValidationException: Voucher not found" becomes
// "Voucher not found". The name may hold letters only, so a prefix containing a digit or an
// underscore stays, and so does the word Exception later in the text.
QString DomainMessages::withoutClassName(const QString &message)
{
    // "StockTakeValidationException: ", "VoucherValidationException: ", or a bare "Exception: ".
    static const QRegularExpression className(QStringLiteral("^(?:[A-Z][A-Za-z]*)?Exception: "));
    // remove() changes the string in place, so it works on a copy of the caller's message.
    QString text = message;
    return text.remove(className);
}

// Returns the Arabic for a message that fits a form, or a null string when none does. It expects
// the class name to be gone already, because the patterns are anchored at the start.
QString DomainMessages::arabic(const QString &english)
{
    // The first form that fits wins, so a broad form placed before a narrower one would hide it.
    for (const CompiledForm &form : compiledForms()) {
        const QRegularExpressionMatch match = form.pattern.match(english);
        if (!match.hasMatch())
            continue;
        // One pass, so a part that itself reads "%2" stays as it is.
        QString text;
        for (qsizetype i = 0; i < form.arabic.size(); ++i) {
            const QChar c = form.arabic[i];
            // A percent sign with no digit after it, or at the very end, is copied as ordinary
            // text; the size test keeps the look-ahead inside the string.
            if (c == u'%' && i + 1 < form.arabic.size() && form.arabic[i + 1].isDigit()) {
                // The increment steps onto the digit, and the loop's own increment then passes it.
                // The digit becomes part of the group name, so it must be the same ASCII digit as
                // in the English form; a number with no matching group yields empty text.
                text += match.captured(QStringLiteral("p") + form.arabic[++i]);
                continue;
            }
            text += c;
        }
        return text;
    }
    return {};
}

QString DomainMessages::text(const QString &message, bool arabic)
{
    const QString plain = withoutClassName(message);
    // English needs no lookup, so this path leaves the table uncompiled.
    if (!arabic)
        return plain;
    // The qualified name is needed because the bool parameter arabic hides the function of the
    // same name.
    const QString translated = DomainMessages::arabic(plain);
    return translated.isEmpty() ? plain : translated;
}

// Reads what() as UTF-8, so names in any script that were put into the message survive.
QString DomainMessages::text(const std::exception &failure, bool arabic)
{
    return text(QString::fromUtf8(failure.what()), arabic);
}

// Must be called while an exception is being handled, for example inside a catch (...) block; with
// none active, the bare throw ends the program through std::terminate. It rethrows the active
// exception to learn its type and catches it again here, so one call serves handlers that do not
// know what they caught.
QString DomainMessages::current(bool arabic)
{
    try {
        throw;
    } catch (const std::exception &e) {
        return text(e, arabic);
    } catch (...) {
        // Something not derived from std::exception carries no what() to read, so a fixed phrase
        // stands in, chosen here without the table.
        return arabic ? QStringLiteral("خطأ غير معروف") : QStringLiteral("unknown error");
    }
}
