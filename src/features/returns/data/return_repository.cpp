#include "features/returns/data/return_repository.h"

#include "contacts_table.h"
#include "core/api/endpoints.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/direct_post.h"
#include "core/sync/document_effects.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/server_id_write_back.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/current_error.h"
#include "core/utils/new_uuid.h"
#include "features/orders/data/order_text.h"
#include "orders_table.h"
#include "products_table.h"
#include "purchase_invoices_table.h"
#include "returns_table.h"

#include <QDebug>
#include <QHash>
#include <QStringList>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <string_view>

using json = nlohmann::ordered_json;

namespace {

const QString kReturnLog = QStringLiteral("ReturnRepo: ");

// Quantities are reals: what is left after a subtraction may be a rounding hair above 0, which
// is nothing to return, and a returned total a hair below what was sold is all of it.
constexpr double kQuantityTolerance = 1e-9;

QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// "Sales return" / "Purchase return": how the messages begin.
QString title(const ReturnKindInfo &info)
{
    QString name = text(info.logName);
    name[0] = name[0].toUpper();
    return name;
}

ReturnValidationException notFound(const ReturnKindInfo &info)
{
    return ReturnValidationException(title(info) + u" not found"_qs);
}

// ---- numbering

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The counter at the first place in `number` (UTF-8) where the prefix stands followed by exactly
// four digits, "-" and one or more digits; the digits run as far as they go, and digits too many
// for a 64-bit integer count as 0. Nothing when there is no such place. The prefix is ASCII, so
// no byte of a longer character can be taken for part of it.
std::optional<qint64> counterIn(std::string_view number, std::string_view prefix)
{
    for (size_t at = number.find(prefix); at != std::string_view::npos; at = number.find(prefix, at + 1)) {
        const size_t year = at + prefix.size();
        const size_t digits = year + 5;
        if (digits >= number.size())
            return std::nullopt;
        const bool shaped = std::all_of(number.begin() + year, number.begin() + year + 4, isAsciiDigit) &&
                            number[year + 4] == '-' && isAsciiDigit(number[digits]);
        if (!shaped)
            continue;
        qint64 counter = 0;
        bool overflow = false;
        for (size_t i = digits; i < number.size() && isAsciiDigit(number[i]); ++i) {
            const int digit = number[i] - '0';
            if (counter > (std::numeric_limits<qint64>::max() - digit) / 10)
                overflow = true;
            else
                counter = counter * 10 + digit;
        }
        return overflow ? 0 : counter;
    }
    return std::nullopt;
}

// return_counter(number, prefix): counterIn as an SQL function, so one pass of SQLite over the
// numbers finds the highest without a row leaving it.
constexpr const char *kCounterFunction = "return_counter";

void counterFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    const auto *number = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const auto *prefix = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (!number || !prefix) {
        sqlite3_result_null(context);
        return;
    }
    const std::optional<qint64> counter =
        counterIn(std::string_view(number, size_t(sqlite3_value_bytes(argv[0]))), std::string_view(prefix));
    if (counter)
        sqlite3_result_int64(context, *counter);
    else
        sqlite3_result_null(context);
}

void registerCounterFunction(SqlConnection &c)
{
    const int rc = sqlite3_create_function_v2(c.handle(), kCounterFunction, 2,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                              &counterFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseException(
            QStringLiteral("Return numbering could not prepare: %1").arg(QString::fromUtf8(sqlite3_errmsg(c.handle()))),
            rc);
}

// ---- rows to records

ReturnRecord toRecord(const SalesReturn &r)
{
    return {ReturnKind::sales, r.id,         r.serverId,     r.returnNumber, r.orderId,
            r.contactId,       r.returnDate, r.status,       r.totalAmount,  r.taxAmount,
            r.reason,          r.notes,      r.refundMethod, r.synced,       r.createdAt};
}

ReturnRecord toRecord(const PurchaseReturn &r)
{
    return {ReturnKind::purchase,
            r.id,
            r.serverId,
            r.returnNumber,
            r.purchaseInvoiceId,
            r.contactId,
            r.returnDate,
            r.status,
            r.totalAmount,
            r.taxAmount,
            r.reason,
            r.notes,
            QString(),
            r.synced,
            r.createdAt};
}

ReturnRecordItem toItem(const SalesReturnItem &i)
{
    return {i.id,        i.salesReturnId, i.productId, i.variantId, i.productName, i.quantity,
            i.unitPrice, i.purchasePrice, i.tax,       i.discount,  i.total};
}

ReturnRecordItem toItem(const PurchaseReturnItem &i)
{
    return {i.id,  i.purchaseReturnId, i.productId, i.variantId, i.productName, i.quantity, i.unitPrice, 0.0,
            i.tax, i.discount,         i.total};
}

// Newest return date first; returns of one date in the order they were stored.
const QString kReturnOrder = u"return_date DESC"_qs;
const QString kReturnKey = u"rowid"_qs;

template <class Table>
std::vector<ReturnRecord> records(SqlConnection &c, const QString &where, const SqlArgs &args, const QString &orderBy)
{
    std::vector<ReturnRecord> out;
    for (const auto &row : c.select<Table>(where, args, orderBy))
        out.push_back(toRecord(row));
    return out;
}

std::vector<ReturnRecord> selectReturns(SqlConnection &c, ReturnKind kind, const QString &where, const SqlArgs &args,
                                        const QString &orderBy = kReturnOrder + u", "_qs + kReturnKey)
{
    return kind == ReturnKind::sales ? records<SalesReturnsTable>(c, where, args, orderBy)
                                     : records<PurchaseReturnsTable>(c, where, args, orderBy);
}

template <class Table> std::vector<ReturnRecordItem> items(SqlConnection &c, const char *parent, const QString &id)
{
    std::vector<ReturnRecordItem> out;
    for (const auto &row : c.select<Table>(text(parent) + u" = ?"_qs, {id}))
        out.push_back(toItem(row));
    return out;
}

std::vector<ReturnRecordItem> selectItems(SqlConnection &c, ReturnKind kind, const QString &returnId)
{
    const ReturnKindInfo &info = ReturnKindInfo::of(kind);
    return kind == ReturnKind::sales ? items<SalesReturnItemsTable>(c, info.parentColumn, returnId)
                                     : items<PurchaseReturnItemsTable>(c, info.parentColumn, returnId);
}

// ---- creating

double lineTotal(const ReturnItemInput &line)
{
    return line.quantity * line.unitPrice + line.tax - line.discount;
}

struct Totals
{
    double amount = 0.0;
    double tax = 0.0;
};

Totals totalsOf(const std::vector<ReturnItemInput> &lines)
{
    Totals t;
    for (const ReturnItemInput &line : lines) {
        t.amount += lineTotal(line);
        t.tax += line.tax;
    }
    return t;
}

void refuseFullyReturned(SqlConnection &c, const ReturnKindInfo &info, const std::optional<QString> &sourceId)
{
    if (!sourceId)
        return;
    const std::optional<SqlRow> source =
        c.selectFirst(u"SELECT return_status FROM "_qs + text(info.sourceTable) + u" WHERE id = ?"_qs, {*sourceId});
    if (!source || source->text(u"return_status") != u"full")
        return;
    throw InvoiceFullyReturnedException(info.kind == ReturnKind::sales
                                            ? u"This invoice has already been fully returned."_qs
                                            : u"This purchase invoice has already been fully returned."_qs);
}

// The columns both kinds of return share; each kind adds its own.
template <class Head> Head headOf(const ReturnDraft &d, const QString &id, const QString &number, const DateTime &now)
{
    const Totals totals = totalsOf(d.items);
    Head row = Head::insert(id, number, d.returnDate);
    row.contactId = d.contactId;
    row.status = u"draft"_qs;
    row.totalAmount = totals.amount;
    row.taxAmount = totals.tax;
    row.reason = d.reason;
    row.notes = d.notes;
    row.synced = false;
    row.createdAt = now;
    return row;
}

template <class Item> Item lineOf(const ReturnItemInput &line)
{
    Item item;
    item.id = newUuid();
    item.productId = line.productId;
    item.productName = line.productName;
    item.quantity = line.quantity;
    item.unitPrice = line.unitPrice;
    item.tax = line.tax;
    item.discount = line.discount;
    item.total = lineTotal(line);
    return item;
}

void insertSales(SqlConnection &c, const ReturnDraft &d, const QString &id, const QString &number, const DateTime &now)
{
    auto row = headOf<SalesReturnsCompanion>(d, id, number, now);
    row.orderId = d.sourceId;
    row.refundMethod = d.refundMethod;
    c.insert(row);
    for (const ReturnItemInput &line : d.items) {
        auto item = lineOf<SalesReturnItemsCompanion>(line);
        item.salesReturnId = id;
        item.purchasePrice = line.purchasePrice;
        c.insert(item);
    }
}

void insertPurchase(SqlConnection &c, const ReturnDraft &d, const QString &id, const QString &number,
                    const DateTime &now)
{
    auto row = headOf<PurchaseReturnsCompanion>(d, id, number, now);
    row.purchaseInvoiceId = d.sourceId;
    c.insert(row);
    for (const ReturnItemInput &line : d.items) {
        auto item = lineOf<PurchaseReturnItemsCompanion>(line);
        item.purchaseReturnId = id;
        c.insert(item);
    }
}

// A record a return names, as the server would be told of it.
struct Reference
{
    bool exists = false;
    std::optional<QString> serverId;
};

// `table` is one of this file's fixed names; the id is bound.
Reference referenceIn(SqlConnection &c, const char *table, const QString &id)
{
    const std::optional<SqlRow> row =
        c.selectFirst(u"SELECT server_id FROM "_qs + text(table) + u" WHERE id = ?"_qs, {id});
    if (!row)
        return {};
    const SqlValue &serverId = row->value(u"server_id");
    if (isNull(serverId) || sqlValueText(serverId).isEmpty())
        return {true, std::nullopt};
    return {true, sqlValueText(serverId)};
}

struct Body
{
    json payload;
    // Every record it names has a server id: it may be posted at once.
    bool resolved = true;
};

// A reference the return names by key. Known to the server: its server id. Only known here: its
// local id, which the push replaces with the server id once that has arrived (the change waits
// for it meanwhile), so the server's copy keeps the link. Unknown here too: left out.
void addReference(SqlConnection &c, Body &body, const char *key, const char *table, const std::optional<QString> &id)
{
    if (!id)
        return;
    const Reference ref = referenceIn(c, table, *id);
    if (ref.serverId) {
        body.payload[key] = PayloadResolver::serverIdJson(*ref.serverId);
        return;
    }
    body.resolved = false;
    if (ref.exists)
        body.payload[key] = id->toStdString();
}

void addOptionalText(json &payload, const char *key, const std::optional<QString> &value)
{
    if (value)
        payload[key] = value->toStdString();
}

Body buildBody(SqlConnection &c, const ReturnDraft &d, const QString &key)
{
    const bool sales = d.kind == ReturnKind::sales;
    Body body;
    body.payload = json::object();
    // The link to a purchase invoice exists only on the device.
    if (sales)
        addReference(c, body, "order_id", "orders", d.sourceId);
    addReference(c, body, "contact_id", "contacts", d.contactId);
    body.payload["return_date"] = d.returnDate.toLocal().toString().left(10).toStdString();
    if (sales)
        body.payload["refund_method"] = d.refundMethod.toStdString();
    addOptionalText(body.payload, "reason", d.reason);
    addOptionalText(body.payload, "notes", d.notes);
    json lines = json::array();
    for (const ReturnItemInput &line : d.items) {
        const Reference product = referenceIn(c, "products", line.productId);
        body.resolved = body.resolved && product.serverId.has_value();
        json item = json::object();
        item["product_id"] =
            product.serverId ? PayloadResolver::serverIdJson(*product.serverId) : json(line.productId.toStdString());
        item["quantity"] = line.quantity;
        item["unit_price"] = line.unitPrice;
        if (sales)
            item["purchase_price"] = line.purchasePrice;
        item["tax"] = line.tax;
        item["discount"] = line.discount;
        lines.push_back(std::move(item));
    }
    body.payload["items"] = std::move(lines);
    body.payload["idempotency_key"] = key.toStdString();
    return body;
}

// ---- approving and reversing

enum class Action { approve, reverse };

struct ActionRule
{
    const char *from;
    const char *to;
    const char *operation;
};

ActionRule ruleOf(Action action)
{
    return action == Action::approve ? ActionRule{"draft", "approved", "approve"}
                                     : ActionRule{"approved", "reversed", "reverse"};
}

// Thrown inside the write when the status guard changed no row.
[[noreturn]] void refuseAction(SqlConnection &c, const ReturnKindInfo &info, Action action, const QString &id)
{
    const std::optional<SqlRow> row =
        c.selectFirst(u"SELECT status FROM "_qs + text(info.table) + u" WHERE id = ?"_qs, {id});
    if (!row)
        throw notFound(info);
    const QString kind = text(info.logName);
    throw ReturnValidationException(action == Action::approve ? u"Only draft "_qs + kind + u"s can be approved"_qs
                                                              : u"Only approved "_qs + kind + u"s can be reversed"_qs);
}

// How a line's quantity moves the product's stock: a sales return brings goods back in on
// approval, a purchase return sends them out; a reversal undoes it.
double stockSign(ReturnKind kind, Action action)
{
    const double sign = DocumentEffects::returnTables(text(ReturnKindInfo::of(kind).entityType))->approvalSign;
    return action == Action::approve ? sign : -sign;
}

// The stock and the source's mark by the one rule the rollback of a refused return undoes them by.
void moveStock(SqlConnection &c, const ReturnKindInfo &info, const QString &id, double sign)
{
    DocumentEffects::moveReturnStock(c, *DocumentEffects::returnTables(text(info.entityType)), id, sign);
}

void markSource(SqlConnection &c, const ReturnKindInfo &info, const QString &sourceId, const DateTime &now)
{
    DocumentEffects::markReturnSource(c, *DocumentEffects::returnTables(text(info.entityType)), sourceId, now);
}

QString actionPath(ReturnKind kind, Action action, const std::optional<QString> &serverId, const QString &localId)
{
    QString id;
    if (serverId) {
        // A server id may never pass for the placeholder the push fills in.
        Endpoints::serverPathId(*serverId);
        id = *serverId;
    } else {
        id = u"%LOCAL_"_qs + localId + u'%';
    }
    if (kind == ReturnKind::sales)
        return action == Action::approve ? Endpoints::salesReturnApprove(id) : Endpoints::salesReturnReverse(id);
    return action == Action::approve ? Endpoints::purchaseReturnApprove(id) : Endpoints::purchaseReturnReverse(id);
}

std::optional<QString> storedServerId(const SqlRow &row)
{
    const SqlValue &value = row.value(u"server_id");
    if (isNull(value) || sqlValueText(value).isEmpty())
        return std::nullopt;
    return sqlValueText(value);
}

DirectPost::Store markSynced(const ReturnKindInfo &info, const QString &id)
{
    return [table = text(info.table), id](SqlConnection &c) {
        c.execute(u"UPDATE "_qs + table + u" SET synced = 1 WHERE id = ?"_qs, {id});
        c.markTablesChanged({table});
    };
}

// ---- what is left to return

// What of each product the source's draft and approved returns took back.
QHash<QString, double> returnedByProduct(SqlConnection &c, const ReturnKindInfo &info, const QString &sourceId)
{
    QHash<QString, double> returned;
    const SqlRows rows = c.select(
        u"SELECT i.product_id AS product_id, SUM(i.quantity) AS q FROM "_qs + text(info.itemsTable) + u" i JOIN "_qs +
            text(info.table) + u" r ON r.id = i."_qs + text(info.parentColumn) + u" WHERE r."_qs +
            text(info.sourceColumn) + u" = ? AND r.status IN ('draft', 'approved') GROUP BY i.product_id"_qs,
        {sourceId});
    for (const SqlRow &row : rows)
        returned.insert(row.text(u"product_id"), row.real(u"q"));
    return returned;
}

// What is left of one source line once the product's returned quantity has been taken from its
// earlier lines; takes this line's share from `returned`.
double leftOf(double quantity, double &returned)
{
    const double taken = std::clamp(returned, 0.0, quantity);
    returned -= taken;
    return quantity - taken;
}

std::optional<std::pair<QString, QString>> contactNamed(SqlConnection &c, const std::optional<QString> &id)
{
    if (!id || id->isEmpty())
        return std::nullopt;
    const std::optional<Contact> contact = c.selectSingle<ContactsTable>(u"id = ?"_qs, {*id});
    if (!contact)
        return std::nullopt;
    return std::pair{contact->id, contact->name};
}

void setParty(ReturnSource &source, SqlConnection &c, const std::optional<QString> &partyId)
{
    if (const auto party = contactNamed(c, partyId)) {
        source.partyId = party->first;
        source.partyName = party->second;
    }
}

std::optional<ReturnSource> salesSource(SqlConnection &c, const QString &orderId)
{
    const std::optional<Order> order = c.selectSingle<OrdersTable>(u"id = ?"_qs, {orderId});
    if (!order)
        return std::nullopt;
    ReturnSource source;
    source.kind = ReturnKind::sales;
    source.id = order->id;
    source.reference = OrderText::serverReference(*order, false).mid(1);
    source.amount = order->orderAmount;
    source.date = order->createdAt;
    source.returnStatus = order->returnStatus;
    if (source.returnStatus == u"full")
        return source;
    QHash<QString, double> returned = returnedByProduct(c, ReturnKindInfo::of(ReturnKind::sales), orderId);
    for (const OrderItem &line : c.select<OrderItemsTable>(u"order_id = ?"_qs, {orderId}, u"rowid"_qs)) {
        if (!(line.quantity > 0))
            continue;
        const double left = leftOf(line.quantity, returned[line.productId]);
        if (left <= kQuantityTolerance)
            continue;
        source.remaining.push_back({line.productId, line.productName, left, line.price, line.purchasePrice, 0.0, 0.0});
    }
    setParty(source, c, order->customerId);
    return source;
}

std::optional<ReturnSource> purchaseSource(SqlConnection &c, const QString &invoiceId)
{
    const std::optional<PurchaseInvoice> invoice = c.selectSingle<PurchaseInvoicesTable>(u"id = ?"_qs, {invoiceId});
    if (!invoice)
        return std::nullopt;
    ReturnSource source;
    source.kind = ReturnKind::purchase;
    source.id = invoice->id;
    source.reference = invoice->invoiceNumber;
    source.amount = invoice->total;
    source.date = invoice->invoiceDate;
    source.returnStatus = invoice->returnStatus;
    if (source.returnStatus == u"full")
        return source;
    QHash<QString, double> returned = returnedByProduct(c, ReturnKindInfo::of(ReturnKind::purchase), invoiceId);
    const auto lines = c.select<PurchaseInvoiceItemsTable>(u"purchase_invoice_id = ?"_qs, {invoiceId}, u"rowid"_qs);
    for (const PurchaseInvoiceItem &line : lines) {
        if (!(line.quantity > 0))
            continue;
        const double left = leftOf(line.quantity, returned[line.productId]);
        if (left <= kQuantityTolerance)
            continue;
        const std::optional<SqlRow> product =
            c.selectFirst(u"SELECT name FROM products WHERE id = ?"_qs, {line.productId});
        const QString name = product ? product->text(u"name") : u"Product "_qs + line.productId.left(6);
        source.remaining.push_back({line.productId, name, left, line.unitPrice, line.unitPrice, 0.0, 0.0});
    }
    setParty(source, c, invoice->supplierId);
    return source;
}

} // namespace

ReturnRepository::ReturnRepository(AppScope &scope) : m_scope(scope), m_now([] { return DateTime::now(); }) {}

QCoro::Task<std::vector<ReturnRecord>> ReturnRepository::getReturns(ReturnKind kind, std::optional<QString> status)
{
    const bool filtered = status && !status->isEmpty();
    auto reading = m_scope.appDatabase().run([kind, filtered, status](SqlConnection &c) {
        return filtered ? selectReturns(c, kind, u"status = ?"_qs, {*status}) : selectReturns(c, kind, {}, {});
    });
    co_return co_await reading;
}

QCoro::Task<std::optional<ReturnRecord>> ReturnRepository::getReturnById(ReturnKind kind, QString id)
{
    auto reading = m_scope.appDatabase().run([kind, id](SqlConnection &c) -> std::optional<ReturnRecord> {
        std::vector<ReturnRecord> found = selectReturns(c, kind, u"id = ?"_qs, {id});
        if (found.empty())
            return std::nullopt;
        return std::move(found.front());
    });
    co_return co_await reading;
}

QCoro::Task<std::vector<ReturnRecordItem>> ReturnRepository::getReturnItems(ReturnKind kind, QString returnId)
{
    auto indexing = m_indexes.ensure(m_scope.appDatabase());
    co_await indexing;
    auto reading =
        m_scope.appDatabase().run([kind, returnId](SqlConnection &c) { return selectItems(c, kind, returnId); });
    co_return co_await reading;
}

QCoro::Task<std::optional<ReturnWithItems>> ReturnRepository::getReturnWithItems(ReturnKind kind, QString id)
{
    auto indexing = m_indexes.ensure(m_scope.appDatabase());
    co_await indexing;
    auto reading = m_scope.appDatabase().run([kind, id](SqlConnection &c) -> std::optional<ReturnWithItems> {
        std::vector<ReturnRecord> found = selectReturns(c, kind, u"id = ?"_qs, {id});
        if (found.empty())
            return std::nullopt;
        return ReturnWithItems{std::move(found.front()), selectItems(c, kind, id)};
    });
    co_return co_await reading;
}

PagedSelect ReturnRepository::listSelect(ReturnKind kind, const std::optional<QString> &status)
{
    PagedSelect select;
    select.table = text(ReturnKindInfo::of(kind).table);
    if (status && !status->isEmpty()) {
        select.where = u"status = ?"_qs;
        select.args = {*status};
    }
    select.orderBy = kReturnOrder;
    select.key = kReturnKey;
    return select;
}

std::vector<ReturnRecord> ReturnRepository::listPage(SqlConnection &c, ReturnKind kind, const PagedSelect &select,
                                                     int page, int pageSize)
{
    return selectReturns(c, kind, select.where, select.args, select.pageClause(page, pageSize));
}

QStringList ReturnRepository::listTables(ReturnKind kind)
{
    const ReturnKindInfo &info = ReturnKindInfo::of(kind);
    return {text(info.table), text(info.itemsTable)};
}

QString ReturnRepository::nextNumber(SqlConnection &c, ReturnKind kind, const DateTime &now)
{
    const ReturnKindInfo &info = ReturnKindInfo::of(kind);
    const QString prefix = text(info.numberPrefix);
    const QString sql = u"SELECT MAX("_qs + QString::fromLatin1(kCounterFunction) +
                        u"(return_number, ?)) AS n FROM "_qs + text(info.table);
    const auto highest = [&] {
        const std::optional<SqlRow> row = c.selectFirst(sql, {prefix});
        return row && !isNull(row->value(u"n")) ? row->integer(u"n") : qint64(0);
    };
    qint64 counter = 0;
    try {
        counter = highest();
    } catch (const DatabaseException &) {
        // The first numbering on this connection: the function is not known to it yet.
        registerCounterFunction(c);
        counter = highest();
    }
    // Unsigned, so the counter after the largest 64-bit one is still its successor.
    const quint64 next = quint64(counter) + 1;
    return prefix + now.toLocal().toString().left(4) + u'-' + QString::number(next).rightJustified(5, u'0');
}

QCoro::Task<std::optional<ReturnSource>> ReturnRepository::loadSource(ReturnKind kind, QString sourceId)
{
    auto indexing = m_indexes.ensure(m_scope.appDatabase());
    co_await indexing;
    auto reading = m_scope.appDatabase().run([kind, sourceId](SqlConnection &c) {
        return kind == ReturnKind::sales ? salesSource(c, sourceId) : purchaseSource(c, sourceId);
    });
    co_return co_await reading;
}

QCoro::Task<std::vector<Order>> ReturnRepository::recentCompletedOrders(int limit)
{
    auto reading = m_scope.appDatabase().run([limit](SqlConnection &c) {
        return c.select<OrdersTable>(u"order_status = 'completed'"_qs, {}, u"created_at DESC"_qs, std::max(limit, 0));
    });
    co_return co_await reading;
}

QCoro::Task<std::vector<Contact>> ReturnRepository::parties(ReturnKind kind)
{
    const QString where = kind == ReturnKind::sales ? u"is_customer = 1"_qs : u"is_supplier = 1"_qs;
    auto reading =
        m_scope.appDatabase().run([where](SqlConnection &c) { return c.select<ContactsTable>(where, {}, u"name"_qs); });
    co_return co_await reading;
}

QCoro::Task<std::vector<Product>> ReturnRepository::activeProducts()
{
    auto reading = m_scope.appDatabase().run(
        [](SqlConnection &c) { return c.select<ProductsTable>(u"active = 1"_qs, {}, u"name"_qs); });
    co_return co_await reading;
}

QCoro::Task<QString> ReturnRepository::createReturn(ReturnDraft draft)
{
    const ReturnKindInfo &info = ReturnKindInfo::of(draft.kind);
    if (draft.items.empty())
        throw ReturnValidationException(title(info) + u" must have at least one item"_qs);
    const QString id = newUuid();
    const QString key = newUuid();
    const DateTime now = m_now();

    // The number is taken inside the write, so two creates of a kind can never share one.
    // Whatever becomes of the post, the change is already safe in the queue.
    auto writing = [&info, draft, id, key, now](SqlConnection &c) -> DirectPost::Change {
        refuseFullyReturned(c, info, draft.sourceId);
        const QString number = nextNumber(c, draft.kind, now);
        if (draft.kind == ReturnKind::sales)
            insertSales(c, draft, id, number, now);
        else
            insertPurchase(c, draft, id, number, now);
        // The key lives outside the typed row; the pull matches the server's copy by it.
        c.execute(u"UPDATE "_qs + text(info.table) + u" SET idempotency_key = ? WHERE id = ?"_qs, {key, id});
        Body body = buildBody(c, draft, key);
        QueuedChange change(text(info.endpoint), id, text(info.entityType), u"POST"_qs, u"create"_qs,
                            QString::fromStdString(body.payload.dump()), 0, key);
        return {std::move(change), body.resolved, std::move(body.payload)};
    };
    DirectPost::Answers answers;
    answers.component = kReturnLog;
    answers.accepted = [&info, id](const DirectPostAnswer &answer) -> DirectPost::Store {
        // Marked synced without a server id, the return's approval could not be sent until a
        // pull claimed it: the queue sends it once more under the same key, and the server's
        // replay of that key names it.
        const QString entityType = text(info.entityType);
        const std::optional<QString> serverId = ServerIdWriteBack::returnServerId(entityType, answer.body);
        if (!serverId) {
            qWarning().noquote() << kReturnLog + text(info.logName) +
                                        u" accepted without a readable id, left queued: "_qs +
                                        ServerIdWriteBack::previewResponse(answer.body).value_or(QString());
            return {};
        }
        qInfo().noquote() << kReturnLog + text(info.logName) + u" created, serverId="_qs + *serverId;
        return [&info, entityType, id, serverId = *serverId, body = answer.body](SqlConnection &c) {
            markSynced(info, ServerIdWriteBack::storeServerId(c, entityType, id, serverId, body))(c);
        };
    };
    // Kept, a draft the server will never take could still be approved here, moving stock
    // behind an approval that waits for good for its creation.
    answers.undoRefused = [&info, id](SqlConnection &c) {
        c.execute(u"DELETE FROM "_qs + text(info.itemsTable) + u" WHERE "_qs + text(info.parentColumn) + u" = ?"_qs,
                  {id});
        c.execute(u"DELETE FROM "_qs + text(info.table) + u" WHERE id = ?"_qs, {id});
        c.markTablesChanged(ReturnRepository::listTables(info.kind));
    };
    auto posting = DirectPost::postOrQueue(m_scope, std::move(writing), std::move(answers));
    const DirectPost::Outcome outcome = co_await posting;
    if (outcome.road == DirectPost::Road::refused)
        throw ReturnValidationException(
            DirectPost::messageOf(outcome.answer, u"Server rejected "_qs + text(info.logName)));
    co_return id;
}

QCoro::Task<void> ReturnRepository::approveReturn(ReturnKind kind, QString id)
{
    auto acting = act(kind, std::move(id), true);
    co_await acting;
}

QCoro::Task<void> ReturnRepository::reverseReturn(ReturnKind kind, QString id)
{
    auto acting = act(kind, std::move(id), false);
    co_await acting;
}

QCoro::Task<void> ReturnRepository::act(ReturnKind kind, QString id, bool approving)
{
    auto indexing = m_indexes.ensure(m_scope.appDatabase());
    co_await indexing;
    const ReturnKindInfo &info = ReturnKindInfo::of(kind);
    const Action action = approving ? Action::approve : Action::reverse;
    const ActionRule rule = ruleOf(action);

    // Whether the server can be told at once is settled inside the write, by the server id
    // the return holds there.
    const DateTime now = m_now();
    // The queue gives a reversal a key all the same; the direct post must carry that very key, or
    // a reversal whose answer was lost comes back to the server as a new request, is refused (the
    // return is no longer approved) and the refusal rejects the return on this device.
    const QString key = approving ? text(info.approveKeyPrefix) + id : newUuid();

    // The status guard is the write itself: of two actions started together only one finds the
    // status it needs, so stock moves once.
    auto writing = [&info, kind, action, rule, id, now, key](SqlConnection &c) -> DirectPost::Change {
        const QString table = text(info.table);
        const int changed =
            c.execute(u"UPDATE "_qs + table + u" SET status = ?, synced = 0 WHERE id = ? AND status = ?"_qs,
                      {text(rule.to), id, text(rule.from)});
        if (changed == 0)
            refuseAction(c, info, action, id);
        c.markTablesChanged({table});
        const SqlRow row = *c.selectFirst(u"SELECT server_id, "_qs + text(info.sourceColumn) +
                                              u" AS source_id FROM "_qs + table + u" WHERE id = ?"_qs,
                                          {id});
        moveStock(c, info, id, stockSign(kind, action));
        const SqlValue &sourceId = row.value(u"source_id");
        if (!isNull(sourceId) && !sqlValueText(sourceId).isEmpty())
            markSource(c, info, sqlValueText(sourceId), now);

        const std::optional<QString> serverId = storedServerId(row);
        QueuedChange change(actionPath(kind, action, serverId, id), id, text(info.entityType), u"POST"_qs,
                            text(rule.operation), QString::fromStdString(json{{"local_id", id.toStdString()}}.dump()),
                            1, key);
        // Posted without a body, once the server knows the return.
        return {std::move(change), serverId.has_value(), std::nullopt};
    };
    DirectPost::Answers answers;
    answers.component = kReturnLog;
    answers.accepted = [&info, id](const DirectPostAnswer &) { return markSynced(info, id); };
    auto posting = DirectPost::postOrQueue(m_scope, std::move(writing), std::move(answers));
    co_await posting;
}

QCoro::Task<QString> ReturnRepository::createSalesReturn(std::optional<QString> contactId,
                                                         std::vector<ReturnItemInput> items,
                                                         std::optional<QString> notes, std::optional<QString> orderId,
                                                         std::optional<QString> reason, QString refundMethod,
                                                         DateTime returnDate)
{
    auto creating = createReturn({ReturnKind::sales, std::move(contactId), std::move(items), std::move(notes),
                                  std::move(orderId), std::move(reason), std::move(refundMethod), returnDate});
    co_return co_await creating;
}

QCoro::Task<QString> ReturnRepository::createPurchaseReturn(std::optional<QString> contactId,
                                                            std::vector<ReturnItemInput> items,
                                                            std::optional<QString> notes,
                                                            std::optional<QString> purchaseInvoiceId,
                                                            std::optional<QString> reason, DateTime returnDate)
{
    auto creating = createReturn({ReturnKind::purchase, std::move(contactId), std::move(items), std::move(notes),
                                  std::move(purchaseInvoiceId), std::move(reason), QString(), returnDate});
    co_return co_await creating;
}
