/*
 * Feeds status codes and stored error texts to SyncErrorClassifier and compares the type, the
 * English and Arabic messages and the code that come back, then does the same for the labels of
 * entity types and operations. Apart from the short last test, the tests are tables run by a loop,
 * with SCOPED_TRACE naming the row that fails. The first table varies the status; the second holds
 * it at 400 and varies the text, to pin down how the server's explanation is found.
 */
#include "core/sync/sync_error_classifier.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The Arabic texts, long dashes and icons take several bytes per character in UTF-8, so the byte
// strings of the tables need this decoding before they can equal a QString.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// A text of exactly `length` characters that holds no "message" key, like the start of an HTML
// error page.
QString filler(qsizetype length)
{
    // The opening is 24 characters long, so filler(99) adds 75 dots to it.
    QString text = QStringLiteral("<html><body>Bad Request ");
    while (text.size() < length)
        text += u'.';
    // Shortens the opening itself when fewer than 24 characters are asked for; otherwise the loop
    // has already hit the length exactly.
    return text.left(length);
}

struct ClassifyCase
{
    const char *what;
    int status;
    QString errorText;
    SyncErrorType type;
    const char *en;
    const char *ar;
    // Plain ASCII, so it is read as Latin-1, unlike the two messages.
    const char *code;
};

} // namespace

// Fixable and permanent do not follow the 4xx/5xx split: 408, 409 and 429 are fixable, while 401,
// 403 and 404 are permanent. A status without a rule, such as 418 or even 302, is permanent and
// has its number put into the message.
TEST(SyncErrorClassifier, classifiesEachStatusWithItsBilingualMessage)
{
    using enum SyncErrorType;
    // The JSON stands behind a prefix, so the text as a whole is not a JSON document and the
    // message has to be picked out of its middle.
    const QString laravel422 = QStringLiteral(
        R"(HTTP 422 (permanent): {"message":"The name field is required.","errors":{"name":["The name field is required."]}})");
    // Neighbouring rows mark borders. 0 and -1 mean no reply, but -2 is an unknown error. The word
    // deadlock changes the result under 500 and not under 507. The 150-character fillers are too
    // long to be quoted, so 422 and 400 fall back on their own generic hints, while the 8
    // characters of "HTTP 400" are quoted whole.
    const ClassifyCase cases[] = {
        {"no reply", 0, QString(), fixable, "No internet connection", "لا يوجد اتصال بالإنترنت", "network_error"},
        {"no reply (-1)", -1, QStringLiteral("Connection refused"), fixable, "No internet connection",
         "لا يوجد اتصال بالإنترنت", "network_error"},
        {"request time-out", 408, QStringLiteral("HTTP 408"), fixable, "Request timed out — will retry",
         "انتهت مهلة الطلب — ستتم المحاولة مجدداً", "timeout"},
        {"gateway time-out", 504, QString(), fixable, "Request timed out — will retry",
         "انتهت مهلة الطلب — ستتم المحاولة مجدداً", "timeout"},
        {"rate limited", 429, QStringLiteral(R"({"message":"Too Many Attempts."})"), fixable,
         "Too many requests — will slow down", "طلبات كثيرة — سنبطئ السرعة", "rate_limited"},
        {"bad gateway", 502, QString(), fixable, "Server temporarily unavailable", "السيرفر غير متاح مؤقتاً",
         "server_unavailable"},
        {"unavailable", 503, QString(), fixable, "Server temporarily unavailable", "السيرفر غير متاح مؤقتاً",
         "server_unavailable"},
        {"session expired", 401, QStringLiteral(R"({"message":"Unauthenticated."})"), permanent,
         "Session expired — please login again", "انتهت الجلسة — الرجاء تسجيل الدخول مجدداً", "unauthenticated"},
        {"forbidden", 403, QString(), permanent, "Permission denied", "ليس لديك صلاحية", "forbidden"},
        {"not found", 404, QStringLiteral(R"({"message":"No query results"})"), permanent, "Record not found on server",
         "السجل غير موجود على السيرفر", "not_found"},
        {"conflict", 409, QString(), fixable, "Conflict — will pull latest and retry",
         "تعارض — سيتم سحب الأحدث والمحاولة مجدداً", "conflict"},
        {"deadlock, any case", 500,
         QStringLiteral("SQLSTATE[40001]: Serialization failure: 1213 DeadLock found when trying to get lock"), fixable,
         "Server busy — will retry shortly", "السيرفر مشغول — ستتم المحاولة قريباً", "deadlock"},
        {"lock wait", 500, QStringLiteral("SQLSTATE[HY000]: General error: 1205 Lock wait timeout exceeded"), fixable,
         "Server busy — will retry shortly", "السيرفر مشغول — ستتم المحاولة قريباً", "deadlock"},
        {"plain 500", 500, QStringLiteral(R"({"message":"Server Error"})"), fixable, "Server error — will retry",
         "خطأ في السيرفر — ستتم المحاولة", "server_error"},
        {"500 without text", 500, QString(), fixable, "Server error — will retry", "خطأ في السيرفر — ستتم المحاولة",
         "server_error"},
        {"a deadlock word under another 5xx", 507, QStringLiteral("deadlock"), fixable, "Server error — will retry",
         "خطأ في السيرفر — ستتم المحاولة", "server_error_unknown"},
        {"501", 501, QString(), fixable, "Server error — will retry", "خطأ في السيرفر — ستتم المحاولة",
         "server_error_unknown"},
        {"teapot", 418, QStringLiteral("HTTP 418"), permanent, "Unknown error (418)", "خطأ غير معروف (418)", "unknown"},
        {"gone is not special here", 410, QString(), permanent, "Unknown error (410)", "خطأ غير معروف (410)",
         "unknown"},
        {"a redirect", 302, QString(), permanent, "Unknown error (302)", "خطأ غير معروف (302)", "unknown"},
        {"a negative status other than -1", -2, QString(), permanent, "Unknown error (-2)", "خطأ غير معروف (-2)",
         "unknown"},

        {"422 with a message member", 422, laravel422, permanent, "Validation error: The name field is required.",
         "خطأ في التحقق: The name field is required.", "validation_error"},
        {"422, long text without a message", 422, filler(150), permanent, "Validation error: invalid fields",
         "خطأ في التحقق: حقول غير صالحة", "validation_error"},
        {"422, the server's Arabic message in both languages", 422, utf8(R"({"message" : "الاسم مطلوب"})"), permanent,
         "Validation error: الاسم مطلوب", "خطأ في التحقق: الاسم مطلوب", "validation_error"},
        {"400, long text without a message", 400, filler(150), permanent, "Invalid data: check the fields",
         "بيانات غير صالحة: تحقق من الحقول", "bad_request"},
        {"400, short text taken whole", 400, QStringLiteral("HTTP 400"), permanent, "Invalid data: HTTP 400",
         "بيانات غير صالحة: HTTP 400", "bad_request"},
        {"400 without text", 400, QString(), permanent, "Invalid data: check the fields",
         "بيانات غير صالحة: تحقق من الحقول", "bad_request"},
    };
    for (const ClassifyCase &c : cases) {
        SCOPED_TRACE(c.what);
        const SyncErrorInfo info = SyncErrorClassifier::classify(c.status, c.errorText);
        // EXPECT lets the loop go on, so one wrong field hides neither the other fields nor the
        // later rows.
        EXPECT_EQ(info.type(), c.type);
        EXPECT_EQ(info.messageEn(), utf8(c.en));
        EXPECT_EQ(info.messageAr(), utf8(c.ar));
        EXPECT_EQ(info.code(), QString::fromLatin1(c.code));
    }
}

// The server's explanation is what makes a rejected change fixable by the shop keeper, so the
// way it is picked out of the stored text gets its own table (shown through a 400).
TEST(SyncErrorClassifier, picksTheServersMessageOutOfTheStoredText)
{
    // The rows show an order of choice: a message member that holds a text, then the whole text if
    // it is shorter than 100 characters, then the generic hint. The first step is final even when
    // it finds a blank: {"message":"","errors":[]} has 26 characters, yet it gives the hint and
    // not the body. {"message": null} has no text after its key, so its 17 characters are taken
    // whole.
    const struct
    {
        const char *what;
        // Raw literals keep their backslashes, so the classifier receives JSON escapes and has to
        // decode them. The white space row uses an ordinary literal, which turns its tab and line
        // breaks into real characters.
        QString errorText;
        const char *detail; // nullptr: the generic hint
    } cases[] = {
        {"white space and a line break around the colon",
         QStringLiteral("HTTP 400 (permanent): {\"message\" \t:\n  \"SKU taken\", \"code\": 7}"), "SKU taken"},
        {"the first message member wins", QStringLiteral(R"({"message":"first","errors":{"message":"second"}})"),
         "first"},
        {"a key ending in message is not the key", QStringLiteral(R"({"error_message":"nope"})"),
         R"({"error_message":"nope"})"},
        {"a key not followed by a text: a short body is taken whole", QStringLiteral(R"({"message": null})"),
         R"({"message": null})"},
        {"a key not followed by a text: a long body gives nothing",
         QStringLiteral(R"({"message": ["one", "two"], "trace": ")") + filler(120) + u'"', nullptr},
        {"escaped quotes stay inside the message",
         QStringLiteral(R"({"message":"The \"sku\" has already been taken."})"),
         R"(The "sku" has already been taken.)"},
        {"escaped letters are decoded",
         QStringLiteral(
             R"({"message":"\u0627\u0644\u0648\u062d\u062f\u0629 \u0645\u0633\u062a\u062e\u062f\u0645\u0629"})"),
         "الوحدة مستخدمة"},
        {"a message deep inside a long body", filler(400) + QStringLiteral(R"( {"message":"Unit is in use"})"),
         "Unit is in use"},
        {"99 characters are taken whole", filler(99), "whole"},
        {"100 characters give nothing", filler(100), nullptr},
        // A blank explanation would leave "Invalid data: " dangling with nothing after it.
        {"an empty message member", QStringLiteral(R"({"message":"","errors":[]})"), nullptr},
        {"a blank message member", QStringLiteral(R"({"message":"   "})"), nullptr},
        {"a blank short text", QStringLiteral("  "), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const SyncErrorInfo info = SyncErrorClassifier::classify(400, c.errorText);
        // Without this branch a null detail would decode to an empty string, and the expected
        // message would end after "Invalid data: ".
        if (!c.detail) {
            EXPECT_EQ(info.messageEn(), QStringLiteral("Invalid data: check the fields"));
            EXPECT_EQ(info.messageAr(), utf8("بيانات غير صالحة: تحقق من الحقول"));
            continue;
        }
        // "whole" is a marker and not an expected text: it stands for the row's own errorText.
        // qstrcmp compares the contents, where == would compare two pointers.
        const QString detail = qstrcmp(c.detail, "whole") == 0 ? c.errorText : utf8(c.detail);
        EXPECT_EQ(info.messageEn(), QStringLiteral("Invalid data: ") + detail);
        // The detail is the server's own text, so it follows the Arabic prefix untranslated.
        EXPECT_EQ(info.messageAr(), utf8("بيانات غير صالحة: ") + detail);
        EXPECT_EQ(info.code(), QStringLiteral("bad_request"));
    }
}

// The lookup is exact and minds the case: order has a name, Order has not. Names cannot be derived
// from the key, as employee_salary shows as Salary. Unknown types get the icon that
// unit_conversion has too, so the icon alone does not tell them apart.
TEST(SyncErrorClassifier, namesEntityTypesWithTheirIcons)
{
    const struct
    {
        const char *type;
        const char *en;
        const char *ar;
        const char *icon;
    } cases[] = {
        {"order", "Order", "طلب", "🛒"},
        {"contact", "Contact", "جهة اتصال", "👤"},
        {"voucher", "Voucher", "قيد محاسبي", "📄"},
        {"brand", "Brand", "علامة تجارية", "🏷️"},
        {"purchase_order", "Purchase Order", "أمر شراء", "🛍️"},
        {"employee_salary", "Salary", "راتب", "💵"},
        {"sales_return", "Sales Return", "مرتجع مبيعات", "↩️"},
        {"purchase_return", "Purchase Return", "مرتجع مشتريات", "↩️"},
        {"unit_conversion", "Unit Conversion", "تحويل وحدات", "🔄"},
        {"subscription_type", "Subscription Plan", "خطة اشتراك", "📋"},
        {"subscription", "Subscription", "اشتراك", "📋"},
        {"subscription_invoice", "Subscription Invoice", "فاتورة اشتراك", "🧾"},
        {"stock_adjustment", "Stock Adjustment", "تعديل مخزون", "📊"},
        // Queue types without a name of their own, and near misses, show the type text itself.
        {"grn", "grn", "grn", "🔄"},
        {"supplier_payment", "supplier_payment", "supplier_payment", "🔄"},
        {"product_variant", "product_variant", "product_variant", "🔄"},
        {"Order", "Order", "Order", "🔄"},
        {"", "", "", "🔄"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const QString type = utf8(c.type);
        EXPECT_EQ(SyncErrorClassifier::entityNameEn(type), utf8(c.en));
        EXPECT_EQ(SyncErrorClassifier::entityNameAr(type), utf8(c.ar));
        EXPECT_EQ(SyncErrorClassifier::entityIcon(type), utf8(c.icon));
    }
}

// pull is shown as Sync, but sync itself is no known operation and comes back unchanged. For
// Create the English result looks like the label of create; the Arabic column shows that it was
// not recognised, since it stays Create.
TEST(SyncErrorClassifier, labelsOperations)
{
    const struct
    {
        const char *operation;
        const char *en;
        const char *ar;
    } cases[] = {
        {"create", "Create", "إنشاء"},     {"update", "Update", "تعديل"},
        {"delete", "Delete", "حذف"},       {"approve", "Approve", "اعتماد"},
        {"cancel", "Cancel", "إلغاء"},     {"pull", "Sync", "مزامنة"},
        {"reverse", "reverse", "reverse"}, {"sync", "sync", "sync"},
        {"Create", "Create", "Create"},    {"", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(SyncErrorClassifier::operationNameEn(utf8(c.operation)), utf8(c.en));
        EXPECT_EQ(SyncErrorClassifier::operationNameAr(utf8(c.operation)), utf8(c.ar));
    }
}

// The text puts the type's name before the member's, and a renamed enumerator would still have to
// give the same text to pass.
TEST(SyncErrorClassifier, errorTypesHaveTheirTextForm)
{
    EXPECT_EQ(syncErrorTypeText(SyncErrorType::fixable), QStringLiteral("SyncErrorType.fixable"));
    EXPECT_EQ(syncErrorTypeText(SyncErrorType::permanent), QStringLiteral("SyncErrorType.permanent"));
}
