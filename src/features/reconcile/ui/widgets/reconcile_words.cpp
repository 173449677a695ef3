/*
 * Holds the reconciliation texts as pairs of English and Arabic, of which pick() returns one by a
 * flag set when the object is built. Sentences with a count or a name are joined from pieces
 * chosen by that same flag, so the two languages do not mix, except through what the caller passes
 * in. The flag is the object's whole state, which makes it cheap to build on the spot, as
 * SummaryHeader does. A change of wording has to be made in both halves of a pair, with the spaces
 * and brackets at the joins kept.
 */
#include "features/reconcile/ui/widgets/reconcile_words.h"

#include "shared/extensions/context_helpers.h"

namespace {

// Gives plain digits without group separators, whatever the locale: 12345 stays "12345" in both
// languages.
QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

// The direction is read once, here, and the widget is not kept. After a change of layout direction
// a new object is needed, and texts already handed out stay as they were.
ReconcileWords::ReconcileWords(const QWidget *widget) : m_english(!ResponsiveContext::isRtl(widget)) {}

QString ReconcileWords::screenTitle() const
{
    return pick(u"Reconciliation"_qs, u"سجل التطابق"_qs);
}
QString ReconcileWords::exportTooltip() const
{
    return pick(u"Export the report"_qs, u"تصدير التقرير"_qs);
}
QString ReconcileWords::rescanTooltip() const
{
    return pick(u"New scan"_qs, u"مسح جديد"_qs);
}
QString ReconcileWords::emptyHint() const
{
    return pick(u"Press \"Scan\" to compare the device with the server"_qs,
                u"اضغط \"مسح\" لبدء مقارنة الجهاز مع السيرفر"_qs);
}
QString ReconcileWords::startScan() const
{
    return pick(u"Start the scan"_qs, u"بدء المسح"_qs);
}
QString ReconcileWords::scanning() const
{
    return pick(u"Comparing the data with the server..."_qs, u"يتم الآن مقارنة البيانات مع السيرفر..."_qs);
}
QString ReconcileWords::scanFailed() const
{
    return pick(u"The scan could not be completed"_qs, u"تعذّر إكمال المسح"_qs);
}
QString ReconcileWords::retry() const
{
    return pick(u"Try again"_qs, u"إعادة المحاولة"_qs);
}
// The opening bracket belongs to each language's piece and the closing one is shared, so 3 gives
// "Fix the safe ones (3)". Dropping the bracket from one piece would unbalance that language
// alone.
QString ReconcileWords::fixSafe(qint64 count) const
{
    return pick(u"Fix the safe ones ("_qs, u"إصلاح الآمن ("_qs) + number(count) + u")"_qs;
}
QString ReconcileWords::fixAll(qint64 count) const
{
    return pick(u"Fix all problems ("_qs, u"إصلاح كل المشاكل ("_qs) + number(count) + u")"_qs;
}
// The sign and the count come first in both languages, so just the tail is picked: 4 gives the
// sign, then "4 items need a manual review".
QString ReconcileWords::manualLeft(qint64 count) const
{
    return u"⚠️ "_qs + number(count) + pick(u" items need a manual review"_qs, u" عنصر يحتاج مراجعة يدوية"_qs);
}
QString ReconcileWords::preparing() const
{
    return pick(u"Preparing..."_qs, u"جارٍ التحضير..."_qs);
}

QString ReconcileWords::fixed() const
{
    return pick(u"Fixed"_qs, u"تم الإصلاح بنجاح"_qs);
}
QString ReconcileWords::engineBusy() const
{
    return pick(u"A sync is running — try again in a few seconds"_qs,
                u"المزامنة قيد التنفيذ — أعد المحاولة خلال ثواني"_qs);
}
// Not the same outcome as manualOnly(): by the wording of allTreatment(), differences that need a
// confirmation are counted as confirmed in the full batch, while manual ones are left unchanged.
QString ReconcileWords::needsConfirm() const
{
    return pick(u"Needs a manual confirmation"_qs, u"يحتاج تأكيداً يدوياً"_qs);
}
QString ReconcileWords::manualOnly() const
{
    return pick(u"Needs a manual review"_qs, u"يحتاج مراجعة يدوية"_qs);
}
QString ReconcileWords::unknownEntity() const
{
    return pick(u"This kind of record cannot be fixed automatically"_qs, u"كيان غير مدعوم للإصلاح التلقائي"_qs);
}
// An empty error is replaced by "unknown" in the chosen language, so the text does not end at the
// colon. Any other error is appended untranslated, in whatever language it came.
QString ReconcileWords::failed(const QString &error) const
{
    return pick(u"Failed: "_qs, u"فشل: "_qs) + (error.isEmpty() ? pick(u"unknown"_qs, u"غير معروف"_qs) : error);
}

QString ReconcileWords::safeTitle() const
{
    return pick(u"Automatic fix"_qs, u"إصلاح تلقائي"_qs);
}
// The count falls inside the sentence, so each language is split in two around it. The tail starts
// with a space and closes the bracket the head opened: 5 gives "... will be applied (5 items).
// They do not ...".
QString ReconcileWords::safeMessage(qint64 count) const
{
    return pick(u"Only the safe fixes will be applied ("_qs, u"سيتم تطبيق الإصلاحات الآمنة فقط ("_qs) + number(count) +
           pick(
               u" items). They do not touch the data you have — they only pull what is missing and merge duplicates."_qs,
               u" عنصر). هذه العمليات لا تمس البيانات الحالية — تسحب المفقود وتدمج المكرر فقط."_qs);
}
QString ReconcileWords::proceed() const
{
    return pick(u"Continue"_qs, u"متابعة"_qs);
}
QString ReconcileWords::cancel() const
{
    return pick(u"Cancel"_qs, u"إلغاء"_qs);
}
QString ReconcileWords::allTitle() const
{
    return pick(u"Fix all problems"_qs, u"إصلاح كل المشاكل"_qs);
}
QString ReconcileWords::allMessage(qint64 count) const
{
    // The neighbouring literals of a piece are joined by the compiler before the suffix applies,
    // so the space at the end of "duplicates and " is what separates the two words at the join.
    return pick(u"Fully fixing "_qs, u"سيتم إصلاح "_qs) + number(count) +
           pick(
               u" differences — including writing the server's values over the local ones, merging duplicates and "
               u"deleting orphaned local records."_qs,
               u" فرق بالكامل — بما يشمل كتابة قيم السيرفر فوق المحلي، دمج المكرّرات، وحذف السجلات المحلية اليتيمة."_qs);
}
QString ReconcileWords::allManualNote(qint64 count) const
{
    return u"⚠️ "_qs + number(count) +
           pick(u" items need a manual review and will not be touched."_qs, u" عنصر يحتاج مراجعة يدوية ولن يُلمس."_qs);
}
// The heading and its three points are one string with the line breaks and bullets inside it, so
// the label that shows it has to keep line breaks.
QString ReconcileWords::allTreatment() const
{
    return pick(
        u"Treatment:\n • safe — applied directly\n • needs confirmation — counted as confirmed now and "
        u"applied\n • manual — left unchanged"_qs,
        u"المعاملة:\n • آمنة — تُطبَّق مباشرة\n • تحتاج تأكيد — تُعتبر مؤكَّدة الآن وتُطبَّق\n • يدوية — تبقى بلا تغيير"_qs);
}
QString ReconcileWords::allConfirm() const
{
    return pick(u"Yes, fix everything"_qs, u"نعم، إصلاح الكل"_qs);
}

QString ReconcileWords::nothingFixed() const
{
    return pick(u"Nothing was fixed"_qs, u"لم يُصلَح شيء"_qs);
}
QString ReconcileWords::claimWithoutResult() const
{
    return pick(u"Fixes claimed without result"_qs, u"إدعاء إصلاح بدون نتيجة"_qs);
}
QString ReconcileWords::fullyInSync() const
{
    return pick(u"Repair complete — 100% in sync"_qs, u"اكتمل الإصلاح — التطابق 100%"_qs);
}
QString ReconcileWords::fixedCount(qint64 count) const
{
    return pick(u"Fixed "_qs, u"أُصلحت "_qs) + number(count);
}
// Before, after and change are shown even at zero, while the claimed, failed and deferred counts
// appear when they are above zero. For 12, 4, 8, 0, 1 and 3 the English line is "Before: 12 •
// After: 4 • Change: -8 • Failed: 1 • Deferred: 3".
QString ReconcileWords::detailLine(qint64 before, qint64 after, qint64 fixedCount, qint64 claimed, qint64 failedCount,
                                   qint64 leftOver) const
{
    // In a right-to-left line each count stays one left-to-right run, its minus sign with it;
    // unisolated, the counts and signs of neighbouring items trade places.
    const auto count = [this](QString digits) {
        // U+2066 opens a left-to-right isolate and U+2069 closes it. The two have to stay paired,
        // or the isolation would run on into the text that follows. The English line already runs
        // left to right and gets the bare digits.
        return m_english ? digits : QChar(0x2066) + digits + QChar(0x2069);
    };
    // The minus is joined to the digits before count() wraps them, so both sit in one isolate. The
    // change is the fixedCount argument and is not worked out from before and after; it is
    // expected as a positive number, since the sign is added here.
    QString line = pick(u"Before: "_qs, u"قبل: "_qs) + count(number(before)) + pick(u" • After: "_qs, u" • بعد: "_qs) +
                   count(number(after)) + pick(u" • Change: "_qs, u" • فرق: "_qs) + count(u"-"_qs + number(fixedCount));
    if (claimed > 0)
        line += pick(u" • ⚠ Claimed: "_qs, u" • ⚠ إدعاء: "_qs) + count(number(claimed));
    if (failedCount > 0)
        line += pick(u" • Failed: "_qs, u" • فشل: "_qs) + count(number(failedCount));
    if (leftOver > 0)
        line += pick(u" • Deferred: "_qs, u" • مُؤجَّل: "_qs) + count(number(leftOver));
    return line;
}

QString ReconcileWords::reportSaved(const QString &fileName) const
{
    return pick(u"Report saved: "_qs, u"تم حفظ التقرير: "_qs) + fileName;
}
// The error is appended as it is. Unlike failed(), there is no replacement for an empty one, so
// the caller should pass a text.
QString ReconcileWords::exportFailed(const QString &error) const
{
    return pick(u"Export failed: "_qs, u"فشل التصدير: "_qs) + error;
}

QString ReconcileWords::matchRate() const
{
    return pick(u"Match rate"_qs, u"نسبة التطابق"_qs);
}
// The slash parts two separate counts and is not a share of a total: 120 in sync and 5 differing
// read "120 matching / 5 differing", out of 125 together.
QString ReconcileWords::matchCounts(qint64 inSync, qint64 differing) const
{
    return number(inSync) + pick(u" matching / "_qs, u" متطابق / "_qs) + number(differing) +
           pick(u" differing"_qs, u" مختلف"_qs);
}
QString ReconcileWords::protectTitle() const
{
    return pick(u"Protecting your data"_qs, u"حماية بياناتك"_qs);
}
QString ReconcileWords::protectText() const
{
    return pick(u"Local records are never deleted automatically. A row marked \"Local only\" may still exist on the "
                u"server — check it on the admin panel before deleting it by hand."_qs,
                u"الحذف التلقائي للسجلات المحلية مُعطَّل دائماً. أي صف مكتوب عليه \"محلي فقط\" قد يكون موجوداً على "
                u"السيرفر — راجعه على لوحة الأدمن قبل الحذف اليدوي."_qs);
}
// The reason is set inside brackets in the sentence, so an empty one is replaced by a phrase to
// avoid an empty pair. SummaryHeader relies on this when the summary carries no reason and passes
// an empty string.
QString ReconcileWords::partialNote(const QString &reason) const
{
    const QString shown = reason.isEmpty() ? pick(u"no details available"_qs, u"تفاصيل غير متاحة"_qs) : reason;
    return pick(u"The server's data was fetched only in part ("_qs, u"البيانات من السيرفر جُلبت جزئياً ("_qs) + shown +
           pick(u"). Scan again once the network is steady."_qs, u"). أعد المسح بعد استقرار الشبكة."_qs);
}
QString ReconcileWords::localRows() const
{
    return pick(u"Local"_qs, u"محلي"_qs);
}
QString ReconcileWords::serverRows() const
{
    return pick(u"Server"_qs, u"سيرفر"_qs);
}
QString ReconcileWords::safeToFix() const
{
    return pick(u"Safe to fix"_qs, u"آمن للإصلاح"_qs);
}
QString ReconcileWords::allChip() const
{
    return pick(u"All"_qs, u"الكل"_qs);
}
QString ReconcileWords::allEntities() const
{
    return pick(u"All records"_qs, u"كل الكيانات"_qs);
}

QString ReconcileWords::quickFix() const
{
    return pick(u"Fix"_qs, u"إصلاح"_qs);
}
QString ReconcileWords::causeRow() const
{
    return pick(u"Cause"_qs, u"السبب"_qs);
}
QString ReconcileWords::fixRow() const
{
    return pick(u"Proposed fix"_qs, u"الفعل المقترح"_qs);
}
QString ReconcileWords::severityRow() const
{
    return pick(u"Risk"_qs, u"الخطورة"_qs);
}
QString ReconcileWords::idRow() const
{
    return pick(u"Id"_qs, u"المعرّف"_qs);
}
QString ReconcileWords::fieldDiffs() const
{
    return pick(u"Field differences"_qs, u"الفروقات التفصيلية"_qs);
}
QString ReconcileWords::localTag() const
{
    return pick(u"Local"_qs, u"محلي"_qs);
}
// The English equals that of serverRows(), but the Arabic here carries the definite article, so
// the two are not interchangeable.
QString ReconcileWords::serverTag() const
{
    return pick(u"Server"_qs, u"السيرفر"_qs);
}
QString ReconcileWords::emptyValue() const
{
    return pick(u"(empty)"_qs, u"(فارغ)"_qs);
}
QString ReconcileWords::manualNote() const
{
    return pick(u"This kind of difference needs a manual review by a developer or a restore from a backup."_qs,
                u"هذا النوع من الفروقات يحتاج مراجعة يدوية من مطوّر أو استعادة من نسخة احتياطية."_qs);
}
QString ReconcileWords::close() const
{
    return pick(u"Close"_qs, u"إغلاق"_qs);
}
QString ReconcileWords::inSyncTitle() const
{
    return pick(u"Everything matches!"_qs, u"كل شيء متطابق!"_qs);
}
QString ReconcileWords::inSyncText() const
{
    return pick(u"There are no differences between your device and the server."_qs,
                u"لا توجد فروقات بين جهازك والسيرفر."_qs);
}
