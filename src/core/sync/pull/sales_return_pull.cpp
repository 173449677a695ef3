/*
 * Pulls the server's sales returns by describing them to DocumentPull, which does the requests and
 * the writing. The declaration names the endpoint, the columns with the record keys they come
 * from, and the lines of each return. Two hooks add what the field list cannot express: adjust
 * completes a row with its number, dates and local order, and claimed logs a local return that was
 * matched to a server record. They share one string, which carries the return number from the
 * first to the second.
 */
#include "core/sync/pull/sales_return_pull.h"

#include "core/db/date_time.h"
#include "core/db/sql_connection.h"
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/pull_readers.h"

#include <QDebug>

#include <memory>

namespace {

using json = nlohmann::ordered_json;
using namespace PullFields;

DocumentPull::Declaration salesReturns()
{
    DocumentPull::Declaration d;
    d.entity = u"sales_returns"_qs;
    d.mapper = u"syncSalesReturns"_qs;
    d.words = u"sales returns"_qs;
    d.logDelta = true;
    d.endpoint = u"/sales-return/list"_qs;
    d.listKey = "sales_returns";
    d.pageSize = 200;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.failures = DocumentPull::Failures::catchHttp;
    d.table = u"sales_returns"_qs;

    d.fields = {text("return_number", {"return_number"}),
                text("status", {"status"}, u"draft"_qs),
                real("total_amount", {"total_amount", "total"}),
                real("tax_amount", {"tax_amount"}),
                text("reason", {"reason"}),
                text("notes", {"notes"}),
                text("refund_method", {"refund_method"}, u"cash"_qs),
                reference("contact_id", {"contact", "contact_id"}, &PullIdMaps::contacts, Missing::null),
                date("return_date", {"return_date", "created_at"})};
    // The maps that the contact and product fields resolve server ids through; a field that uses
    // another map needs its read listed here.
    d.reads = {{&PullIdMaps::contacts, u"contacts"_qs}, {&PullIdMaps::products, u"products"_qs}};
    d.claims.idempotencyKey = true;
    d.claims.numberColumn = "return_number";
    // The id is the second key to match adjust, which stores the server id as the number of a
    // record that has none.
    d.claims.numberKeys = {"return_number", "id"};
    d.claims.numberNeedsMatchingKey = true;

    DocumentPull::Lines lines;
    lines.keys = {"items", "sales_return_items"};
    lines.table = u"sales_return_items"_qs;
    lines.documentColumn = "sales_return_id";
    // A return keeps the lines it was first written with.
    lines.mode = DocumentPull::LineMode::insertOnly;
    lines.fields = {link("product_id", {"product_id"}, &PullIdMaps::products),
                    text("product_name", {"product_name", "name"}, u""_qs),
                    real("quantity", {"quantity"}, 1.0),
                    real("unit_price", {"unit_price", "price"}),
                    real("purchase_price", {"purchase_price"}),
                    real("tax", {"tax"}),
                    real("discount", {"discount"}),
                    real("total", {"total"})};
    d.lines = {lines};

    // The number a claim by number is logged with: the record's, read in adjust just before.
    auto number = std::make_shared<QString>();
    // The hooks run after this function has returned, so they hold the string through a shared
    // pointer; a reference to a local would dangle.
    d.adjust = [number](SqlConnection &c, const json &record, Row &row) {
        // A record without a number and with server id 42 gets the return number "42". This comes
        // before the number is noted, so the log shows the number as stored.
        if (row.text("return_number").isEmpty())
            row.set("return_number", row.text("server_id"));
        *number = row.text("return_number");
        const qint64 now = DateTime::now().toUnixSeconds();
        // The device's time stands in when neither return_date nor created_at gave a date.
        if (const SqlValue *date = row.find("return_date"); !date || isNull(*date))
            row.set("return_date", now);
        row.set("created_at", now, true);
        // The returned sale, when this device holds it.
        SqlValue order;
        // The declared reads cover no orders, so the sale is looked up in the table itself. The
        // link stays null when the record names no order or no local order carries that server id.
        if (const std::optional<QString> serverId = PullReaders::nonEmpty(PullReaders::str(record, "order_id")))
            if (const std::optional<SqlRow> local =
                    c.selectFirst(u"SELECT id FROM orders WHERE server_id = ?"_qs, {*serverId}))
                order = local->text(u"id");
        row.set("order_id", order);
        return true;
    };
    d.claimed = [number](DocumentPull::Claim how, const QString &, const QString &serverId) {
        if (how == DocumentPull::Claim::idempotencyKey)
            qInfo().noquote() << u"syncSalesReturns: reclaimed orphan by idempotency_key → server_id="_qs + serverId;
        else
            qInfo().noquote() << u"syncSalesReturns: reclaimed orphan return_number="_qs + *number +
                                     u" → server_id="_qs + serverId;
    };
    return d;
}

} // namespace

QCoro::Task<EntityPull::Outcome> SalesReturnPull::run(PullContext &ctx, PullCursor::Clock clock)
{
    // The declaration lives in this coroutine's frame until the pull has finished.
    const DocumentPull::Declaration declaration = salesReturns();
    QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, declaration, std::move(clock));
    co_return co_await pulling;
}
