/*
 * Checks the wording of the sync log: error texts, elapsed time, status labels and entry titles,
 * each in English and Arabic. The functions are called with plain values and a language flag, true
 * for Arabic, and the time to measure from is passed in, so nothing depends on the clock. Input
 * without a wording of its own is expected back unchanged.
 */
#include "features/settings/data/sync_log_texts.h"

#include "core/sync/debug/sync_log_entry.h"
#include "std_text.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

TEST(SyncLogTexts, aFailureIsToldInTheUsersWordsWhenItNamesAStatusAndCutWhenItIsLong)
{
    // One character over the limit of 150.
    const QString longText = QString(151, u'x');
    struct Case
    {
        // A 422 shows the message taken from its JSON body, while 503 and 401 have fixed
        // sentences. The 24 in "24h" is only two digits, so that text names no status and passes
        // through as it is.
        QString error;
        const char *english;
        const char *arabic;
    };
    const Case cases[] = {
        {u"HTTP 422: {\"message\":\"The name is taken\"}"_qs, "Validation error: The name is taken",
         "خطأ في التحقق: The name is taken"},
        {u"Server said 503"_qs, "Server temporarily unavailable", "السيرفر غير متاح مؤقتاً"},
        {u"401 Unauthenticated"_qs, "Session expired — please login again", "انتهت الجلسة — الرجاء تسجيل الدخول مجدداً"},
        // The first run of three digits counts, wherever it stands: 12345 reads as 123.
        {u"ref 12345 rejected"_qs, "ref 12345 rejected", "ref 12345 rejected"},
        {u"Connection refused"_qs, "Connection refused", "Connection refused"},
        {u"FK resolution timeout: dependency not synced within 24h"_qs,
         "FK resolution timeout: dependency not synced within 24h",
         "FK resolution timeout: dependency not synced within 24h"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(s(SyncLogTexts::friendlyError(c.error, false)), c.english) << s(c.error);
        EXPECT_EQ(s(SyncLogTexts::friendlyError(c.error, true)), c.arabic) << s(c.error);
    }
    // The dots come on top of the limit: 150 characters and three dots make 153.
    EXPECT_EQ(SyncLogTexts::friendlyError(longText, false), QString(150, u'x') + u"..."_qs);
    EXPECT_EQ(SyncLogTexts::friendlyError(QString(150, u'y'), true), QString(150, u'y')) << "150 is not cut";
}

TEST(SyncLogTexts, elapsedTimeReadsInWholeUnitsAndAWeekOrMoreAsTheDay)
{
    // Noon leaves room on both sides, so an hour's clock change between the two moments cannot
    // move the expected day.
    const DateTime now = DateTime::fromMSecs(QDateTime(QDate(2026, 3, 13), QTime(12, 0)).toMSecsSinceEpoch());
    struct Case
    {
        // Units are cut, not rounded: 90 s is 1 minute, 3 × 3600 + 1200 s is 3 hours, and one
        // second short of seven days is still 6 days. A negative value lies in the future and
        // reads as just now. Eight days before the 13th gives the 5th, written day first.
        qint64 secondsAgo;
        const char *english;
        const char *arabic;
    };
    const Case cases[] = {
        {0, "Just now", "الآن"},
        {59, "Just now", "الآن"},
        {-600, "Just now", "الآن"},
        {90, "1m ago", "منذ 1 دقيقة"},
        {59 * 60 + 59, "59m ago", "منذ 59 دقيقة"},
        {3 * 3600 + 1200, "3h ago", "منذ 3 ساعة"},
        {25 * 3600, "1d ago", "منذ 1 يوم"},
        {6 * 86400 + 86399, "6d ago", "منذ 6 يوم"},
        {8 * 86400, "5/3/2026", "5/3/2026"},
    };
    for (const Case &c : cases) {
        const DateTime then = now.addSecs(-c.secondsAgo);
        EXPECT_EQ(s(SyncLogTexts::timeAgo(then, now, false)), c.english) << c.secondsAgo;
        EXPECT_EQ(s(SyncLogTexts::timeAgo(then, now, true)), c.arabic) << c.secondsAgo;
    }
}

TEST(SyncLogTexts, statusesAndTitlesInBothLanguages)
{
    const struct
    {
        // "held" has no label of its own, so both languages show the raw status.
        const char *status, *english, *arabic;
    } statuses[] = {{"completed", "Synced", "تم"},
                    {"failed", "Failed", "فشل"},
                    {"in_progress", "Syncing", "جاري"},
                    {"pending", "Pending", "بانتظار"},
                    {"held", "held", "held"}};
    for (const auto &c : statuses) {
        EXPECT_EQ(s(SyncLogTexts::statusLabel(QString::fromLatin1(c.status), false)), c.english);
        EXPECT_EQ(s(SyncLogTexts::statusLabel(QString::fromLatin1(c.status), true)), c.arabic);
    }

    // For a push the title joins the operation and the entity type, each in the chosen language.
    SyncLogEntry push;
    push.entityType = u"order"_qs;
    push.operation = u"create"_qs;
    push.direction = u"push"_qs;
    EXPECT_EQ(s(SyncLogTexts::title(push, false)), "Create Order");
    EXPECT_EQ(s(SyncLogTexts::title(push, true)), "إنشاء طلب");
    // Copied from the push, then given its own entity, operation and direction.
    SyncLogEntry pull = push;
    pull.entityType = u"product"_qs;
    pull.operation = u"pull"_qs;
    pull.direction = u"pull"_qs;
    EXPECT_EQ(s(SyncLogTexts::title(pull, false)), "Sync Product");
    EXPECT_EQ(s(SyncLogTexts::title(pull, true)), "تحميل منتج") << "a pull is a download, not the operation's name";
}

} // namespace
