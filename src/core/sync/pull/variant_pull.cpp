/*
 * Pulls variants in two stages: the shared document pull writes the listed records, then one
 * transaction folds leftover device-made duplicates into server variants. Before the first page a
 * hook fills RunReads with the known variants and those in unsent orders, and the per-record hook
 * uses both to decide how stock is written. orphanOf finds a device-made variant by product and
 * name, for claiming a row as well as for that stock decision. A failed request skips the fold and
 * is reported through ctx.caughtFailure.
 */
#include "core/sync/pull/variant_pull.h"

#include "core/api/http_error.h"
#include "core/db/app_database.h"
#include "core/db/date_time.h"
#include "core/db/duplicate_merge.h"
#include "core/db/entity_tables.h"
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/unit_names.h"

#include <QDebug>
#include <QSet>

#include <memory>

namespace {

using json = nlohmann::ordered_json;
using namespace PullFields;

// Read before the first page: what the writes of the run look up.
struct RunReads
{
    // Local variants that a sale not yet sent holds: their stock is the device's.
    QSet<QString> unsent;
    // The variants known by server id when the run began.
    QHash<QString, QString> known;
};

// The variant the device made for this product under this name, not yet confirmed; of two, the
// one stored last.
std::optional<QString> orphanOf(SqlConnection &c, const QString &productId, const QString &name)
{
    const SqlRows rows = c.select(u"SELECT id FROM product_variants WHERE (server_id IS NULL OR server_id = '') AND "
                                  "product_id = ? AND name = ? ORDER BY rowid DESC LIMIT 1"_qs,
                                  {productId, name});
    if (rows.empty())
        return std::nullopt;
    return sqlValueText(rows.front().at(0));
}

DocumentPull::Declaration declaration(std::shared_ptr<RunReads> reads)
{
    // Taken once, so each variant written in a run carries the same last_synced and updated_at.
    const qint64 now = DateTime::now().toUnixSeconds();
    DocumentPull::Declaration d;
    d.entity = u"product_variants"_qs;
    d.mapper = u"syncProductVariants"_qs;
    d.words = u"product variants"_qs;
    d.endpoint = u"/product-variant/list"_qs;
    d.listKey = "variants";
    d.pageSize = 200;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::replyServerTime;
    d.table = u"product_variants"_qs;
    d.ownMap = &PullIdMaps::variants;
    d.reads = {{&PullIdMaps::products, u"products"_qs}};
    d.fields = {reference("product_id", {"product_id"}, &PullIdMaps::products, Missing::blockRecord),
                text("name", {"name"}, u""_qs),
                clearableText("name_ar", {"name_ar"}),
                clearableText("code", {"product_code"}),
                clearableText("barcode", {"barcode"}),
                real("selling_price", {"selling_price"}),
                real("purchase_price", {"purchase_price"}),
                real("quantity", {"quantity"}),
                real("tax", {"tax"}),
                real("discount", {"discount"}),
                text("discount_type", {"discount_type"}, u"flat"_qs),
                text("image", {"image_fullpath", "image"}),
                integer("reorder_level", {"reorder_level"}),
                integer("sort_order", {"sort_order"}),
                integer("version", {"version"}, qint64(1)),
                flag("active", {"status"}),
                fixed("last_synced", now),
                fixed("updated_at", now),
                UnitNames::insertOnlyFixed("created_at", now)};
    // reads is shared by this hook and adjust, and must be filled here before the first record is
    // adjusted. known is a copy, so ids added to ctx.maps.variants later in the run do not show up
    // in it.
    d.before = [reads](PullContext &ctx) -> QCoro::Task<void> {
        reads->known = ctx.maps.variants;
        QCoro::Task<QSet<QString>> reading = ctx.db.run([](SqlConnection &c) {
            QSet<QString> ids;
            c.forEachRow(u"SELECT DISTINCT i.variant_id FROM order_items i JOIN orders o ON o.id = i.order_id "
                         "WHERE o.synced = 0 AND i.variant_id IS NOT NULL"_qs,
                         {}, [&](const SqlRow &row) { ids.insert(sqlValueText(row.at(0))); });
            return ids;
        });
        reads->unsent = co_await reading;
    };
    d.adjust = [reads](SqlConnection &c, const json &record, Row &row) {
        const auto attributes = record.find("variant_attributes");
        // Text is stored as it is, since dump would wrap it in another pair of quotes. An object
        // such as {"size": "M"} becomes the text {"size":"M"}, and an absent or null value clears
        // the column.
        if (attributes == record.end() || attributes->is_null())
            row.set("variant_attributes", SqlValue());
        else if (attributes->is_string())
            row.set("variant_attributes", QString::fromStdString(attributes->get<std::string>()));
        else
            row.set("variant_attributes", QString::fromStdString(attributes->dump()));

        std::optional<QString> local = reads->known.value(row.text("server_id"));
        // QHash::value gives an empty string for an unknown server id, hence the isEmpty test. The
        // record may then claim a device-made variant, so the same lookup as in claims.other is
        // made here; without it, that variant's unsent sales would not protect its stock.
        if (!local || local->isEmpty())
            local = orphanOf(c, row.text("product_id"), row.text("name"));
        // The value is the server's either way; the third argument is what keeps it from replacing
        // the stock already on the device.
        if (local && reads->unsent.contains(*local))
            row.set("quantity", *row.find("quantity"), true);
        return true;
    };
    d.claims.other = [](SqlConnection &c, const json &, const Row &row) {
        const QString name = row.text("name");
        std::optional<QString> orphan = orphanOf(c, row.text("product_id"), name);
        if (orphan)
            qInfo().noquote() << u"DataSync: variant "_qs + row.text("server_id") + u" matched orphan by name \""_qs +
                                     name + u'"';
        return orphan;
    };
    // Nothing to log here: the match was already reported in claims.other.
    d.claimed = [](DocumentPull::Claim, const QString &, const QString &) {};
    return d;
}

// A variant the device made that the server now knows under a variant of its own goes: its
// sale lines and other references move to the server's variant, and its create, never sent,
// is dropped so the server does not get the variant twice.
int foldDuplicates(SqlConnection &c)
{
    // Rows come in rowid order and the first one for a key stays. With server variants v1 and v7
    // both named Red under product p1, a device-made Red of p1 is folded into v1.
    QHash<QString, QString> survivors; // product id | name -> id
    c.forEachRow(u"SELECT product_id, name, id FROM product_variants WHERE server_id IS NOT NULL AND server_id <> '' "
                 "ORDER BY rowid"_qs,
                 {}, [&](const SqlRow &row) {
                     const QString key = sqlValueText(row.at(0)) + u'|' + sqlValueText(row.at(1));
                     if (!survivors.contains(key))
                         survivors.insert(key, sqlValueText(row.at(2)));
                 });
    // Collected first and folded afterwards, so the table is not changed while it is being read.
    std::vector<std::pair<QString, QString>> duplicates; // id, survivor
    c.forEachRow(u"SELECT product_id, name, id FROM product_variants WHERE server_id IS NULL OR server_id = '' "
                 "ORDER BY rowid"_qs,
                 {}, [&](const SqlRow &row) {
                     const auto it = survivors.constFind(sqlValueText(row.at(0)) + u'|' + sqlValueText(row.at(1)));
                     if (it != survivors.constEnd())
                         duplicates.emplace_back(sqlValueText(row.at(2)), *it);
                 });
    if (duplicates.empty())
        return 0;
    const QStringList types = EntityTables::typesNaming(u"product_variants");
    QStringList marks;
    for (qsizetype i = 0; i < types.size(); ++i)
        marks << QStringLiteral("?");
    // There is one placeholder per entity type, so two types give IN (?, ?). The arguments must
    // keep that order: the duplicate's id first, then the types.
    const QString dropCreate = u"DELETE FROM sync_queue WHERE entity_id = ? AND entity_type IN ("_qs +
                               marks.join(u", ") + u") AND operation = 'create' AND status <> 'completed'"_qs;
    for (const auto &[duplicate, survivor] : duplicates) {
        SqlArgs args{duplicate};
        for (const QString &type : types)
            args.push_back(type);
        // With no types the statement would have an empty list, so it is skipped. It runs before
        // the fold, while the queue entry still carries the duplicate's own id.
        if (!types.isEmpty())
            c.execute(dropCreate, args);
        DuplicateMerge::fold(c, u"product_variants"_qs, survivor, duplicate, true);
    }
    c.markTablesChanged({u"product_variants"_qs, u"sync_queue"_qs, u"order_items"_qs});
    return int(duplicates.size());
}

} // namespace

QCoro::Task<void> VariantPull::run(PullContext &ctx, PullCursor::Clock clock)
{
    std::optional<QString> failed;
    try {
        const DocumentPull::Declaration d = declaration(std::make_shared<RunReads>());
        QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, d, std::move(clock));
        co_await pulling;
        // Waits until the pull is done, so that variants which arrived in this run count as
        // survivors. The folds share one transaction, so a failure partway leaves none of them
        // half done.
        QCoro::Task<int> folding = ctx.db.transaction([](SqlConnection &c) { return foldDuplicates(c); });
        const int cleaned = co_await folding;
        if (cleaned > 0)
            qInfo().noquote() << u"DataSync: cleaned "_qs + QString::number(cleaned) + u" orphan variant duplicates"_qs;
        co_return;
    } catch (const HttpError &error) {
        failed = QString::fromUtf8(error.what());
    }
    qWarning().noquote() << u"DataSync: variant sync failed: "_qs + *failed;
    if (ctx.caughtFailure)
        ctx.caughtFailure(*failed);
}
