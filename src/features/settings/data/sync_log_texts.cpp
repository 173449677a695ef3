/*
 * Turns the raw fields of the sync log into short Arabic or English texts, chosen by the arabic
 * flag. Status words and ages are worded here, while the names of entities and operations and the
 * messages for status codes come from SyncErrorClassifier. title() joins operationLabel() with the
 * entity's name.
 */
#include "features/settings/data/sync_log_texts.h"

#include "core/sync/debug/sync_log_entry.h"
#include "core/sync/sync_error_classifier.h"

#include <QDateTime>
#include <QRegularExpression>

QString SyncLogTexts::friendlyError(const QString &errorText, bool arabic)
{
    // ASCII digits only: a status code is never written in another script, and an Arabic-Indic
    // run in a message is not one.
    static const QRegularExpression status(QStringLiteral("([0-9]{3})"));
    // Only the first three digits in a row are looked at: "HTTP 503" gives 503, while a text with
    // 200 before 500 gives 200 and is shown as it stands.
    const QRegularExpressionMatch match = status.match(errorText);
    if (match.hasMatch()) {
        const int code = match.captured(1).toInt();
        if (code >= 400) {
            const SyncErrorInfo info = SyncErrorClassifier::classify(code, errorText);
            return arabic ? info.messageAr() : info.messageEn();
        }
    }
    // Counted in UTF-16 units, and without the three dots, which come on top of the limit.
    if (errorText.size() <= maxErrorLength)
        return errorText;
    qsizetype cut = maxErrorLength;
    // Never half a character: a pair of UTF-16 units stays whole or goes whole.
    if (errorText.at(cut - 1).isHighSurrogate())
        --cut;
    return errorText.left(cut) + u"..."_qs;
}

QString SyncLogTexts::timeAgo(const DateTime &timestamp, const DateTime &now, bool arabic)
{
    // Whole-number division drops the remainder at each step, so 59 minutes and 59 seconds read
    // "59m ago" and 90 minutes read "1h ago". A timestamp ahead of now gives a negative count and
    // reads "Just now".
    const qint64 seconds = (now.micros() - timestamp.micros()) / 1000000;
    if (seconds < 60)
        return arabic ? u"الآن"_qs : u"Just now"_qs;
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return arabic ? u"منذ %1 دقيقة"_qs.arg(minutes) : u"%1m ago"_qs.arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return arabic ? u"منذ %1 ساعة"_qs.arg(hours) : u"%1h ago"_qs.arg(hours);
    const qint64 days = hours / 24;
    if (days < 7)
        return arabic ? u"منذ %1 يوم"_qs.arg(days) : u"%1d ago"_qs.arg(days);
    // From seven days on the date is shown instead, in local time, day before month and without
    // leading zeros.
    const QDate day = QDateTime::fromMSecsSinceEpoch(timestamp.toMSecs()).date();
    return u"%1/%2/%3"_qs.arg(day.day()).arg(day.month()).arg(day.year());
}

QString SyncLogTexts::statusLabel(const QString &status, bool arabic)
{
    if (status == u"completed")
        return arabic ? u"تم"_qs : u"Synced"_qs;
    if (status == u"failed")
        return arabic ? u"فشل"_qs : u"Failed"_qs;
    if (status == u"in_progress")
        return arabic ? u"جاري"_qs : u"Syncing"_qs;
    if (status == u"pending")
        return arabic ? u"بانتظار"_qs : u"Pending"_qs;
    // A status not known here is shown unchanged, in either language.
    return status;
}

QString SyncLogTexts::operationLabel(const SyncLogEntry &entry, bool arabic)
{
    // Checked before the operation, so a pulled entry reads the same whatever its operation was.
    if (entry.direction == u"pull")
        return arabic ? u"تحميل"_qs : u"Sync"_qs;
    return arabic ? SyncErrorClassifier::operationNameAr(entry.operation)
                  : SyncErrorClassifier::operationNameEn(entry.operation);
}

QString SyncLogTexts::title(const SyncLogEntry &entry, bool arabic)
{
    const QString entity = arabic ? SyncErrorClassifier::entityNameAr(entry.entityType)
                                  : SyncErrorClassifier::entityNameEn(entry.entityType);
    return operationLabel(entry, arabic) + u' ' + entity;
}
