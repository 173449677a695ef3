#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/purchase_pull_support.h"
#include "core/sync/pull/purchase_pulls.h"
#include "core/utils/current_error.h"

#include <QDebug>

#include <memory>

namespace {

using namespace PullFields;
using namespace PurchasePullSupport;

DocumentPull::Declaration purchaseInvoices(const std::shared_ptr<Lookups> &lookups)
{
    DocumentPull::Declaration d;
    d.entity = u"purchase_invoices"_qs;
    d.mapper = u"syncPurchaseInvoices"_qs;
    d.words = u"purchase invoice"_qs;
    d.endpoint = u"/purchase/invoice/list"_qs;
    d.listKey = "invoices";
    d.pageSize = 200;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.table = u"purchase_invoices"_qs;
    d.failures = DocumentPull::Failures::catchHttp;
    // The links to a purchase order or note, the source and the deletion mark are the device's:
    // the pull never writes them.
    d.fields = {text("invoice_number", {"invoice_number"}),
                text("supplier_invoice_number", {"supplier_invoice_number"}),
                reference("supplier_id", {"supplier_id"}, &PullIdMaps::contacts, Missing::null),
                text("status", {"status"}, u"approved"_qs),
                text("return_status", {"return_status"}, u"none"_qs),
                date("returned_at", {"returned_at"}),
                real("subtotal", {"subtotal"}),
                real("tax_amount", {"tax"}),
                real("discount", {"discount"}),
                real("total", {"total"}),
                real("paid_amount", {"paid_amount"}),
                text("notes", {"notes"}),
                date("invoice_date", {"invoice_date", "created_at"}, lookups->now),
                date("due_date", {"due_date"}),
                integer("version", {"version"}, qint64(1))};
    // An invoice the device posted without hearing back, by its number (the server id where the
    // server sends none).
    d.claims.numberColumn = "invoice_number";
    d.claims.numberKeys = {"invoice_number", "id"};
    d.reads = {{&PullIdMaps::contacts, u"contacts"_qs},
               {&PullIdMaps::products, u"products"_qs},
               {&PullIdMaps::variants, u"product_variants"_qs}};
    d.adjust = [](SqlConnection &, const json &, Row &row) {
        numberOrServerId(row, "invoice_number");
        return true;
    };
    d.summary = [](const EntityPull::Outcome &outcome) {
        qInfo().noquote() << u"DataSync: synced "_qs + QString::number(outcome.received) +
                                 u" purchase invoices (delta="_qs + (outcome.delta ? u"true"_qs : u"false"_qs) + u')';
    };

    DocumentPull::Lines lines;
    lines.keys = {"items"};
    lines.table = u"purchase_invoice_items"_qs;
    lines.documentColumn = "purchase_invoice_id";
    lines.mode = DocumentPull::LineMode::replace;
    // A product not pulled yet keeps the cursor, so the invoice's lines come whole next time.
    lines.fields = {reference("product_id", {"product_id"}, &PullIdMaps::products, Missing::blockRecord),
                    reference("variant_id", {"variant_id"}, &PullIdMaps::variants, Missing::null),
                    // The server's id of the order line, as it sent it.
                    text("purchase_order_item_id", {"purchase_order_item_id"}), real("quantity", {"quantity"}),
                    real("unit_price", {"unit_price"}), real("tax_rate", {"tax_rate"}), real("discount", {"discount"}),
                    real("total", {"total"}), integer("version", {"version"}, qint64(1))};
    lines.adjust = [](const json &line, Row &row) {
        if (!row.text("product_id").isEmpty())
            return true;
        qInfo().noquote() << u"syncPurchaseInvoices: skip item — product "_qs + asReceived(line, "product_id") +
                                 u" not yet synced"_qs;
        return false;
    };
    lines.refused = [](const json &line, const QString &, const QString &) {
        qInfo().noquote() << u"syncPurchaseInvoices: skip item — product "_qs + asReceived(line, "product_id") +
                                 u" not yet synced"_qs;
    };
    d.lines = {lines};
    return d;
}

} // namespace

namespace PurchasePulls {

QCoro::Task<EntityPull::Outcome> purchaseInvoices(PullContext &ctx, PullCursor::Clock clock)
{
    auto lookups = std::make_shared<Lookups>();
    lookups->now = DateTime::now().toUnixSeconds();
    const DocumentPull::Declaration declaration = ::purchaseInvoices(lookups);
    // A failed request is logged by the pull itself; anything else is logged here, and the call
    // completes either way (the transaction of the failed page rolled back).
    std::optional<QString> failed;
    try {
        QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, declaration, std::move(clock));
        co_return co_await pulling;
    } catch (...) {
        failed = currentError();
    }
    qWarning().noquote() << u"DataSync: purchase invoice sync error: "_qs + *failed;
    if (ctx.caughtFailure)
        ctx.caughtFailure(*failed);
    co_return EntityPull::Outcome{};
}

} // namespace PurchasePulls
