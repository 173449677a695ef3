#include "core/sync/pull/stock_take_pull.h"

#include "core/db/date_time.h"
#include "core/db/sql_connection.h"
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/unit_names.h"

#include <QDebug>

namespace {

using json = nlohmann::ordered_json;
using namespace PullFields;

// The line's name: the product's, else the line's own, then the variant's after " - ".
QString lineName(const json &line)
{
    std::optional<QString> name;
    if (const auto product = line.find("product"); product != line.end() && product->is_object())
        name = PullReaders::nonEmpty(PullReaders::str(*product, "name"));
    if (!name)
        name = PullReaders::str(line, "product_name");
    if (!name)
        name = PullReaders::str(line, "name");
    QString out = name.value_or(QString());
    if (const auto variant = line.find("variant"); variant != line.end() && variant->is_object())
        if (const std::optional<QString> variantName = PullReaders::nonEmpty(PullReaders::str(*variant, "name")))
            out += u" - "_qs + *variantName;
    return out;
}

bool adjustStockTakeLine(const json &line, Row &row)
{
    // A product not here yet is kept by its server id, so the next pull finds the same line.
    if (!row.find("product_id") || isNull(*row.find("product_id")))
        row.set("product_id", referenceId(line, "product_id").value_or(QString()));
    const QString name = lineName(line);
    // An empty name does not wipe the one a stored line has.
    row.set("product_name", name, name.isEmpty());
    const SqlValue *variance = row.find("variance");
    if (!variance || isNull(*variance))
        row.set("variance", row.real("counted_quantity").value_or(0.0) - row.real("system_quantity").value_or(0.0));
    return true;
}

// The stored line a pulled line updates: same product and, when the variant is known here, same
// variant. A line naming no variant is the product's own line. A line whose variant is not here
// yet may match several lines of its product: the one without a variant is taken first, then
// the oldest, so such a stock take never stops the pull.
std::optional<QString> storedLine(SqlConnection &c, const QString &stockTakeId, const json &line, const Row &row)
{
    QString sql = u"SELECT id FROM stock_take_items WHERE stock_take_id = ? AND product_id = ?"_qs;
    SqlArgs args{stockTakeId, row.text("product_id")};
    if (const SqlValue *variant = row.find("variant_id"); variant && !isNull(*variant)) {
        sql += u" AND variant_id = ?"_qs;
        args.push_back(*variant);
    } else if (!referenceId(line, "variant_id")) {
        sql += u" AND variant_id IS NULL"_qs;
    }
    sql += u" ORDER BY (variant_id IS NOT NULL), rowid LIMIT 1"_qs;
    const SqlRows rows = c.select(sql, args);
    if (rows.empty())
        return std::nullopt;
    return sqlValueText(rows.front().at(0));
}

std::optional<QString> claimByReference(SqlConnection &c, const json &, const Row &row)
{
    const QString reference = row.text("reference");
    const SqlRows rows = c.select(
        u"SELECT id FROM stock_takes WHERE server_id IS NULL AND reference = ? ORDER BY rowid LIMIT 1"_qs, {reference});
    if (rows.empty())
        return std::nullopt;
    qInfo().noquote() << u"syncStockTakes: reclaimed orphan reference="_qs + reference + u" → server_id="_qs +
                             row.text("server_id");
    return sqlValueText(rows.front().at(0));
}

DocumentPull::Declaration stockTakeDeclaration()
{
    const qint64 now = DateTime::now().toUnixSeconds();
    DocumentPull::Declaration d;
    d.entity = u"stock_takes"_qs;
    d.mapper = u"syncStockTakes"_qs;
    d.words = u"stock takes"_qs;
    d.logDelta = true;
    d.endpoint = u"/stock-take/list"_qs;
    d.listKey = "stock_takes";
    d.pageSize = 200;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.failures = DocumentPull::Failures::catchHttp;
    d.table = u"stock_takes"_qs;
    d.reads = {{&PullIdMaps::products, u"products"_qs}, {&PullIdMaps::variants, u"product_variants"_qs}};
    d.fields = {text("reference", {"reference_number", "reference"}),
                text("status", {"status"}, u"in_progress"_qs),
                text("scope_type", {"scope_type"}, u"full"_qs),
                text("scope_value", {"scope_value"}),
                text("notes", {"notes"}),
                date("date", {"started_at", "created_at"}, now),
                UnitNames::insertOnlyFixed("created_at", now)};
    d.adjust = [](SqlConnection &, const json &, Row &row) {
        const SqlValue *reference = row.find("reference");
        if (!reference || isNull(*reference))
            row.set("reference", row.text("server_id"));
        return true;
    };
    d.claims.idempotencyKey = true;
    d.claims.other = claimByReference;
    d.claimed = [](DocumentPull::Claim how, const QString &, const QString &serverId) {
        // The reference claim logs itself, with the reference it matched.
        if (how == DocumentPull::Claim::idempotencyKey)
            qInfo().noquote() << u"syncStockTakes: reclaimed orphan by idempotency_key → server_id="_qs + serverId;
    };

    DocumentPull::Lines lines;
    lines.keys = {"items"};
    lines.table = u"stock_take_items"_qs;
    lines.documentColumn = "stock_take_id";
    lines.mode = DocumentPull::LineMode::matchUpdate;
    lines.fields = {reference("product_id", {"product_id"}, &PullIdMaps::products, Missing::null),
                    reference("variant_id", {"variant_id"}, &PullIdMaps::variants, Missing::null),
                    real("system_quantity", {"system_quantity"}),
                    real("counted_quantity", {"physical_quantity"}),
                    optionalReal("variance", {"variance"}),
                    fixed("synced", qint64(1))};
    lines.adjust = adjustStockTakeLine;
    lines.match = storedLine;
    d.lines = {lines};
    return d;
}

} // namespace

QCoro::Task<void> StockTakePull::run(PullContext &ctx, PullCursor::Clock clock)
{
    const DocumentPull::Declaration d = stockTakeDeclaration();
    QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, d, std::move(clock));
    co_await pulling;
}
