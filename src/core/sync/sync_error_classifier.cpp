/*
 * Explains a failed change in English and Arabic and turns the queue's entity and operation keys
 * into readable labels and icons. classify chooses the explanation by HTTP status alone, except
 * that 400 and 422 quote the server's message through extractMessage and 500 searches the error
 * text for signs of a database lock. The label methods share a linear search over two constant
 * tables and fall back to the key itself, or to a general icon. No result depends on an earlier
 * call, so the order of calls does not matter.
 */
#include "core/sync/sync_error_classifier.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>

namespace {

// The Arabic and emoji literals are UTF-8 bytes; read as Latin-1, each letter would come out as
// several wrong characters.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// A raw body that is not JSON is still worth showing when it is short; a long one is usually an
// HTML error page and would only bury the message.
constexpr qsizetype maxWholeTextLength = 100;

// The server's own explanation: the "message" member of a JSON body, or a short error text as a
// whole. A blank result counts as none, so that the caller falls back to its generic hint
// instead of showing "Invalid data: " with nothing after it.
std::optional<QString> extractMessage(const QString &errorText)
{
    if (errorText.isEmpty())
        return std::nullopt;
    std::optional<QString> found;
    if (errorText.contains(QLatin1String("\"message\""))) {
        // The quoted text is read as the JSON string it is, so escaped quotes and \u escapes
        // (an Arabic message sent escaped) come out as the server meant them.
        static const QRegularExpression messageMember(QStringLiteral(R"re("message"\s*:\s*("(?:[^"\\]|\\.)*"))re"));
        // The search is not tied to the top level, so the first "message" with a string value
        // counts, even inside a nested object. {"message":null} does not match and goes on to the
        // short-text rule.
        const QRegularExpressionMatch match = messageMember.match(errorText);
        if (match.hasMatch()) {
            const std::string literal = match.captured(1).toStdString();
            const auto decoded = nlohmann::json::parse(literal, nullptr, false);
            // Parsing runs without exceptions: a literal that JSON rejects, such as one holding
            // \q, gives a value that is no string. Its raw text is then used, with mid(1) and
            // chopped(1) taking off the two quotes.
            found = decoded.is_string() ? QString::fromStdString(decoded.get<std::string>())
                                        : match.captured(1).mid(1).chopped(1);
        }
    }
    // Reached for plain text and for JSON without a usable message. The limit is exclusive and
    // counts UTF-16 units: 99 are shown, 100 are not.
    if (!found && errorText.size() < maxWholeTextLength)
        found = errorText;
    // This check comes last so that it covers both sources. A body whose message is "  " yields
    // nothing, since the whole-text step was already passed over.
    if (found && found->trimmed().isEmpty())
        return std::nullopt;
    return found;
}

SyncErrorInfo info(SyncErrorType type, const char *en, const char *ar, const char *code)
{
    return SyncErrorInfo(type, utf8(en), utf8(ar), QString::fromLatin1(code));
}

struct EntityEntry
{
    const char *key;
    const char *en;
    const char *ar;
    const char *icon;
};

constexpr EntityEntry entityEntries[] = {
    {"order", "Order", "طلب", "🛒"},
    {"product", "Product", "منتج", "📦"},
    {"contact", "Contact", "جهة اتصال", "👤"},
    {"voucher", "Voucher", "قيد محاسبي", "📄"},
    {"category", "Category", "فئة", "📁"},
    {"brand", "Brand", "علامة تجارية", "🏷️"},
    {"unit", "Unit", "وحدة", "📏"},
    {"account", "Account", "حساب", "💰"},
    {"purchase_order", "Purchase Order", "أمر شراء", "🛍️"},
    {"stock_take", "Stock Take", "جرد", "📋"},
    {"fixed_asset", "Fixed Asset", "أصل ثابت", "🏢"},
    {"attendance", "Attendance", "حضور", "⏰"},
    {"payroll", "Payroll", "رواتب", "💵"},
    {"employee_salary", "Salary", "راتب", "💵"},
    {"currency", "Currency", "عملة", "💱"},
    {"sales_return", "Sales Return", "مرتجع مبيعات", "↩️"},
    {"purchase_return", "Purchase Return", "مرتجع مشتريات", "↩️"},
    {"role", "Role", "صلاحية", "🔑"},
    {"unit_conversion", "Unit Conversion", "تحويل وحدات", "🔄"},
    {"subscription_type", "Subscription Plan", "خطة اشتراك", "📋"},
    {"subscription", "Subscription", "اشتراك", "📋"},
    {"subscription_invoice", "Subscription Invoice", "فاتورة اشتراك", "🧾"},
    {"stock_adjustment", "Stock Adjustment", "تعديل مخزون", "📊"},
};

constexpr const char *unknownEntityIcon = "🔄";

struct OperationEntry
{
    const char *key;
    const char *en;
    const char *ar;
};

constexpr OperationEntry operationEntries[] = {
    {"create", "Create", "إنشاء"},    {"update", "Update", "تعديل"}, {"delete", "Delete", "حذف"},
    {"approve", "Approve", "اعتماد"}, {"cancel", "Cancel", "إلغاء"}, {"pull", "Sync", "مزامنة"},
};

// Compares exactly and with case, so "Order" does not find "order". The pointer leads into a
// constant table and stays valid for the whole run; null means no match.
template <typename Entry, std::size_t N> const Entry *findEntry(const Entry (&entries)[N], const QString &key)
{
    for (const Entry &entry : entries) {
        if (key == QLatin1String(entry.key))
            return &entry;
    }
    return nullptr;
}

// The entry's label for the key, or the key itself when no entry has it.
template <typename Entry, std::size_t N>
QString labelOr(const Entry (&entries)[N], const char *Entry::*label, const QString &key)
{
    // The member pointer selects the language column, which lets one function serve both tables
    // and both languages.
    const Entry *entry = findEntry(entries, key);
    return entry ? utf8(entry->*label) : key;
}

} // namespace

QString syncErrorTypeText(SyncErrorType type)
{
    // There is no default branch, so a compiler can warn when a new enumerator is not handled
    // here. The empty text below is for a value outside the enum.
    switch (type) {
    case SyncErrorType::fixable:
        return QStringLiteral("SyncErrorType.fixable");
    case SyncErrorType::permanent:
        return QStringLiteral("SyncErrorType.permanent");
    }
    return QString();
}

SyncErrorInfo::SyncErrorInfo(SyncErrorType type, QString messageEn, QString messageAr, QString code)
    : m_type(type), m_messageEn(std::move(messageEn)), m_messageAr(std::move(messageAr)), m_code(std::move(code))
{
}

SyncErrorInfo SyncErrorClassifier::classify(int status, const QString &errorText)
{
    using enum SyncErrorType;
    // Of the 4xx statuses listed, 408, 409 and 429 are fixable; 400, 401, 403, 404 and 422 are
    // permanent.
    switch (status) {
    case 0:
    case -1:
        return info(fixable, "No internet connection", "لا يوجد اتصال بالإنترنت", "network_error");
    case 408:
    case 504:
        return info(fixable, "Request timed out — will retry", "انتهت مهلة الطلب — ستتم المحاولة مجدداً", "timeout");
    case 429:
        return info(fixable, "Too many requests — will slow down", "طلبات كثيرة — سنبطئ السرعة", "rate_limited");
    case 502:
    case 503:
        return info(fixable, "Server temporarily unavailable", "السيرفر غير متاح مؤقتاً", "server_unavailable");
    case 400: {
        // The server's text goes unchanged into both languages; just the prefix and the fallback
        // are translated. The case needs its braces because it declares a local variable.
        const std::optional<QString> message = extractMessage(errorText);
        return SyncErrorInfo(permanent, utf8("Invalid data: ") + message.value_or(utf8("check the fields")),
                             utf8("بيانات غير صالحة: ") + message.value_or(utf8("تحقق من الحقول")),
                             QStringLiteral("bad_request"));
    }
    case 401:
        return info(permanent, "Session expired — please login again", "انتهت الجلسة — الرجاء تسجيل الدخول مجدداً",
                    "unauthenticated");
    case 403:
        return info(permanent, "Permission denied", "ليس لديك صلاحية", "forbidden");
    case 404:
        return info(permanent, "Record not found on server", "السجل غير موجود على السيرفر", "not_found");
    case 409:
        return info(fixable, "Conflict — will pull latest and retry", "تعارض — سيتم سحب الأحدث والمحاولة مجدداً",
                    "conflict");
    case 422: {
        const std::optional<QString> message = extractMessage(errorText);
        return SyncErrorInfo(permanent, utf8("Validation error: ") + message.value_or(utf8("invalid fields")),
                             utf8("خطأ في التحقق: ") + message.value_or(utf8("حقول غير صالحة")),
                             QStringLiteral("validation_error"));
    }
    case 500: {
        // Lower case is needed because the search words are: "Deadlock found" and "Lock wait
        // timeout" both match this way.
        const QString lower = errorText.toLower();
        if (lower.contains(QLatin1String("deadlock")) || lower.contains(QLatin1String("lock wait")))
            return info(fixable, "Server busy — will retry shortly", "السيرفر مشغول — ستتم المحاولة قريباً", "deadlock");
        // The push counts a 500 as one attempt and sends the change again: it may clear by itself.
        return info(fixable, "Server error — will retry", "خطأ في السيرفر — ستتم المحاولة", "server_error");
    }
    default:
        break;
    }
    // Statuses the switch does not name end here: 501 is still fixable, while 418 goes on to the
    // permanent "Unknown error (418)".
    if (status >= 500)
        return info(fixable, "Server error — will retry", "خطأ في السيرفر — ستتم المحاولة", "server_error_unknown");
    const QString number = QString::number(status);
    return SyncErrorInfo(permanent, utf8("Unknown error (") + number + u')', utf8("خطأ غير معروف (") + number + u')',
                         QStringLiteral("unknown"));
}

QString SyncErrorClassifier::entityNameEn(const QString &entityType)
{
    return labelOr(entityEntries, &EntityEntry::en, entityType);
}

QString SyncErrorClassifier::entityNameAr(const QString &entityType)
{
    return labelOr(entityEntries, &EntityEntry::ar, entityType);
}

QString SyncErrorClassifier::entityIcon(const QString &entityType)
{
    const EntityEntry *entry = findEntry(entityEntries, entityType);
    return utf8(entry ? entry->icon : unknownEntityIcon);
}

QString SyncErrorClassifier::operationNameEn(const QString &operation)
{
    return labelOr(operationEntries, &OperationEntry::en, operation);
}

QString SyncErrorClassifier::operationNameAr(const QString &operation)
{
    return labelOr(operationEntries, &OperationEntry::ar, operation);
}
