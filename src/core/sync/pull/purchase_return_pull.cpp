#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/purchase_pull_support.h"
#include "core/sync/pull/purchase_pulls.h"
#include "core/sync/sync_timestamps.h"

#include <QDebug>

#include <memory>

namespace {

using namespace PullFields;
using namespace PurchasePullSupport;

struct ReturnRun : Lookups
{
    // The number of the record being written, for the line that tells a claim by number. Set and
    // read on the database worker, within one record's write.
    QString number;
};

DocumentPull::Declaration purchaseReturns(const std::shared_ptr<ReturnRun> &run)
{
    DocumentPull::Declaration d;
    d.entity = u"purchase_returns"_qs;
    d.mapper = u"syncPurchaseReturns"_qs;
    d.words = u"purchase returns"_qs;
    d.logDelta = true;
    d.endpoint = u"/purchase-return/list"_qs;
    d.listKey = "purchase_returns";
    d.pageSize = 200;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.table = u"purchase_returns"_qs;
    d.failures = DocumentPull::Failures::catchHttp;
    // The links to the invoice and the voucher are the device's: a return new from the server has
    // none, a known one keeps its own.
    d.fields = {text("return_number", {"return_number"}),
                text("status", {"status"}, u"draft"_qs),
                real("total_amount", {"total_amount", "total"}),
                real("tax_amount", {"tax_amount"}),
                text("reason", {"reason"}),
                text("notes", {"notes"})};
    d.claims.idempotencyKey = true;
    d.claims.numberColumn = "return_number";
    d.claims.numberKeys = {"return_number", "id"};
    d.claims.numberNeedsMatchingKey = true;
    d.reads = {{&PullIdMaps::contacts, u"contacts"_qs}, {&PullIdMaps::products, u"products"_qs}};
    d.before = [run](PullContext &ctx) { return prepare(ctx, run, false, false, false); };
    d.adjust = [run](SqlConnection &, const json &record, Row &row) {
        numberOrServerId(row, "return_number");
        run->number = row.text("return_number");
        const std::optional<QString> contact =
            localOf(run->contacts, partyServerId(record, {"contact", "supplier"}, {"contact_id", "supplier_id"}));
        row.set("contact_id", contact ? SqlValue(*contact) : SqlValue());
        row.set("return_date", documentDate(record, "return_date", "created_at").value_or(run->now));
        return true;
    };
    d.claimed = [run](DocumentPull::Claim how, const QString &, const QString &serverId) {
        if (how == DocumentPull::Claim::idempotencyKey)
            qInfo().noquote() << u"syncPurchaseReturns: reclaimed orphan by idempotency_key → server_id="_qs + serverId;
        else
            qInfo().noquote() << u"syncPurchaseReturns: reclaimed orphan return_number="_qs + run->number +
                                     u" → server_id="_qs + serverId;
    };

    // A return keeps the lines it was first written with.
    DocumentPull::Lines lines;
    lines.keys = {"items", "purchase_return_items"};
    lines.table = u"purchase_return_items"_qs;
    lines.documentColumn = "purchase_return_id";
    lines.mode = DocumentPull::LineMode::insertOnly;
    lines.fields = {
        withFallback(reference("product_id", {"product_id"}, &PullIdMaps::products, Missing::empty), u""_qs),
        text("product_name", {"product_name", "name"}, u""_qs),
        real("quantity", {"quantity"}, 1.0),
        real("unit_price", {"unit_price", "price"}),
        real("tax", {"tax"}),
        real("discount", {"discount"}),
        real("total", {"total"})};
    d.lines = {lines};
    return d;
}

} // namespace

namespace PurchasePulls {

QCoro::Task<EntityPull::Outcome> purchaseReturns(PullContext &ctx, PullCursor::Clock clock)
{
    auto run = std::make_shared<ReturnRun>();
    run->now = DateTime::now().toUnixSeconds();
    const DocumentPull::Declaration declaration = ::purchaseReturns(run);
    const std::optional<QString> before = SyncTimestamps::get(ctx.preferences, declaration.entity);
    QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, declaration, std::move(clock));
    EntityPull::Outcome outcome = co_await pulling;
    // A listing with no return in it leaves the cursor where it was: an empty answer moves
    // nothing forward.
    if (outcome.cursorMoved && outcome.received == 0) {
        if (before)
            SyncTimestamps::touch(ctx.preferences, declaration.entity, *before);
        else
            SyncTimestamps::clear(ctx.preferences, declaration.entity);
        outcome.cursorMoved = false;
    }
    co_return outcome;
}

} // namespace PurchasePulls
