/*
 * Describes two document pulls, purchase orders and goods received notes, as declarations that
 * DocumentPull::run carries out. The functions in PurchasePulls each make a fresh Lookups, build a
 * declaration around it and await the run. The before step fills the id maps in that shared
 * Lookups and adjust reads them to turn server ids into local ones, so before has to finish first.
 * Order lines are replaced, with device values carried over by keepDeviceLine, while note lines
 * are inserted once.
 */
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/purchase_pull_support.h"
#include "core/sync/pull/purchase_pulls.h"

#include <QDebug>

#include <memory>

namespace {

using namespace PullFields;
using namespace PurchasePullSupport;

// A line's variant: none given writes no link; one not pulled yet writes none either, and says so.
void linkVariant(const Lookups &lookups, const json &line, Row &row, const char *mapper)
{
    const std::optional<QString> serverId = linkServerId(line, "variant_id");
    std::optional<QString> local = localOf(lookups.variants, serverId);
    if (serverId && !local)
        qInfo().noquote() << QLatin1String(mapper) + u": variant "_qs + *serverId +
                                 u" not in local map — item will lose variant FK (product_variants not yet synced?)"_qs;
    row.set("variant_id", local ? SqlValue(*local) : SqlValue());
}

// What an order line keeps of the device's when the server leaves it out: the unit it was
// bought in and its conversion, and a variant the server's copy lacks (one that was not on the
// server when the order was posted). The stored line it stands for is the first not yet carried
// over with the same product and, when both name one, the same variant.
void keepDeviceLine(const json &line, Row &row, const SqlRows &stored, std::vector<bool> &taken)
{
    const QString product = row.text("product_id");
    const SqlValue *variant = row.find("variant_id");
    // A variant the server names but the local map lacks counts as not pulled here too, since
    // linkVariant wrote null for it; the stored variant can then fill in.
    const bool pulledVariant = variant && !isNull(*variant);
    for (size_t i = 0; i < stored.size(); ++i) {
        // taken needs an entry per stored line and must live on from one pulled line to the next:
        // with two stored lines of one product, the first pulled line claims index 0 and the
        // second gets index 1.
        if (taken[i] || stored[i].text(u"product_id") != product)
            continue;
        const SqlValue &storedVariant = stored[i].value(u"variant_id");
        // Only two differing variants rule a stored line out. With P/A and P/B stored, a pulled
        // P/B skips the first and takes the second, while a pulled P without a variant takes the
        // first and inherits A.
        if (pulledVariant && !isNull(storedVariant) && sqlValueText(storedVariant) != sqlValueText(*variant))
            continue;
        taken[i] = true;
        if (!pulledVariant && !isNull(storedVariant))
            row.set("variant_id", storedVariant);
        for (const char *column : {"unit_id", "unit_quantity", "conversion_factor"}) {
            const SqlValue *pulled = row.find(column);
            const auto sent = line.find(column);
            // Null after reading counts as left out as well: a unit_id that was sent but has no
            // local unit is null in the row, and the stored unit stays.
            if ((sent == line.end() || sent->is_null() || !pulled || isNull(*pulled)))
                row.set(column, stored[i].value(QString::fromLatin1(column)));
        }
        return;
    }
}

// The lambdas hold one Lookups by shared pointer, so the maps filled in before are the ones adjust
// sees, and they live as long as the declaration does.
DocumentPull::Declaration purchaseOrders(const std::shared_ptr<Lookups> &lookups)
{
    DocumentPull::Declaration d;
    d.entity = u"purchase_orders"_qs;
    d.mapper = u"syncPurchaseOrders"_qs;
    d.words = u"purchase orders"_qs;
    d.endpoint = u"/purchase/order/list"_qs;
    d.listKey = "purchase_orders";
    d.pageSize = 200;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.table = u"purchase_orders"_qs;
    d.mirror = true;
    d.fields = {text("po_number", {"po_number", "reference_no"}), text("status", {"status"}, u"draft"_qs),
                text("invoice_status", {"invoice_status"}, u"no"_qs), text("notes", {"notes"}),
                real("total_amount", {"total", "total_amount"})};
    d.claims.idempotencyKey = true;
    d.claims.numberColumn = "po_number";
    d.claims.numberKeys = {"po_number", "reference_no"};
    d.reads = {{&PullIdMaps::contacts, u"contacts"_qs},
               {&PullIdMaps::products, u"products"_qs},
               {&PullIdMaps::variants, u"product_variants"_qs},
               {&PullIdMaps::units, u"units"_qs}};
    d.before = [lookups](PullContext &ctx) { return prepare(ctx, lookups, false, false, false); };
    d.adjust = [lookups](SqlConnection &, const json &record, Row &row) {
        numberOrServerId(row, "po_number");
        // A supplier with no local contact is stored as the empty text, not null, and the order is
        // still kept. The nested supplier object is asked first, supplier_id after it.
        row.set("supplier_id",
                localOf(lookups->contacts, partyServerId(record, {"supplier"}, {"supplier_id"})).value_or(u""_qs));
        row.set("date", documentDate(record, "date", "created_at").value_or(lookups->now));
        return true;
    };

    DocumentPull::Lines lines;
    lines.keys = {"purchase_order_items", "items", "details"};
    lines.table = u"purchase_order_items"_qs;
    lines.documentColumn = "purchase_order_id";
    lines.mode = DocumentPull::LineMode::replace;
    // A product not pulled yet keeps the cursor, so the order's lines come whole next time.
    lines.fields = {reference("product_id", {"product_id"}, &PullIdMaps::products, Missing::blockRecord),
                    real("quantity", {"quantity"}, 1.0),
                    real("unit_price", {"unit_price"}),
                    real("tax", {"tax"}),
                    real("discount", {"discount"}),
                    optionalReal("total", {"total"}),
                    real("received_quantity", {"received_quantity"}),
                    real("qty_invoiced", {"qty_invoiced"}),
                    reference("unit_id", {"unit_id"}, &PullIdMaps::units, Missing::null),
                    optionalReal("unit_quantity", {"unit_quantity"}),
                    optionalReal("conversion_factor", {"conversion_factor"}),
                    integer("version", {"version"}, qint64(1))};
    // Replacing the lines would lose what the server leaves out. The match relies on the
    // variant_id that linkVariant writes in adjust.
    lines.carry = keepDeviceLine;
    lines.adjust = [lookups](const json &line, Row &row) {
        if (row.text("product_id").isEmpty()) {
            qInfo().noquote() << u"syncPurchaseOrders: skip item — product "_qs + asReceived(line, "product_id") +
                                     u" not yet synced"_qs;
            return false;
        }
        linkVariant(*lookups, line, row, "syncPurchaseOrders");
        // Only a missing total is worked out; a sent 0 stays. Quantity 3 at unit price 2.5 gives
        // 7.5, and neither tax nor discount enters into it.
        if (!row.real("total"))
            row.set("total", row.real("quantity").value_or(1.0) * row.real("unit_price").value_or(0.0));
        return true;
    };
    lines.refused = [](const json &line, const QString &, const QString &) {
        qInfo().noquote() << u"syncPurchaseOrders: skip item — product "_qs + asReceived(line, "product_id") +
                                 u" not yet synced"_qs;
    };
    d.lines = {lines};
    return d;
}

DocumentPull::Declaration goodsReceivedNotes(const std::shared_ptr<Lookups> &lookups)
{
    DocumentPull::Declaration d;
    d.entity = u"goods_received_notes"_qs;
    d.mapper = u"syncGoodsReceivedNotes"_qs;
    d.words = u"GRN"_qs;
    d.endpoint = u"/purchase/grn/list"_qs;
    // The notes stand under "data" first, unlike the other lists.
    d.listKey = "data";
    d.otherListKey = "grns";
    d.pageSize = 200;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.table = u"goods_received_notes"_qs;
    d.failures = DocumentPull::Failures::catchHttp;
    // Marked for new rows only, while updated_at takes the same time without the mark, so a later
    // pull moves updated_at alone.
    Field createdAt = fixed("created_at", lookups->now);
    createdAt.insertOnly = true;
    d.fields = {text("grn_number", {"grn_number"}),
                withFallback(reference("supplier_id", {"supplier_id"}, &PullIdMaps::contacts, Missing::empty), u""_qs),
                text("status", {"status"}, u"draft"_qs),
                text("notes", {"notes"}),
                fixed("updated_at", lookups->now),
                createdAt};
    d.claims.idempotencyKey = true;
    d.claims.numberColumn = "grn_number";
    d.claims.numberKeys = {"grn_number"};
    d.reads = {{&PullIdMaps::contacts, u"contacts"_qs},
               {&PullIdMaps::products, u"products"_qs},
               {&PullIdMaps::variants, u"product_variants"_qs}};
    // The first flag loads the local purchase orders, which adjust needs for purchase_order_id;
    // without it each note would be saved with an empty link.
    d.before = [lookups](PullContext &ctx) { return prepare(ctx, lookups, true, false, false); };
    d.adjust = [lookups](SqlConnection &, const json &record, Row &row) {
        numberOrServerId(row, "grn_number");
        row.set("purchase_order_id",
                localOf(lookups->purchaseOrders, linkServerId(record, "purchase_order_id")).value_or(u""_qs));
        row.set("received_date", documentDate(record, "received_date", "created_at").value_or(lookups->now));
        return true;
    };
    d.summary = [](const EntityPull::Outcome &outcome) {
        qInfo().noquote() << u"DataSync: synced "_qs + QString::number(outcome.received) + u" GRNs (delta="_qs +
                                 (outcome.delta ? u"true"_qs : u"false"_qs) + u')';
    };

    // A note keeps the lines it was first written with; later pulls change its header only.
    DocumentPull::Lines lines;
    lines.keys = {"items", "grn_items"};
    lines.table = u"goods_received_note_items"_qs;
    lines.documentColumn = "goods_received_note_id";
    lines.mode = DocumentPull::LineMode::insertOnly;
    // Unlike an order line, a note line is not dropped by adjust, which returns true in every
    // case; a product with no local id falls to the empty text.
    lines.fields = {
        withFallback(reference("product_id", {"product_id"}, &PullIdMaps::products, Missing::empty), u""_qs),
        reference("variant_id", {"variant_id"}, &PullIdMaps::variants, Missing::null),
        optionalReal("quantity_received", {"quantity_received"}),
        optionalReal("quantity_rejected", {"quantity_rejected"}),
        text("batch_number", {"batch_number"}),
        date("expiry_date", {"expiry_date"}),
        integer("version", {"version"}, qint64(1))};
    lines.adjust = [](const json &, Row &row) {
        // Whole units: 4.9 received is 4.
        row.set("quantity_received", wholeCount(row.real("quantity_received")).value_or(0));
        // A missing, non-finite or oversized count becomes 0, so the column is not left null; 0.9
        // rejected is 0 too.
        row.set("quantity_rejected", wholeCount(row.real("quantity_rejected")).value_or(0));
        return true;
    };
    d.lines = {lines};
    return d;
}

// Made anew for each pull: the maps start empty and now is read once, so the dates filled in
// during one run agree.
std::shared_ptr<Lookups> lookupsNow()
{
    auto lookups = std::make_shared<Lookups>();
    lookups->now = DateTime::now().toUnixSeconds();
    return lookups;
}

} // namespace

namespace PurchasePulls {

QCoro::Task<EntityPull::Outcome> purchaseOrders(PullContext &ctx, PullCursor::Clock clock)
{
    // The leading :: picks the declaration builder above; inside PurchasePulls the bare name finds
    // this function, which takes other arguments. The declaration lives in this coroutine's frame
    // until the awaited pull ends.
    const DocumentPull::Declaration declaration = ::purchaseOrders(lookupsNow());
    QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, declaration, std::move(clock));
    co_return co_await pulling;
}

QCoro::Task<EntityPull::Outcome> goodsReceivedNotes(PullContext &ctx, PullCursor::Clock clock)
{
    const DocumentPull::Declaration declaration = ::goodsReceivedNotes(lookupsNow());
    QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, declaration, std::move(clock));
    co_return co_await pulling;
}

} // namespace PurchasePulls
