/*
 * Turns the values that describe a difference into words and colours, and a summary's counts into
 * a percentage with a colour of its own. It keeps no state: each label is picked by the
 * ReconcileWords passed in, from an English and an Arabic wording. The switches have no default
 * branch, so a compiler can warn when an enumerator is added without a case; the return after each
 * switch covers values outside the enumeration.
 */
#include "features/reconcile/ui/widgets/divergence_looks.h"

#include "core/theme/divergence_colors.h"
#include "features/reconcile/ui/widgets/reconcile_words.h"

// The labels are worded from the device's side, which is why `onlyServer` reads as missing
// locally.
QString DivergenceLooks::categoryLabel(DivergenceCategory category, const ReconcileWords &words)
{
    switch (category) {
    case DivergenceCategory::onlyLocal:
        return words.pick(u"Local only"_qs, u"محلي فقط"_qs);
    case DivergenceCategory::onlyServer:
        return words.pick(u"Missing locally"_qs, u"مفقود محلياً"_qs);
    case DivergenceCategory::modifiedDiffers:
        return words.pick(u"Different data"_qs, u"بيانات مختلفة"_qs);
    case DivergenceCategory::duplicateLocal:
        return words.pick(u"Duplicate"_qs, u"مكرّر"_qs);
    case DivergenceCategory::unsyncedLocal:
        return words.pick(u"Not uploaded"_qs, u"غير مُرفوع"_qs);
    }
    return {};
}

// The five categories have five different colours, and grey is kept for a value outside the
// enumeration. Red for duplicates is also the colour of manual severity, so colour alone does not
// tell the two apart.
QColor DivergenceLooks::categoryColor(DivergenceCategory category)
{
    switch (category) {
    case DivergenceCategory::onlyLocal:
        return DivergenceColors::orange;
    case DivergenceCategory::onlyServer:
        return DivergenceColors::blue;
    case DivergenceCategory::modifiedDiffers:
        return DivergenceColors::deepPurple;
    case DivergenceCategory::duplicateLocal:
        return DivergenceColors::red;
    case DivergenceCategory::unsyncedLocal:
        return DivergenceColors::teal;
    }
    return DivergenceColors::grey;
}

// These are whole phrases, longer than the category labels, and the detail sheet shows them in its
// cause row. A cause of `unknown` has wording of its own; an empty string comes back only for a
// value outside the enumeration.
QString DivergenceLooks::causeLabel(DivergenceCause cause, const ReconcileWords &words)
{
    switch (cause) {
    case DivergenceCause::pendingPush:
        return words.pick(u"Waiting to be uploaded to the server"_qs, u"قيد الرفع للسيرفر"_qs);
    case DivergenceCause::missingFromPull:
        return words.pick(u"The server has it; it never arrived here"_qs, u"السيرفر يحويه، لم يصل محلياً"_qs);
    case DivergenceCause::serverDeletedMissedLocally:
        return words.pick(u"Deleted on the server — the deletion never arrived"_qs,
                          u"حُذف من السيرفر — لم يصل حدث الحذف"_qs);
    case DivergenceCause::orphanClaimDuplicate:
        return words.pick(u"A duplicate left by an earlier sync"_qs, u"تكرار ناتج عن سينك سابق"_qs);
    case DivergenceCause::pushResponseMissingServerId:
        return words.pick(u"Uploaded, but the server's reply had no server_id"_qs,
                          u"الرفع تم لكن رد السيرفر بدون server_id"_qs);
    case DivergenceCause::concurrentEdit:
        return words.pick(u"Edited on both sides — the server is the reference"_qs,
                          u"تعديل متوازٍ — السيرفر هو المرجع"_qs);
    case DivergenceCause::fkNeverResolved:
        return words.pick(u"A reference (FK) never synced — archived"_qs, u"مرجع (FK) لم يُسنكَر — مؤرشف"_qs);
    case DivergenceCause::unknown:
        return words.pick(u"Cause not known"_qs, u"السبب غير محدد"_qs);
    }
    return {};
}

// The detail sheet uses this text twice, in the row of the proposed fix and on the button that
// accepts it, so a new wording has to read well in both places.
QString DivergenceLooks::fixLabel(DivergenceFixAction fix, const ReconcileWords &words)
{
    switch (fix) {
    case DivergenceFixAction::pullFromServer:
        return words.pick(u"Pull from the server"_qs, u"سحب من السيرفر"_qs);
    case DivergenceFixAction::pushToServer:
        return words.pick(u"Upload to the server again"_qs, u"إعادة الرفع للسيرفر"_qs);
    case DivergenceFixAction::mergeDuplicates:
        return words.pick(u"Merge the duplicates"_qs, u"دمج المكرّرات"_qs);
    case DivergenceFixAction::overwriteFromServer:
        return words.pick(u"Replace with the server's values"_qs, u"استبدال بقيم السيرفر"_qs);
    case DivergenceFixAction::deleteLocalOrphan:
        return words.pick(u"Delete the orphaned local record"_qs, u"حذف السجل المحلي اليتيم"_qs);
    case DivergenceFixAction::rollbackRejected:
        return words.pick(u"Undo locally (the server refused it)"_qs, u"إلغاء محلياً (السيرفر رفض الحفظ)"_qs);
    case DivergenceFixAction::manual:
        return words.pick(u"Needs a manual review"_qs, u"يحتاج مراجعة يدوية"_qs);
    }
    return {};
}

QString DivergenceLooks::severityLabel(DivergenceSeverity severity, const ReconcileWords &words)
{
    switch (severity) {
    case DivergenceSeverity::safe:
        return words.pick(u"Safe"_qs, u"آمن"_qs);
    case DivergenceSeverity::needsConfirm:
        return words.pick(u"Needs confirmation"_qs, u"يحتاج تأكيد"_qs);
    case DivergenceSeverity::manual:
        return words.pick(u"Manual only"_qs, u"يدوي فقط"_qs);
    }
    return {};
}

// The detail sheet passes this colour to its severity row. Grey there would mean a value that is
// none of the three.
QColor DivergenceLooks::severityColor(DivergenceSeverity severity)
{
    switch (severity) {
    case DivergenceSeverity::safe:
        return DivergenceColors::green;
    case DivergenceSeverity::needsConfirm:
        return DivergenceColors::amber;
    case DivergenceSeverity::manual:
        return DivergenceColors::red;
    }
    return DivergenceColors::grey;
}

double DivergenceLooks::matchPercentage(const DivergenceSummary &summary)
{
    // Each count becomes a double before the addition, so the sum cannot overflow an integer type
    // and the division keeps its fraction. With 190 in sync and 10 differing, 190 / 200 gives
    // 95.0.
    const double compared = double(summary.inSyncCount) + double(summary.divergenceCount);
    // Guards against 0 / 0, whose NaN would fail each comparison in `percentageColor` and come out
    // red for an empty comparison.
    if (compared <= 0)
        return 100.0;
    return double(summary.inSyncCount) / compared * 100.0;
}

QColor DivergenceLooks::percentageColor(double percentage)
{
    // The bounds are tested from the highest down, so the first that holds decides, and each
    // includes its own value: 95.0 is light green and 84.9 is red. The percentage is not rounded
    // first, so 99.49 is still light green.
    if (percentage >= 99.5)
        return DivergenceColors::green;
    if (percentage >= 95)
        return DivergenceColors::lightGreen;
    if (percentage >= 85)
        return DivergenceColors::amber;
    return DivergenceColors::red;
}
