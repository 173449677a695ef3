/*
 * Turns the reconciliation's values into text: names for its enums, titles and subtitles for
 * diverging rows, keys and labels for entities. Titles hang on the table in entitySpecs:
 * Divergence::title finds the entity's rule there and runs it over a TitleRow, which sends each
 * field to the JSON or the SQL appendField so that both sides read alike. The endpoint, queue,
 * singular and label lookups each have a fixed table of their own. The tables are only read once
 * built, so a new entity has to be added to each one that should know it.
 */
#include "features/reconcile/data/divergence_model.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Uses the enum value as an index, so a table must list its names in the order the enum declares
// them. A value past the end of the table gives an empty string instead of a read out of bounds.
template <class E, std::size_t N> QString nameIn(E value, const std::array<const char *, N> &names)
{
    const auto index = static_cast<std::size_t>(value);
    return index < N ? QString::fromLatin1(names[index]) : QString();
}

// Numbers are written straight into the title: an exported report titles hundreds of thousands of rows.
void appendWhole(QString &into, qint64 number)
{
    // The longest qint64 takes 20 characters with its sign, so the conversion cannot run out of
    // room. to_chars writes no terminating zero, hence the length taken from the end pointer.
    char digits[24];
    const char *end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    into += QLatin1StringView(digits, end - digits);
}

// Kept apart from appendWhole because the upper half of the unsigned range does not fit a qint64:
// 18446744073709551615 would come out as -1.
void appendUnsigned(QString &into, std::uint64_t number)
{
    char digits[24];
    const char *end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    into += QLatin1StringView(digits, end - digits);
}

// A real as the title rules show it, whichever side it came from: a whole one with ".0".
void appendReal(QString &into, double number)
{
    // 12.0 becomes "12.0" and -0.0 becomes "0.0". The finite test and the limit come before the
    // cast, which is undefined for a value that does not fit a qint64; below 1e15 each whole
    // double converts exactly.
    if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15) {
        appendWhole(into, static_cast<qint64>(number));
        into += QLatin1StringView(".0");
        return;
    }
    // Fifteen significant digits as QString::number writes them. When the shortest text that
    // reads back as the number has no more digits, rounding to fifteen gives those very digits,
    // so the fast conversion serves; the general one is kept for the rest.
    char shortest[32];
    const char *shortestEnd = std::to_chars(shortest, shortest + sizeof shortest, number).ptr;
    // Counts the significant digits: zeros before the first other digit are skipped and the
    // exponent is left out. 0.05 has one and 12.5 has three, so both take the fast way. 0.1 + 0.2
    // is stored as 0.30000000000000004, which has seventeen, and goes to QString::number, which
    // gives "0.3".
    int digits = 0;
    bool leading = true;
    for (const char *c = shortest; c < shortestEnd && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9' && !(leading && *c == '0')) {
            leading = false;
            ++digits;
        }
    if (number != 0 && std::isfinite(number) && digits <= 15) {
        char text[32];
        const char *end = std::to_chars(text, text + sizeof text, number, std::chars_format::general, 15).ptr;
        into += QLatin1StringView(text, end - text);
        return;
    }
    into += QString::number(number, 'g', 15);
}

// A field's text as the title rules show it, after into; nothing when the row lacks it or
// holds null.
void appendField(QString &into, const DivergenceRow &row, const char *key)
{
    if (!row.is_object())
        return;
    const auto found = row.find(key);
    if (found == row.end() || found->is_null())
        return;
    const nlohmann::ordered_json &value = *found;
    // The order of the number tests matters: is_number_integer is also true for unsigned values,
    // so testing it first would push large ones through qint64. Arrays and objects are written as
    // compact JSON, with invalid UTF-8 replaced because dump would otherwise throw.
    if (value.is_string())
        into += QString::fromStdString(value.get_ref<const std::string &>());
    else if (value.is_boolean())
        into += value.get<bool>() ? QLatin1StringView("true") : QLatin1StringView("false");
    else if (value.is_number_unsigned())
        appendUnsigned(into, value.get<std::uint64_t>());
    else if (value.is_number_integer())
        appendWhole(into, value.get<qint64>());
    else if (value.is_number_float())
        appendReal(into, value.get<double>());
    else
        into += QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// The same for a local value, as it would read once made into JSON.
void appendField(QString &into, const SqlRow &row, const char *key)
{
    // A handful of columns: looked up by name without making the name into text.
    const QStringList &names = row.columns().names();
    const QLatin1StringView name(key);
    const auto column = std::find_if(names.begin(), names.end(), [&](const QString &n) { return n == name; });
    if (column == names.end())
        return;
    const SqlValue &value = row.at(int(column - names.begin()));
    // A value that is none of these four types adds nothing, which is how a null column leaves the
    // title untouched.
    if (const auto *text = std::get_if<QString>(&value))
        into += *text;
    else if (const auto *n = std::get_if<qint64>(&value))
        appendWhole(into, *n);
    else if (const auto *d = std::get_if<double>(&value))
        appendReal(into, *d);
    else if (const auto *blob = std::get_if<QByteArray>(&value))
        into += QString::fromUtf8(*blob);
}

QString fieldText(const DivergenceRow &row, const char *key)
{
    QString text;
    appendField(text, row, key);
    return text;
}

// Turns an empty text into no subtitle at all, where always would return a subtitle that is
// present but empty.
std::optional<QString> nonEmpty(QString text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Builds a spec whose table has the same name as its entity. Without a subtitle argument the
// function stays empty, so test it before calling: an empty std::function throws when called.
EntitySpec entityRule(const char *entity, QStringList fields, std::function<QString(const TitleRow &)> title,
                std::function<std::optional<QString>(const TitleRow &)> subtitle = {},
                QStringList serverIdKeys = {QStringLiteral("id"), QStringLiteral("server_id")})
{
    const QString key = QString::fromLatin1(entity);
    return EntitySpec{key, key, std::move(fields), std::move(serverIdKeys), std::move(title), std::move(subtitle)};
}

QString byName(const TitleRow &row) { return localizedName(row); }

// A title made of fixed words and fields: each piece is a word, or a field when it starts "@".
// The words are made into text once: an exported report titles hundreds of thousands of rows.
std::function<QString(const TitleRow &)> joined(std::vector<const char *> pieces)
{
    struct Piece
    {
        QString word;
        const char *field = nullptr;
    };
    std::vector<Piece> made;
    // A field piece keeps a pointer just past its "@" instead of a copy, so the pieces must be
    // string literals or other text that outlives the rule. With server_id 15 and order_amount
    // 40.5, the order pieces give "طلب #15 — 40.5"; a missing field leaves a gap between the fixed
    // words.
    for (const char *piece : pieces)
        made.push_back(piece[0] == '@' ? Piece{QString(), piece + 1} : Piece{QString::fromUtf8(piece), nullptr});
    return [made = std::move(made)](const TitleRow &row) {
        QString text;
        text.reserve(32);
        for (const Piece &piece : made)
            if (piece.field)
                row.appendTo(text, piece.field);
            else
                text += piece.word;
        return text;
    };
}

// The key is captured as a bare pointer, so it too has to outlive the rule, as the literals in
// entitySpecs do.
std::function<std::optional<QString>(const TitleRow &)> always(const char *key)
{
    return [key](const TitleRow &row) -> std::optional<QString> { return row.text(key); };
}

struct EntityWords
{
    const char *entity;
    const char *card;
    const char *bar;
};

// The texts are UTF-8 and must be read with fromUtf8; only the entity keys are plain enough for a
// Latin-1 comparison.
constexpr EntityWords entityWords[] = {
    {"contacts", "جهة اتصال", "جهات اتصال"},
    {"products", "منتج", "منتجات"},
    {"product_variants", "متغير منتج", "متغيرات"},
    {"orders", "طلب", "طلبات"},
    {"vouchers", "سند", "سندات"},
    {"accounts", "حساب", "حسابات"},
    {"categories", "تصنيف", "تصنيفات"},
    {"brands", "علامة تجارية", "علامات"},
    {"units", "وحدة", "وحدات"},
    {"purchase_orders", "طلب شراء", "طلبات شراء"},
    {"purchase_invoices", "فاتورة شراء", "فواتير شراء"},
    {"supplier_payments", "دفعة مورد", "دفعات موردين"},
    {"sales_returns", "مردود مبيعات", "مردود مبيعات"},
    {"purchase_returns", "مردود مشتريات", "مردود مشتريات"},
    {"stock_takes", "جرد", "جرد"},
};

// The pointer leads into the constant table, so it stays valid for the whole run; null means the
// entity has no words here.
const EntityWords *wordsOf(const QString &entity)
{
    for (const EntityWords &words : entityWords)
        if (entity == QLatin1String(words.entity))
            return &words;
    return nullptr;
}

} // namespace

QString nameOf(DivergenceCategory value)
{
    // The array takes its size from the list, so an enum value added at the end without a name
    // here reads as an empty string rather than failing to compile.
    static constexpr std::array names{"onlyLocal", "onlyServer", "modifiedDiffers", "duplicateLocal", "unsyncedLocal"};
    return nameIn(value, names);
}

QString nameOf(DivergenceCause value)
{
    static constexpr std::array names{"pendingPush",          "missingFromPull",
                                      "serverDeletedMissedLocally", "orphanClaimDuplicate",
                                      "pushResponseMissingServerId", "concurrentEdit",
                                      "fkNeverResolved",      "unknown"};
    return nameIn(value, names);
}

QString nameOf(DivergenceFixAction value)
{
    static constexpr std::array names{"pullFromServer",    "pushToServer",     "mergeDuplicates", "overwriteFromServer",
                                      "deleteLocalOrphan", "rollbackRejected", "manual"};
    return nameIn(value, names);
}

QString nameOf(DivergenceSeverity value)
{
    static constexpr std::array names{"safe", "needsConfirm", "manual"};
    return nameIn(value, names);
}

QString nameOf(ReconcileOutcome value)
{
    static constexpr std::array names{"success",           "skippedEngineBusy",    "skippedNeedsConfirm",
                                      "skippedManualOnly", "skippedUnknownEntity", "failed"};
    return nameIn(value, names);
}

QString Divergence::text() const
{
    // All four values go into one arg call, which replaces the markers in a single pass. With
    // chained calls, an id containing "%3" would itself be filled in.
    return QStringLiteral("Divergence(%1 %2 %3 %4)").arg(entity, id, nameOf(category), nameOf(suggestedFix));
}

QString Divergence::title() const
{
    if (!givenTitle.isEmpty())
        return givenTitle;
    QString made;
    if (const EntitySpec *rule = entitySpecOf(entity)) {
        // The local row wins when both are kept. TitleRow only points at its row, which is enough
        // here because even the temporary empty object lives until the rule has returned.
        if (localRow)
            made = rule->title(*localRow);
        else if (serverRow)
            made = rule->title(*serverRow);
        else
            made = rule->title(DivergenceRow::object());
    }
    // The id stands in when the entity has no rule or the rule gives an empty text, as byName does
    // for a row without a name.
    return made.isEmpty() ? id : made;
}

qint64 DivergenceSummary::countOf(DivergenceCategory wanted) const
{
    // A linear search over the pairs; a category that is not listed counts as zero, just like one
    // listed with zero.
    for (const auto &[category, count] : byCategory)
        if (category == wanted)
            return count;
    return 0;
}

qint64 DivergenceSummary::countOf(const QString &wanted) const
{
    for (const auto &[entity, count] : byEntity)
        if (entity == wanted)
            return count;
    return 0;
}

void TitleRow::appendTo(QString &into, const char *key) const
{
    // Each constructor sets exactly one of the two pointers, so m_json is set whenever m_local is
    // null. The row itself must outlive the TitleRow.
    if (m_local)
        appendField(into, *m_local, key);
    else
        appendField(into, *m_json, key);
}

QString TitleRow::text(const char *key) const
{
    QString text;
    appendTo(text, key);
    return text;
}

QString localizedName(const TitleRow &row)
{
    const QString name = row.text("name");
    // A cheap test that spares ordinary names the JSON parser; an empty name also leaves here.
    if (!(name.startsWith(u'{') && name.endsWith(u'}')))
        return name;
    // With exceptions turned off, broken JSON yields a discarded value, which is not an object, so
    // a name that merely has braces around it is returned as it stands.
    const nlohmann::ordered_json decoded = nlohmann::ordered_json::parse(name.toStdString(), nullptr, false);
    if (!decoded.is_object())
        return name;
    const QString arabic = fieldText(decoded, "ar");
    if (!arabic.isEmpty())
        return arabic;
    const auto english = decoded.find("en");
    // {"ar":"قلم","en":"Pen"} gives "قلم", and with "ar" empty, null or absent it gives "Pen". If
    // "en" is null or absent as well, the stored text is returned whole; an "en" that is present
    // but empty gives an empty name.
    if (english != decoded.end() && !english->is_null())
        return fieldText(decoded, "en");
    return name;
}

const std::vector<EntitySpec> &entitySpecs()
{
    using L = QStringList;
    // Built on the first call and kept for the whole run, so pointers to its entries stay valid.
    // Each entry gives the key, the compared columns, the title rule, then an optional subtitle
    // rule and server id keys; orders replace the default keys with order_id and id.
    static const std::vector<EntitySpec> entityRules = {
        entityRule("categories", L{"name", "name_ar", "active", "sort_order"}, byName),
        entityRule("brands", L{"name", "name_ar", "active"}, byName),
        entityRule("units", L{"name", "name_ar", "short_name", "active"}, byName),
        entityRule("contacts", L{"name", "phone", "email", "is_customer", "is_supplier", "is_employee"}, byName,
             [](const TitleRow &row) { return nonEmpty(row.text("phone")); }),
        entityRule("accounts", L{"code", "name", "type", "nature", "current_balance", "opening_balance", "active"},
             [](const TitleRow &row) {
                 // Trimming removes the spaces around the dash when one side is missing: code 1010
                 // with no name gives "1010 —".
                 return (row.text("code") + QStringLiteral(" — ") + localizedName(row)).trimmed();
             }),
        entityRule("products", L{"name", "code", "selling_price", "purchase_price", "quantity", "active"}, byName,
             [](const TitleRow &row) -> std::optional<QString> {
                 const QString code = row.text("code");
                 if (code.isEmpty())
                     return std::nullopt;
                 return QStringLiteral("كود: ") + code;
             }),
        entityRule("product_variants", L{"name", "selling_price", "quantity", "active"}, byName),
        entityRule("orders", L{"order_amount", "total_tax", "order_status", "payment_method", "paid_amount"},
             joined({"طلب #", "@server_id", " — ", "@order_amount"}), always("order_status"),
             L{"order_id", "id"}),
        entityRule("vouchers", L{"voucher_number", "type", "status", "total_amount", "tax_amount", "voucher_date"},
             joined({"سند ", "@type", " #", "@voucher_number"}), always("total_amount")),
        entityRule("purchase_orders", L{"po_number", "status", "invoice_status", "total_amount"},
             joined({"طلب شراء ", "@po_number"}), always("status")),
        entityRule("purchase_invoices", L{"invoice_number", "status", "total", "paid_amount", "subtotal", "tax_amount"},
             joined({"فاتورة شراء ", "@invoice_number", " — ", "@total"})),
        entityRule("supplier_payments", L{"payment_number", "amount", "payment_method"},
             joined({"دفعة مورد ", "@payment_number", " — ", "@amount"})),
        entityRule("sales_returns", L{"return_number", "status", "total_amount"},
             joined({"مردود مبيعات ", "@return_number", " — ", "@total_amount"})),
        entityRule("purchase_returns", L{"return_number", "status", "total_amount"},
             joined({"مردود مشتريات ", "@return_number", " — ", "@total_amount"})),
        entityRule("stock_takes", L{"reference", "status", "date"}, joined({"جرد ", "@reference"}), always("status")),
    };
    return entityRules;
}

// Compares the key exactly and returns a pointer into the static table, which the caller must not
// delete.
const EntitySpec *entitySpecOf(const QString &entity)
{
    for (const EntitySpec &entityRule : entitySpecs())
        if (entityRule.entity == entity)
            return &entityRule;
    return nullptr;
}

std::optional<LegacyEndpoint> legacyEndpointOf(const QString &entity)
{
    using L = QStringList;
    // Each list of keys goes from the entity's own names to the general "data", so keep "data"
    // last when adding one.
    static const QHash<QString, LegacyEndpoint> endpoints = {
        {"categories", {"/category/list", L{"categories", "data"}}},
        {"brands", {"/brand/list", L{"brands", "data"}}},
        {"units", {"/unit/list", L{"units", "data"}}},
        {"contacts", {"/contacts", L{"contacts", "data"}}},
        {"accounts", {"/accounts", L{"accounts", "data"}}},
        {"products", {"/product/list", L{"products", "data"}}},
        {"product_variants", {"/product-variant/list", L{"variants", "product_variants", "data"}}},
        {"orders", {"/order/list", L{"orders", "data"}}},
        {"vouchers", {"/vouchers", L{"vouchers", "data"}}},
        {"purchase_orders", {"/purchase/order/list", L{"purchase_orders", "data"}}},
        {"purchase_invoices", {"/purchase/invoice/list", L{"invoices", "data"}}},
        {"supplier_payments", {"/purchase/payment/list", L{"payments", "data"}}},
        {"sales_returns", {"/sales-return/list", L{"sales_returns", "returns", "data"}}},
        {"purchase_returns", {"/purchase-return/list", L{"purchase_returns", "returns", "data"}}},
        {"stock_takes", {"/stock-take/list", L{"stock_takes", "data"}}},
    };
    const auto found = endpoints.find(entity);
    if (found == endpoints.end())
        return std::nullopt;
    return *found;
}

QString queueEntityType(const QString &entity)
{
    // Searched by the plural, and the first match wins. goods_received_notes is listed twice, so
    // it gives "goods_received_note"; putting the "grn" pair first would change the type returned.
    static constexpr std::pair<const char *, const char *> pairs[] = {
        {"contact", "contacts"},
        {"product", "products"},
        {"order", "orders"},
        {"voucher", "vouchers"},
        {"category", "categories"},
        {"brand", "brands"},
        {"unit", "units"},
        {"account", "accounts"},
        {"product_variant", "product_variants"},
        {"purchase_invoice", "purchase_invoices"},
        {"purchase_order", "purchase_orders"},
        {"supplier_payment", "supplier_payments"},
        {"sales_return", "sales_returns"},
        {"purchase_return", "purchase_returns"},
        {"stock_take", "stock_takes"},
        {"goods_received_note", "goods_received_notes"},
        {"grn", "goods_received_notes"},
    };
    for (const auto &[type, plural] : pairs)
        if (entity == QLatin1String(plural))
            return QString::fromLatin1(type);
    return entity;
}

QString queueKey(const QString &entity, const QString &localId)
{
    // Entity "contacts" with local id 42 gives "contact:42"; an entity without a pair keeps its
    // key in front of the colon.
    return queueEntityType(entity) + u':' + localId;
}

// Not interchangeable with queueEntityType: a key that neither table knows, such as "payments",
// becomes "payment" here but comes back unchanged there.
QString entityPluralToSingular(const QString &entity)
{
    static const QHash<QString, QString> named = {
        {"orders", "order"},
        {"vouchers", "voucher"},
        {"purchase_invoices", "purchase_invoice"},
        {"purchase_orders", "purchase_order"},
        {"supplier_payments", "supplier_payment"},
        {"sales_returns", "sales_return"},
        {"purchase_returns", "purchase_return"},
        {"stock_takes", "stock_take"},
        {"goods_received_notes", "goods_received_note"},
    };
    if (const auto found = named.find(entity); found != named.end())
        return *found;
    // Only one "s" is cut, so "contacts" gives "contact"; a key without a final "s" is returned as
    // it came.
    if (entity.endsWith(u's'))
        return entity.chopped(1);
    return entity;
}

QString entityCardLabel(const QString &entity)
{
    const EntityWords *words = wordsOf(entity);
    return words ? QString::fromUtf8(words->card) : entity;
}

QString entityBarLabel(const QString &entity)
{
    const EntityWords *words = wordsOf(entity);
    return words ? QString::fromUtf8(words->bar) : entity;
}
