#include "core/sync/pull/order_pull.h"

#include "core/db/app_database.h"
#include "core/db/date_time.h"
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/sync_timestamps.h"

#include <QDebug>
#include <QSet>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

using json = nlohmann::ordered_json;
using namespace PullFields;

constexpr qint64 kClaimWindowMs = 3'600'000;

// Sales are grouped by their amount as a receipt prints it, so 125.5 and "125.50" meet.
QString amountKey(double amount)
{
    if (std::isfinite(amount) && std::fabs(amount) < 1e21)
        return QString::number(amount, 'f', 2);
    return QString::number(amount);
}

// The device's sales that the server never confirmed, read once before the first page, and
// the names of the variants a line may be labelled with. Used on the database worker only.
class OrderClaims
{
public:
    enum class How { key, amount };

    void load(const SqlRows &orders, const SqlRows &variants)
    {
        for (const SqlRow &row : orders) {
            const QString id = row.text(u"id");
            const SqlValue &key = row.value(u"idempotency_key"_qs);
            if (!isNull(key) && !sqlValueText(key).isEmpty())
                m_byKey.insert(sqlValueText(key), id);
            const SqlValue &amount = row.value(u"order_amount"_qs);
            const SqlValue &created = row.value(u"created_at"_qs);
            const double value = std::holds_alternative<double>(amount)   ? std::get<double>(amount)
                                 : std::holds_alternative<qint64>(amount) ? double(std::get<qint64>(amount))
                                                                          : 0.0;
            const qint64 at = std::holds_alternative<qint64>(created) ? std::get<qint64>(created) : 0;
            m_byAmount[amountKey(value)].push_back({id, at});
        }
        for (const SqlRow &row : variants)
            m_variantNames.insert(row.text(u"id"), row.text(u"name"));
    }

    // The local sale a server order stands for. A record with a key is only ever the sale that
    // sent that key: another till's sale of the same amount is not it.
    std::optional<QString> claim(const json &record, const Row &row)
    {
        if (const std::optional<QString> key = PullReaders::nonEmpty(PullReaders::str(record, "idempotency_key"))) {
            const QString id = m_byKey.value(*key);
            if (id.isEmpty() || m_taken.contains(id))
                return std::nullopt;
            m_taken.insert(id);
            m_how = How::key;
            return id;
        }
        const SqlValue *created = row.find("created_at");
        if (!created || !std::holds_alternative<qint64>(*created))
            return std::nullopt;
        const qint64 at = std::get<qint64>(*created);
        const auto group = m_byAmount.find(amountKey(row.real("order_amount").value_or(0.0)));
        if (group == m_byAmount.end())
            return std::nullopt;
        std::vector<Unlinked> &candidates = *group;
        auto best = candidates.end();
        qint64 bestDistance = kClaimWindowMs;
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            if (m_taken.contains(it->id))
                continue;
            const qint64 distance = std::llabs(at - it->createdAt) * 1000;
            // Strictly nearer only: of equal distances the sale made first wins.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = it;
            }
        }
        if (best == candidates.end())
            return std::nullopt;
        const QString id = best->id;
        candidates.erase(best);
        m_taken.insert(id);
        m_how = How::amount;
        return id;
    }

    How lastHow() const { return m_how; }

    std::optional<QString> variantName(const QString &id) const
    {
        const auto it = m_variantNames.constFind(id);
        return it == m_variantNames.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }

private:
    struct Unlinked
    {
        QString id;
        qint64 createdAt = 0; // unix seconds
    };

    QHash<QString, QString> m_byKey;
    QHash<QString, std::vector<Unlinked>> m_byAmount;
    QHash<QString, QString> m_variantNames;
    // Each sale is claimed once, whichever way.
    QSet<QString> m_taken;
    How m_how = How::amount;
};

// Parameters, not captures: the coroutine keeps its own copies.
QCoro::Task<void> loadClaims(AppDatabase &db, std::shared_ptr<OrderClaims> claims)
{
    // Every pulled order replaces its lines by order id, and a full pull's sweep removes lines the
    // same way: without this index each of those reads every line the shop ever sold.
    QCoro::Task<int> indexing =
        db.rawExecute(u"CREATE INDEX IF NOT EXISTS ix_order_items_order_id ON order_items(order_id)"_qs);
    co_await indexing;
    // A sale the server refused keeps its mark until it is rolled back: no server order is it.
    QCoro::Task<SqlRows> readingOrders =
        db.rawSelect(u"SELECT id, order_amount, created_at, idempotency_key FROM orders "
                     "WHERE server_id IS NULL AND rejected_at IS NULL ORDER BY rowid"_qs);
    const SqlRows unconfirmed = co_await readingOrders;
    QCoro::Task<SqlRows> readingVariants = db.rawSelect(u"SELECT id, name FROM product_variants"_qs);
    const SqlRows variants = co_await readingVariants;
    claims->load(unconfirmed, variants);
}

DocumentPull::Declaration orders(const std::shared_ptr<OrderClaims> &claims, bool firstPull)
{
    DocumentPull::Declaration d;
    d.entity = u"orders"_qs;
    d.mapper = u"syncOrders"_qs;
    d.words = u"orders"_qs;
    d.endpoint = u"/order/list"_qs;
    d.listKey = "orders";
    d.pageSize = 200;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::newestChangeTime;
    d.changeKeys = {"updated_at", "order_date", "created_at"};
    // Only a first pull that listed nothing starts its cursor at the device's time; a delta
    // that saw no change keeps the server's last time.
    d.deviceTimeWhenEmpty = firstPull;
    d.table = u"orders"_qs;
    d.idKeys = {"order_id", "id"};

    Field created = date("created_at", {"order_date", "created_at"});
    created.insertOnly = true;
    d.fields = {real("order_amount", {"order_total", "order_amount"}),
                real("total_tax", {"order_tax"}),
                real("total_discount", {"discount", "order_extra_discount"}),
                text("order_status", {"order_status"}, u"completed"_qs),
                text("return_status", {"return_status"}, u"none"_qs),
                date("returned_at", {"returned_at"}),
                text("payment_method", {"payment_method"}, u"cash"_qs),
                text("source", {"source"}, u"pos"_qs),
                text("coupon_code", {"coupon_code"}),
                real("coupon_discount", {"order_coupon_discount_amount"}),
                real("paid_amount", {"paid_amount", "collected_cash"}),
                reference("customer_id", {"customer"}, &PullIdMaps::contacts, Missing::null),
                created};
    d.reads = {{&PullIdMaps::contacts, u"contacts"_qs},
               {&PullIdMaps::products, u"products"_qs},
               {&PullIdMaps::variants, u"product_variants"_qs}};
    d.mirror = true;

    DocumentPull::Lines lines;
    lines.keys = {"order_details"};
    lines.table = u"order_items"_qs;
    lines.documentColumn = "order_id";
    lines.mode = DocumentPull::LineMode::replace;
    lines.fields = {text("product_name", {"name", "product_name"}, u""_qs),
                    link("product_id", {"product_id"}, &PullIdMaps::products),
                    reference("variant_id", {"variant_id"}, &PullIdMaps::variants, Missing::null),
                    real("quantity", {"quantity"}, 1.0),
                    real("price", {"base_price", "price"}),
                    real("purchase_price", {"cost_price", "purchase_price"}),
                    real("tax", {"total_tax", "base_tax"}),
                    real("discount", {"total_discount", "base_discount"})};
    lines.adjust = [claims](const json &, Row &row) {
        const QString variant = row.text("variant_id");
        const QString product = row.text("product_name");
        if (!variant.isEmpty() && !product.isEmpty())
            if (const std::optional<QString> name = claims->variantName(variant))
                row.set("product_name", product + u" - "_qs + *name);
        return true;
    };
    d.lines = {lines};

    d.adjust = [](SqlConnection &, const json &, Row &row) {
        if (const SqlValue *created = row.find("created_at"); !created || isNull(*created))
            row.set("created_at", DateTime::now().toUnixSeconds(), true);
        return true;
    };
    d.claims.other = [claims](SqlConnection &, const json &record, const Row &row) {
        return claims->claim(record, row);
    };
    d.claimed = [claims](DocumentPull::Claim, const QString &localId, const QString &serverId) {
        const QString by = claims->lastHow() == OrderClaims::How::key ? u"by idempotency_key "_qs : u"by amount "_qs;
        qInfo().noquote() << u"syncOrders: claimed orders "_qs + by + localId + u" → server_id="_qs + serverId;
    };
    d.before = [claims](PullContext &ctx) { return loadClaims(ctx.db, claims); };
    return d;
}

} // namespace

QCoro::Task<EntityPull::Outcome> OrderPull::run(PullContext &ctx, PullCursor::Clock clock)
{
    const bool firstPull = !SyncTimestamps::get(ctx.preferences, u"orders"_qs).has_value();
    const DocumentPull::Declaration declaration = orders(std::make_shared<OrderClaims>(), firstPull);
    QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, declaration, std::move(clock));
    co_return co_await pulling;
}
