#include "features/pos/data/order_service.h"

#include "accounts_table.h"
#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/api/http_error.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/direct_post.h"
#include "core/sync/number_pool_service.h"
#include "core/sync/server_id_write_back.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/connectivity_monitor.h"
#include "core/utils/current_error.h"
#include "core/utils/iso_time.h"
#include "core/utils/json_text.h"
#include "core/utils/new_uuid.h"
#include "core/utils/number_text.h"
#include "features/accounts/data/account_repository.h"
#include "features/pos/data/variant_lookup.h"
#include "features/vouchers/data/voucher_repository.h"
#include "orders_table.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <exception>

namespace {

using json = nlohmann::ordered_json;

const QString placeOrderPath = QStringLiteral("/pos/place/order");

QString joined(const QStringList &names)
{
    return names.join(u", "_qs);
}

// A text of decimal digits that fits a signed 64-bit integer, as that integer.
std::optional<qint64> wholeNumber(const QString &text)
{
    static const QRegularExpression digits(u"^[0-9]{1,18}\\z"_qs);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

// An id sent as an integer when it is a whole number, else as the text it is.
json idValue(const QString &id)
{
    if (const auto n = wholeNumber(id))
        return *n;
    return id.toStdString();
}

// Trailing digits of an issued number, as the server reserved it; none when it ends otherwise.
std::optional<qint64> trailingNumber(const QString &number)
{
    static const QRegularExpression tail(u"([0-9]+)\\z"_qs);
    const QRegularExpressionMatch m = tail.match(number);
    if (!m.hasMatch())
        return std::nullopt;
    QString digits = m.captured(1);
    // Leading zeros are padding; a run longer than an integer holds is no reservation.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    return wholeNumber(digits);
}

// What the database tells about each line, read once before anything is sent.
struct LineFacts
{
    std::optional<Product> product;
    std::optional<ProductVariant> variant;
    // Another variant row of the product with the same name that the server knows.
    std::optional<QString> namedVariantServerId;
    std::optional<QString> unitServerId;
};

struct SaleFacts
{
    std::vector<LineFacts> lines;
    json cashType = 0;
    json userId = 0;
};

SaleFacts readFacts(SqlConnection &c, const std::vector<CartItem> &items, const std::optional<QString> &customerId)
{
    SaleFacts facts;
    facts.lines.reserve(items.size());
    for (const CartItem &item : items) {
        LineFacts line;
        line.product = c.selectSingle<ProductsTable>(u"id = ?"_qs, {item.productId});
        if (item.variantId) {
            line.variant = c.selectSingle<ProductVariantsTable>(u"id = ?"_qs, {*item.variantId});
            if (item.variantName) {
                const auto named = c.selectFirst(u"SELECT server_id FROM product_variants WHERE product_id = ? AND "
                                                 u"name = ? AND server_id IS NOT NULL LIMIT 1"_qs,
                                                 {item.productId, *item.variantName});
                if (named)
                    line.namedVariantServerId = named->text(u"server_id");
            }
        }
        if (item.unitId && item.conversionFactor != 1) {
            const auto unit = c.selectFirst(u"SELECT server_id FROM units WHERE id = ?"_qs, {*item.unitId});
            if (unit && !isNull(unit->value(u"server_id")))
                line.unitServerId = unit->text(u"server_id");
        }
        facts.lines.push_back(std::move(line));
    }
    // "type" and "user_id" fall back rather than fail the sale.
    try {
        const SqlRows cash = c.select(u"SELECT server_id FROM accounts WHERE default_for = 'main_cash'"_qs);
        if (cash.size() == 1 && !isNull(cash.front().value(u"server_id"))) {
            if (const auto n = wholeNumber(cash.front().text(u"server_id")))
                facts.cashType = *n;
        }
    } catch (...) {
        qWarning().noquote() << u"OrderService: main cash lookup failed: "_qs + currentError();
    }
    if (customerId) {
        facts.userId = customerId->toStdString();
        try {
            const auto contact = c.selectFirst(u"SELECT server_id FROM contacts WHERE id = ?"_qs, {*customerId});
            if (contact && !isNull(contact->value(u"server_id")) && !contact->text(u"server_id").isEmpty())
                facts.userId = idValue(contact->text(u"server_id"));
        } catch (...) {
            qWarning().noquote() << u"OrderService: customer lookup failed: "_qs + currentError();
        }
    }
    return facts;
}

// The stock a line is checked against: the product's, or its variant's (0 when that is gone).
double availableFor(const CartItem &item, const LineFacts &facts)
{
    if (item.variantId)
        return facts.variant ? facts.variant->quantity : 0;
    return facts.product ? facts.product->quantity : 0;
}

// The server's id for the order in a reply that took it.
std::optional<QString> orderServerId(const std::optional<json> &body)
{
    if (!body || !body->is_object())
        return std::nullopt;
    for (const char *key : {"order_id", "id"}) {
        const auto it = body->find(key);
        if (it != body->end() && !it->is_null())
            return ServerIdWriteBack::serverIdText(*it);
    }
    const auto data = body->find("data");
    if (data == body->end() || !data->is_object())
        return std::nullopt;
    for (const char *key : {"id", "order_id"}) {
        const auto it = data->find(key);
        if (it != data->end() && !it->is_null())
            return ServerIdWriteBack::serverIdText(*it);
    }
    return std::nullopt;
}

// One default account by role; none when there is none or the lookup fails.
QCoro::Task<std::optional<Account>> accountFor(AccountRepository &accounts, QString role)
{
    try {
        auto found = accounts.getDefaultAccount(std::move(role));
        co_return co_await found;
    } catch (...) {
        qWarning().noquote() << u"OrderService: account lookup failed: "_qs + currentError();
    }
    co_return std::nullopt;
}

// Before the transaction: the stock every line needs is there, in base units.
void recheckStock(SqlConnection &c, const std::vector<CartItem> &items)
{
    for (const CartItem &item : items) {
        const auto row =
            item.variantId ? c.selectFirst(u"SELECT quantity FROM product_variants WHERE id = ?"_qs, {*item.variantId})
                           : c.selectFirst(u"SELECT quantity FROM products WHERE id = ?"_qs, {item.productId});
        const double needed = item.baseQuantity();
        if (!row)
            throw InsufficientStockException(item.displayName(), 0, needed);
        const double stock = row->real(u"quantity");
        if (stock < needed)
            throw InsufficientStockException(item.displayName(), stock, needed);
    }
}

// A product with variants holds what its active variants hold.
void sumVariantStock(SqlConnection &c, const QString &productId)
{
    c.execute(u"UPDATE products SET quantity = (SELECT COALESCE(SUM(quantity), 0) FROM product_variants WHERE "
              u"product_id = ? AND active = 1) WHERE id = ?"_qs,
              {productId, productId});
    c.markTablesChanged({ProductsTable::sqlName()});
}

// The order, its items and the stock they take, inside the caller's transaction.
void writeSale(SqlConnection &c, const std::vector<CartItem> &items, const OrdersCompanion &order,
               const QString &localId)
{
    recheckStock(c, items);
    c.insert(order);
    for (const CartItem &item : items) {
        OrderItemsCompanion row = OrderItemsCompanion::insert(newUuid(), localId, item.productId, item.displayName(),
                                                              item.quantity, item.price);
        row.variantId = item.variantId;
        row.purchasePrice = item.purchasePrice;
        row.tax = item.lineTax();
        row.discount = item.discount * item.quantity;
        row.unitId = item.unitId;
        row.unitQuantity = std::optional<double>(item.quantity);
        row.conversionFactor =
            item.conversionFactor != 1 ? std::optional<double>(item.conversionFactor) : std::optional<double>();
        c.insert(row);
        const double amount = item.baseQuantity();
        if (!item.variantId) {
            const int changed =
                c.execute(u"UPDATE products SET quantity = quantity - ? WHERE id = ? AND quantity >= ?"_qs,
                          {amount, item.productId, amount});
            c.markTablesChanged({ProductsTable::sqlName()});
            if (changed == 0)
                throw InsufficientStockException(item.productName, 0, amount);
            continue;
        }
        // A variant short of stock fails the sale as a product does; it never goes on unrecorded.
        const int changed =
            c.execute(u"UPDATE product_variants SET quantity = quantity - ? WHERE id = ? AND quantity >= ?"_qs,
                      {amount, *item.variantId, amount});
        c.markTablesChanged({ProductVariantsTable::sqlName()});
        if (changed == 0)
            throw InsufficientStockException(item.displayName(), 0, amount);
        sumVariantStock(c, item.productId);
    }
}

// A sale the server refused, taken off the device inside the transaction that removes its queue
// row: its stock back on the shelf, in the amounts writeSale took, and its rows gone.
void undoRefusedSale(SqlConnection &c, const std::vector<CartItem> &items, const QString &localId)
{
    for (const CartItem &item : items) {
        const double amount = item.baseQuantity();
        if (!item.variantId) {
            c.execute(u"UPDATE products SET quantity = quantity + ? WHERE id = ?"_qs, {amount, item.productId});
            c.markTablesChanged({ProductsTable::sqlName()});
            continue;
        }
        c.execute(u"UPDATE product_variants SET quantity = quantity + ? WHERE id = ?"_qs, {amount, *item.variantId});
        c.markTablesChanged({ProductVariantsTable::sqlName()});
        sumVariantStock(c, item.productId);
    }
    c.deleteWhere<OrderItemsTable>(u"order_id = ?"_qs, {localId});
    c.deleteWhere<OrdersTable>(u"id = ?"_qs, {localId});
}

// The receipt voucher of a sale the server did not take, numbered and checked.
struct PosVoucher
{
    ApprovedVoucherDraft draft;
    QString logLine;
};

QCoro::Task<std::optional<PosVoucher>> preparePosVoucher(AppScope &scope, std::vector<CartItem> items,
                                                         std::optional<QString> customerId, QString orderId,
                                                         QString method, double grandTotal, double paidAmount)
{
    if (!(grandTotal > 0))
        co_return std::nullopt;
    AccountRepository &accounts = scope.service<AccountRepository>();
    std::optional<Account> money;
    if (method == u"bank_transfer") {
        auto bank = accountFor(accounts, u"main_bank"_qs);
        money = co_await bank;
    }
    if (!money) {
        auto cash = accountFor(accounts, u"main_cash"_qs);
        money = co_await cash;
    }
    auto revenueLookup = accountFor(accounts, u"sales_revenue"_qs);
    const std::optional<Account> revenue = co_await revenueLookup;
    auto receivableLookup = accountFor(accounts, u"accounts_receivable"_qs);
    const std::optional<Account> receivable = co_await receivableLookup;
    auto cogsLookup = accountFor(accounts, u"cogs"_qs);
    const std::optional<Account> cogs = co_await cogsLookup;
    auto inventoryLookup = accountFor(accounts, u"inventory"_qs);
    const std::optional<Account> inventory = co_await inventoryLookup;
    if (!money || !revenue) {
        qWarning().noquote() << u"OrderService: Cannot create voucher — missing default accounts"_qs;
        co_return std::nullopt;
    }

    const double paid = std::clamp(paidAmount, 0.0, grandTotal);
    const double remaining = grandTotal - paid;
    double costOfGoods = 0;
    for (const CartItem &item : items)
        costOfGoods += item.purchasePrice * item.quantity;
    const QString shortId = orderId.left(8);
    const QString sale = u"POS Sale #"_qs + shortId;

    std::vector<VoucherItemInput> lines;
    auto line = [&lines](const Account &account, double debit, double credit, QString description) {
        VoucherItemInput input;
        input.accountId = account.id;
        input.accountName = account.name;
        input.debit = debit;
        input.credit = credit;
        input.description = std::move(description);
        lines.push_back(std::move(input));
    };
    if (paid > 0)
        line(*money, paid, 0, sale);
    if (remaining > 0 && receivable)
        line(*receivable, remaining, 0, sale + u" - Receivable"_qs);
    line(*revenue, 0, grandTotal, sale);
    if (costOfGoods > 0 && cogs && inventory) {
        line(*cogs, costOfGoods, 0, u"COGS - "_qs + sale);
        line(*inventory, 0, costOfGoods, u"Inventory - "_qs + sale);
    }

    auto preparing =
        scope.service<VoucherRepository>().prepareApproved(customerId, sale, std::move(lines), DateTime::now());
    ApprovedVoucherDraft draft = co_await preparing;
    PosVoucher voucher;
    voucher.draft = std::move(draft);
    voucher.logLine = u"OrderService: voucher created+approved for POS sale %1 (paid=%2, remaining=%3, cogs=%4)"_qs.arg(
        orderId, NumberText::write(paid), NumberText::write(remaining), NumberText::write(costOfGoods));
    co_return voucher;
}

// The offline sale's voucher, or none: a failure to make it does not fail the sale.
QCoro::Task<std::optional<PosVoucher>> posVoucherOrNone(AppScope &scope, std::vector<CartItem> items,
                                                        std::optional<QString> customerId, QString orderId,
                                                        QString method, double grandTotal, double paidAmount)
{
    try {
        auto preparing = preparePosVoucher(scope, std::move(items), std::move(customerId), std::move(orderId),
                                           std::move(method), grandTotal, paidAmount);
        co_return co_await preparing;
    } catch (...) {
        qWarning().noquote() << u"OrderService: voucher creation failed (non-fatal): "_qs + currentError();
    }
    co_return std::nullopt;
}

// Books the voucher inside the caller's transaction; its failure leaves the rest of it standing.
void bookPosVoucher(SqlConnection &c, SyncQueueDao::Writer &queue, const PosVoucher &voucher)
{
    try {
        VoucherRepository::createApproved(c, queue, voucher.draft);
        qInfo().noquote() << voucher.logLine;
    } catch (...) {
        qWarning().noquote() << u"OrderService: voucher creation failed (non-fatal): "_qs + currentError();
    }
}

} // namespace

SyncRequiredException::SyncRequiredException(QStringList productNames)
    : std::runtime_error(
          (u"Please sync data before placing orders. Unsynced: "_qs + joined(productNames)).toStdString()),
      m_productNames(std::move(productNames))
{
}

InsufficientStockException::InsufficientStockException(QString productName, double available, double requested)
    : std::runtime_error((u"Insufficient stock for "_qs + productName + u" (available: "_qs +
                          NumberText::write(available) + u", requested: "_qs + NumberText::write(requested) + u')')
                             .toStdString()),
      m_productName(std::move(productName)), m_available(available), m_requested(requested)
{
}

ServerRejectionException::ServerRejectionException(int statusCode, QString message)
    : std::runtime_error(
          (u"Server rejected order ("_qs + QString::number(statusCode) + u"): "_qs + message).toStdString()),
      m_statusCode(statusCode), m_message(std::move(message))
{
}

std::optional<QString> OrderService::extractErrorMessage(const json &body)
{
    if (body.is_null())
        return std::nullopt;
    if (body.is_string())
        return QString::fromStdString(body.get<std::string>());
    if (!body.is_object())
        return QString::fromStdString(body.dump());
    for (const char *key : {"message", "error"}) {
        const auto it = body.find(key);
        if (it != body.end() && !it->is_null())
            return jsonText(*it);
    }
    return QString::fromStdString(body.dump());
}

QCoro::Task<QString> OrderService::placeOrder(CartState cart, double paidAmount, OrderSelections selections)
{
    // 1. The order's identity.
    const QString localId = newUuid();
    const DateTime createdAt = DateTime::now();
    const QString method = selections.paymentMethod;
    const std::optional<QString> customerId = selections.customerId;
    const std::optional<QString> couponCode =
        selections.couponCode.isEmpty() ? std::nullopt : std::optional<QString>(selections.couponCode);
    const std::vector<CartItem> items = cart.items;
    qInfo().noquote() << u"OrderService: placeOrder called, %1 items"_qs.arg(items.size());

    auto reading =
        m_scope.appDatabase().run([items, customerId](SqlConnection &c) { return readFacts(c, items, customerId); });
    const SaleFacts facts = co_await reading;

    // 2. Every product must be known to the server.
    QStringList unsynced;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto &product = facts.lines[i].product;
        if (!product || !product->serverId || product->serverId->isEmpty())
            unsynced << items[i].productName;
    }
    if (!unsynced.isEmpty()) {
        qWarning().noquote() << u"OrderService: ABORT — unsynced products: ["_qs + joined(unsynced) + u']';
        throw SyncRequiredException(unsynced);
    }

    // 3. Stock, in base units: a box of 12 takes 12 off the shelf.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double available = availableFor(items[i], facts.lines[i]);
        const double needed = items[i].baseQuantity();
        if (available < needed) {
            qWarning().noquote() << u"OrderService: ABORT — insufficient stock for "_qs + items[i].displayName() +
                                        u": have "_qs + NumberText::write(available) + u", need "_qs +
                                        NumberText::write(needed);
            throw InsufficientStockException(items[i].displayName(), available, needed);
        }
    }

    // 6. The lines, each variant with the server's id for it.
    json cartLines = json::array();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CartItem &item = items[i];
        const LineFacts &line = facts.lines[i];
        qInfo().noquote() << u"OrderService: item \"%1\" productId=%2 variantId=%3 qty=%4 price=%5"_qs.arg(
            item.displayName(), item.productId, item.variantId.value_or(u"null"_qs), NumberText::write(item.quantity),
            NumberText::write(item.price));
        json object;
        object["id"] = line.product->serverId->toStdString();
        object["quantity"] = item.quantity;
        object["price"] = item.price;
        object["purchase_price"] = item.purchasePrice;
        object["tax"] = item.lineTax();
        object["discount"] = item.discount * item.quantity;
        if (item.variantId) {
            const QString variantName = item.variantName.value_or(QString());
            std::optional<QString> serverId;
            if (item.variantServerId && !item.variantServerId->isEmpty()) {
                serverId = item.variantServerId;
                qInfo().noquote() << u"OrderService: variant \"%1\" step1(cart)=%2"_qs.arg(variantName, *serverId);
            }
            if (!serverId && line.variant && line.variant->serverId && !line.variant->serverId->isEmpty()) {
                serverId = line.variant->serverId;
                qInfo().noquote() << u"OrderService: variant step2(db)="_qs + *serverId;
            }
            if (!serverId && line.namedVariantServerId && !line.namedVariantServerId->isEmpty()) {
                serverId = line.namedVariantServerId;
                qInfo().noquote() << u"OrderService: variant step3(db-name)="_qs + *serverId;
            }
            if (!serverId) {
                try {
                    const QString path =
                        u"/product-variant/by-product/"_qs + Endpoints::pathId(*line.product->serverId);
                    std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
                    auto asked = client->get(path);
                    const HttpResponse reply = co_await asked;
                    serverId = serverIdOfVariantNamed(parseVariantsByProduct(reply.body), variantName);
                    if (serverId) {
                        const QString variantId = *item.variantId;
                        const QString found = *serverId;
                        auto saving = m_scope.appDatabase().run([variantId, found](SqlConnection &c) {
                            ProductVariantsCompanion known;
                            known.serverId = found;
                            c.update(known, u"id = ?"_qs, {variantId});
                        });
                        co_await saving;
                        qInfo().noquote() << u"OrderService: variant step4(api)="_qs + found + u" — saved to DB"_qs;
                    }
                } catch (...) {
                    serverId.reset();
                    qWarning().noquote() << u"OrderService: variant API lookup failed: "_qs + currentError();
                }
            }
            if (!serverId) {
                qWarning().noquote()
                    << u"OrderService: CRITICAL — variant \"%1\" has no serverId after 4 steps!"_qs.arg(variantName);
            } else {
                const json value = idValue(*serverId);
                object["variant_id"] = value;
                qInfo().noquote() << u"OrderService: variant_id=%1 (%2)"_qs.arg(
                    *serverId, value.is_number_integer() ? u"integer"_qs : u"text"_qs);
            }
        }
        if (line.unitServerId)
            object["unit_id"] = line.unitServerId->toStdString();
        cartLines.push_back(std::move(object));
    }

    // 7. The key the server knows this sale by, however often it is sent.
    const QString idempotencyKey = newUuid();

    // 8. The number, when the pool has one.
    std::optional<qint64> reservedNumber;
    try {
        auto issuing = m_scope.numberPoolService().getNumberAndTag(u"order"_qs, localId);
        const QString number = co_await issuing;
        reservedNumber = trailingNumber(number);
    } catch (const NumberPoolEmptyException &) {
        qInfo().noquote() << u"OrderService: pool empty, letting server assign order_id"_qs;
    } catch (...) {
        qWarning().noquote() << u"OrderService: number pool error (non-fatal): "_qs + currentError();
    }

    // 9. The payload, in the order the server reads it.
    json payload;
    payload["user_id"] = facts.userId;
    payload["type"] = facts.cashType;
    payload["paid_amount"] = paidAmount;
    payload["collected_cash"] = paidAmount;
    payload["payment_method"] = method.toStdString();
    payload["coupon_code"] = couponCode ? json(couponCode->toStdString()) : json(nullptr);
    payload["coupon_discount"] = 0;
    payload["source"] = "pos";
    payload["cart"] = std::move(cartLines);
    payload["created_at"] = isoUtc(createdAt).toStdString();
    payload["local_id"] = localId.toStdString();
    payload["idempotency_key"] = idempotencyKey.toStdString();
    if (reservedNumber)
        payload["reserved_number"] = *reservedNumber;
    const QString payloadText = QString::fromStdString(payload.dump());
    qInfo().noquote() << u"OrderService: payload = "_qs + payloadText;

    // 10. Offline, the sale's voucher is numbered and checked before the write and booked with
    // it; a refusal books the sale without it. Online, the server books its own.
    auto checkingLink = m_scope.connectivityMonitor().isOnline();
    const bool online = co_await checkingLink;
    std::optional<PosVoucher> voucher;
    if (!online) {
        qInfo().noquote() << u"OrderService: OFFLINE — queuing for later"_qs;
        auto preparing = posVoucherOrNone(m_scope, items, customerId, localId, method, cart.grandTotal(), paidAmount);
        voucher = co_await preparing;
    }

    // 11. One transaction, before anything is sent: the sale, its stock, its key, its voucher
    // and its queue row. Online the row is written "in_progress" under the key the post carries,
    // so a kill before the reply leaves it for the next push, which the server knows by that
    // key: the sale is never lost on the device nor held twice on the server.
    OrdersCompanion order = OrdersCompanion::insert(localId, cart.grandTotal());
    order.totalTax = cart.totalTax();
    order.totalDiscount = cart.totalDiscount();
    order.orderStatus = u"completed"_qs;
    order.paymentMethod = method;
    order.customerId = customerId;
    order.couponCode = couponCode;
    order.couponDiscount = 0.0;
    order.paidAmount = paidAmount;
    order.source = u"pos"_qs;
    order.synced = false;
    order.createdAt = createdAt;
    auto writing = m_scope.syncQueueDao().transaction([=](SqlConnection &c, SyncQueueDao::Writer &queue) {
        writeSale(c, items, order, localId);
        c.execute(u"UPDATE orders SET idempotency_key = ? WHERE id = ?"_qs, {idempotencyKey, localId});
        if (voucher)
            bookPosVoucher(c, queue, *voucher);
        QueuedChange change(placeOrderPath, localId, u"order"_qs, u"POST"_qs, u"create"_qs, payloadText, 0,
                            idempotencyKey);
        change.status = online ? SyncQueueDao::inProgress : SyncQueueDao::pending;
        return queue.enqueue(std::move(change));
    });
    const qint64 row = co_await writing;
    qInfo().noquote() << u"OrderService: local DB saved, synced=false"_qs;
    if (!online) {
        qInfo().noquote() << u"OrderService: queued for sync (idempotency_key="_qs + idempotencyKey + u')';
        co_return localId;
    }

    // 12. The post, settled from its reply.
    std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
    qInfo().noquote() << u"OrderService: POST "_qs + client->options().baseUrl + placeOrderPath;
    HttpRequest request = HttpRequest::post(placeOrderPath, payload);
    request.setHeader("X-Sync-Push", "true");
    // Each attempt ends by the deadline too, so one left behind does not linger.
    request.sendTimeout = m_postDeadline;
    request.receiveTimeout = m_postDeadline;
    DirectPost::Answers answers;
    answers.component = u"OrderService: "_qs;
    // Any 4xx refuses the sale outright: it leaves the device as if it had never been rung up.
    answers.refuses = [](const DirectPostAnswer &answer) { return answer.status >= 400 && answer.status <= 499; };
    answers.undoRefused = [items, localId](SqlConnection &c) { undoRefusedSale(c, items, localId); };
    auto posting = DirectPost::post(m_scope, row, idempotencyKey, std::move(request), answers, m_postDeadline);
    const DirectPost::Outcome outcome = co_await posting;
    if (outcome.road == DirectPost::Road::refused) {
        std::optional<QString> message;
        if (!outcome.answer.body.is_null())
            message = extractErrorMessage(outcome.answer.body);
        else if (!outcome.answer.replyText.isEmpty())
            message = outcome.answer.replyText;
        if (!message || message->isEmpty())
            message = u"Order rejected by server"_qs;
        throw ServerRejectionException(outcome.answer.status, *message);
    }
    if (outcome.road == DirectPost::Road::accepted) {
        const std::optional<QString> serverId =
            orderServerId(outcome.answer.body.is_null() ? std::nullopt : std::optional<json>(outcome.answer.body));
        qInfo().noquote()
            << u"OrderService: SUCCESS %1 serverId=%2"_qs.arg(outcome.answer.status).arg(serverId.value_or(u"null"_qs));
        // A reply that cannot be stored leaves the row to the push, which sends it again under
        // its key and stores the server's id then; the sale stands either way.
        auto settling = DirectPost::settle(
            m_scope.syncQueueDao(), row,
            [localId, serverId](SqlConnection &c) {
                OrdersCompanion taken;
                taken.serverId = serverId;
                taken.synced = true;
                c.update(taken, u"id = ?"_qs, {localId});
            },
            answers.component);
        co_await settling;
        qInfo().noquote() << u"OrderService: ONLINE — skipping local voucher (server creates it)"_qs;
        co_return localId;
    }

    // 13. Not taken (no reply in time, a server fault, a reply that could not be read): the row
    // is the queue's again and the sale is booked as an offline one.
    auto preparing = posVoucherOrNone(m_scope, items, customerId, localId, method, cart.grandTotal(), paidAmount);
    voucher = co_await preparing;
    if (voucher) {
        try {
            auto booking = m_scope.syncQueueDao().transaction(
                [&voucher](SqlConnection &c, SyncQueueDao::Writer &queue) { bookPosVoucher(c, queue, *voucher); });
            co_await booking;
        } catch (...) {
            qWarning().noquote() << u"OrderService: voucher creation failed (non-fatal): "_qs + currentError();
        }
    }
    qInfo().noquote() << u"OrderService: queued for sync (idempotency_key="_qs + idempotencyKey + u')';
    co_return localId;
}
