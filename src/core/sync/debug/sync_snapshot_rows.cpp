/*
 * Turns local rows and server items into short hashes that can be compared, then reports where two
 * sides disagree. The row functions produce a key and a hash, a Digest gathers them for one side
 * of an entity, and diffOf compares two digests by looking keys up in their indexes. A digest
 * filled with append must therefore go through finish before it is looked up or compared. For
 * single rows, summaryOf and fieldDiffOf work on the JSON itself and show which members lie behind
 * a mismatch.
 */
#include "core/sync/debug/sync_snapshot_rows.h"

#include "core/utils/canonical_text.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>

using json = nlohmann::ordered_json;

namespace SnapshotRows {

// Built once, on the first call, and shared by reference afterwards. The position of a column is
// part of the fingerprint: reordering, adding or removing one changes the hashes of that entity.
// Key and table are not interchangeable, as "salaries" is read from "employee_salaries".
const std::vector<Entity> &entities()
{
    static const std::vector<Entity> all = {
        {"categories", "categories", {"name", "name_ar", "parent_id", "active", "sort_order"}},
        {"brands", "brands", {"name", "name_ar", "active"}},
        {"units", "units", {"name", "name_ar", "short_name", "active"}},
        {"currencies", "currencies", {"currency_code", "exchange_rate", "is_base", "decimal_places", "active"}},
        {"contacts", "contacts", {"name", "phone", "email", "is_customer", "is_supplier", "is_employee", "updated_at"}},
        {"accounts", "accounts", {"code", "name", "type", "nature", "current_balance", "opening_balance", "active"}},
        {"products",
         "products",
         {"name", "code", "selling_price", "purchase_price", "quantity", "tax", "active", "updated_at"}},
        {"product_variants",
         "product_variants",
         {"product_id", "name", "selling_price", "quantity", "active", "updated_at"}},
        {"orders",
         "orders",
         {"order_amount", "total_tax", "total_discount", "order_status", "payment_method", "customer_id",
          "paid_amount"}},
        {"vouchers",
         "vouchers",
         {"voucher_number", "type", "status", "contact_id", "total_amount", "tax_amount", "voucher_date"}},
        {"purchase_orders",
         "purchase_orders",
         {"po_number", "supplier_id", "status", "invoice_status", "total_amount", "date", "updated_at"}},
        {"stock_takes", "stock_takes", {"reference", "status", "date", "scope_type", "scope_value"}},
        {"sales_returns",
         "sales_returns",
         {"return_number", "order_id", "contact_id", "status", "total_amount", "tax_amount", "return_date"}},
        {"purchase_returns",
         "purchase_returns",
         {"return_number", "purchase_invoice_id", "contact_id", "status", "total_amount", "tax_amount", "return_date"}},
        {"purchase_invoices",
         "purchase_invoices",
         {"invoice_number", "supplier_id", "status", "total", "paid_amount", "subtotal", "tax_amount", "invoice_date"}},
        {"supplier_payments",
         "supplier_payments",
         {"payment_number", "supplier_id", "amount", "payment_method", "payment_date"}},
        {"salaries",
         "employee_salaries",
         {"contact_id", "base_salary", "allowances", "deductions", "payment_frequency", "active", "updated_at"}},
        {"attendance", "attendances", {"contact_id", "date", "status", "check_in", "check_out", "hours_worked"}},
        {"payroll", "payrolls", {"reference", "month", "year", "status", "total_amount"}},
    };
    return all;
}

bool isForeignKeyColumn(const QString &name)
{
    const QString lower = name.toLower();
    // These two end in "_id" as well but are not treated as references, so "customer_id" gives
    // true while "server_id" gives false and still takes part in fieldDiffOf.
    return lower.endsWith(u"_id") && lower != u"id" && lower != u"server_id" && lower != u"tenant_id";
}

namespace {

// One hasher a thread, reset for each row: making one costs more than hashing a short row.
QString hashOfJoined(const QString &joined)
{
    thread_local QCryptographicHash hasher(QCryptographicHash::Sha256);
    hasher.reset();
    hasher.addData(joined.toUtf8());
    // The view points into the hasher's own buffer, so it must be read before the next reset on
    // this thread.
    const QByteArrayView digest = hasher.resultView();
    static constexpr char hex[] = "0123456789abcdef";
    // The characters start out undefined; the loop below has to fill all 16, two for each of the 8
    // bytes.
    QString text(16, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype n = 0; n < 8; ++n) {
        // A plain char may be signed, and a negative value would index outside the digit table. As
        // unsigned, 0xaf gives 10 and 15, written "af".
        const auto byte = static_cast<unsigned char>(digest[n]);
        *out++ = QLatin1Char(hex[byte >> 4]);
        *out++ = QLatin1Char(hex[byte & 0xf]);
    }
    return text;
}

} // namespace

QString hashOf(const QStringList &canonicalTexts)
{
    return hashOfJoined(canonicalTexts.join(u'|'));
}

// Builds in one string the same text that hashOf gets by joining a list, which spares the list for
// each row. Both forms must stay identical, or equal rows would hash differently on the two sides.
// The columns are used as given, so the caller passes both sides the same list with foreign keys
// already removed.
QString localRowHash(std::span<const SqlValue> values, const QStringList &columns)
{
    QString joined;
    joined.reserve(64);
    for (qsizetype n = 0; n < columns.size(); ++n) {
        if (n > 0)
            joined += u'|';
        // A row with too few values counts as having empty texts, but the separators stay: two
        // columns and one value with the text "A" give "A|".
        if (std::size_t(n) < values.size())
            joined += CanonicalText::of(values[std::size_t(n)], columns[n]);
    }
    return hashOfJoined(joined);
}

QString serverItemHash(const json &item, const QStringList &columns)
{
    QStringList texts;
    texts.reserve(columns.size());
    for (const QString &column : columns) {
        const auto member = item.find(column.toStdString());
        // A member the item lacks holds its place with an empty text, so the later columns keep
        // their positions.
        texts.append(member == item.end() ? QString() : CanonicalText::of(*member, column));
    }
    return hashOf(texts);
}

QString serverItemKey(const json &item)
{
    if (!item.is_object())
        return {};
    auto member = item.find("id");
    if (member == item.end() || member->is_null())
        member = item.find("server_id");
    // Empty when neither member exists, so a caller can tell an item without a usable key.
    return member == item.end() ? QString() : CanonicalText::of(*member, QString());
}

// Finds an earlier row through the index alone, so rows added with append are unknown here until
// finish has run.
void Digest::put(const QString &key, const QString &hash)
{
    const auto found = index.constFind(key);
    if (found != index.cend()) {
        rows[std::size_t(*found)].second = hash;
        return;
    }
    index.insert(key, qsizetype(rows.size()));
    rows.emplace_back(key, hash);
}

// Compacts the rows in place in a single pass. For a:1, b:2, a:3, c:4 the third row only
// overwrites the first hash and c moves up one place, leaving a:3, b:2, c:4.
void Digest::finish()
{
    index.clear();
    index.reserve(qsizetype(rows.size()));
    std::size_t kept = 0;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const auto found = index.constFind(rows[n].first);
        if (found != index.cend()) {
            rows[std::size_t(*found)].second = std::move(rows[n].second);
            continue;
        }
        // The key is indexed before the row is moved, since the move below leaves its source
        // without a dependable value.
        index.insert(rows[n].first, qsizetype(kept));
        if (kept != n)
            rows[kept] = std::move(rows[n]);
        ++kept;
    }
    // Cuts off the tail, which holds only repeated or moved-from rows.
    rows.resize(kept);
}

// Null for an unknown key. The pointer leads into rows, so it holds only until the digest is next
// changed.
const QString *Digest::hashOf(const QString &key) const
{
    const auto found = index.constFind(key);
    return found == index.cend() ? nullptr : &rows[std::size_t(*found)].second;
}

// With local a:1, b:2 and server b:9, c:3, "a" is only local, "b" is a mismatch and "c" is only on
// the server. An error does not stop the comparison: if that side has no rows, every key of the
// other is listed as missing there, so read the lists together with the errors.
Diff diffOf(const Digest &local, const Digest &server)
{
    Diff diff;
    diff.localCount = local.count();
    diff.serverCount = server.count();
    diff.localError = local.error;
    diff.serverError = server.error;
    for (const auto &[key, hash] : local.rows) {
        const QString *other = server.hashOf(key);
        if (!other)
            diff.onlyLocal.append(key);
        else if (*other != hash)
            diff.hashMismatch.append(key);
    }
    for (const auto &[key, hash] : server.rows) {
        if (!local.hashOf(key))
            diff.onlyServer.append(key);
    }
    return diff;
}

namespace {

// A copy keyed by text in which the server item's "id" stands for its "server_id" and no side's
// own "id" is left.
json aliased(const json &row, bool fromServer)
{
    json copy = row.is_object() ? row : json::object();
    // Must come before the erase below, which would lose the server's id. An existing "server_id"
    // is kept, even a null one.
    if (fromServer && copy.contains("id") && !copy.contains("server_id"))
        copy["server_id"] = copy["id"];
    copy.erase("id");
    return copy;
}

// An absent member reads as empty text, so it equals a present one whose canonical text is empty.
QString canonicalMember(const json &row, const std::string &key)
{
    const auto member = row.find(key);
    return member == row.end() ? QString() : CanonicalText::of(*member, QString::fromStdString(key));
}

} // namespace

json summaryOf(const json *row, bool fromServer)
{
    if (!row)
        return nullptr;
    const json copy = aliased(*row, fromServer);
    std::vector<std::string> keys;
    for (const auto &[key, _] : copy.items())
        keys.push_back(key);
    // This JSON type keeps insertion order, so the keys are sorted first to list the members by
    // name.
    std::sort(keys.begin(), keys.end());
    json summary = json::object();
    for (const std::string &key : keys)
        summary[key] = canonicalMember(copy, key).toStdString();
    return summary;
}

// Compares every member of either row, not just the hashed columns, so it can list fields that
// played no part in a hash mismatch. Local members come first in their own order, followed by
// those only the server has.
json fieldDiffOf(const json *local, const json *server)
{
    json diff = json::object();
    if (!local || !server)
        return diff;
    const json a = aliased(*local, false);
    const json b = aliased(*server, true);
    std::vector<std::string> keys;
    QSet<QString> seen;
    for (const json *side : {&a, &b}) {
        for (const auto &[key, _] : side->items()) {
            if (!seen.contains(QString::fromStdString(key))) {
                seen.insert(QString::fromStdString(key));
                keys.push_back(key);
            }
        }
    }
    for (const std::string &key : keys) {
        if (isForeignKeyColumn(QString::fromStdString(key)))
            continue;
        const QString mine = canonicalMember(a, key);
        const QString theirs = canonicalMember(b, key);
        // The nested braces become an object because each inner pair starts with a string. A
        // member missing locally shows "local" as empty text.
        if (mine != theirs)
            diff[key] = {{"local", mine.toStdString()}, {"server", theirs.toStdString()}};
    }
    return diff;
}

} // namespace SnapshotRows
