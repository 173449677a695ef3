/*
 * Pulls three related lists from the server into local tables: subscription types, customer
 * subscriptions and their invoices. Each method builds a declaration with listedWhole, adds its
 * fields and, where needed, a per-record adjustment, and hands it to runSwallowing, which runs it
 * through DocumentPull. They are chained through id maps: the types' own map is read by
 * subscriptions, and the subscriptions' own map is read by invoices. A run that throws ends as a
 * log line and a default outcome.
 */
#include "core/api/http_error.h"
#include "core/db/date_time.h"
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/people_pulls.h"
#include "core/sync/pull/pull_readers.h"
#include "core/utils/current_error.h"

#include <QDebug>

using namespace PullFields;

namespace {

using json = DocumentPull::json;

// The member's JSON text; a text member is kept as it came unless asked for as JSON.
SqlValue jsonTextOf(const json &record, const char *key, bool textAsIs)
{
    const auto it = record.find(key);
    // Missing or null gives an empty SqlValue, not the text "null".
    if (it == record.end() || it->is_null())
        return {};
    // With textAsIs the string abc is stored as abc; without it, dump would store it with its
    // quotes. An object goes through dump either way.
    if (textAsIs && !it->is_object())
        return PullReaders::str(record, key).value_or(QString());
    // Replaced, not refused: a stray byte in a custom field is no reason to lose the record.
    return QString::fromStdString(it->dump(-1, ' ', false, json::error_handler_t::replace));
}

// Every failure ends here: logged with the table's name, never passed on.
QCoro::Task<EntityPull::Outcome> runSwallowing(PullContext &ctx, const DocumentPull::Declaration &d)
{
    QString line;
    std::optional<QString> failed;
    try {
        QCoro::Task<EntityPull::Outcome> pulled = DocumentPull::run(ctx, d);
        // A successful run returns from here; the code after the handlers is reached only on
        // failure. The declaration is held by reference across the await, so callers must keep it
        // alive until this task ends, as they do with a local in their own coroutine.
        co_return co_await pulled;
    } catch (const HttpError &error) {
        // 403 and 404 count as the list being unavailable: failed stays empty, so the line is
        // logged but ctx.caughtFailure is not called. A 500 sets both.
        if (error.statusCode() == 403 || error.statusCode() == 404) {
            line = u"DataSync: "_qs + d.table + u" not available ("_qs + QString::number(error.statusCode()) + u')';
        } else {
            failed = QString::fromStdString(error.what());
            line = u"DataSync: "_qs + d.table + u" sync failed: "_qs + *failed;
        }
    } catch (...) {
        failed = currentError();
        line = u"DataSyncService: error syncing "_qs + d.table + u": "_qs + *failed;
    }
    qWarning().noquote() << line;
    if (failed && ctx.caughtFailure)
        ctx.caughtFailure(*failed);
    co_return EntityPull::Outcome{};
}

// What the three declarations share: the entity has the table's name, the list is asked for whole
// with no cursor, and each record gets its own savepoint.
DocumentPull::Declaration listedWhole(const char *table, const char *mapper, const char *words, const char *endpoint,
                                      const char *listKey)
{
    DocumentPull::Declaration d;
    d.entity = QString::fromLatin1(table);
    d.table = d.entity;
    d.mapper = QString::fromLatin1(mapper);
    d.words = QString::fromLatin1(words);
    d.endpoint = QString::fromLatin1(endpoint);
    d.listKey = listKey;
    d.paging = EntityPull::Paging::whole;
    d.cursor = EntityPull::Cursor::none;
    d.savepointPerRecord = true;
    return d;
}

} // namespace

QCoro::Task<EntityPull::Outcome> PeoplePulls::subscriptionTypes(PullContext &ctx)
{
    const qint64 now = DateTime::now().toUnixSeconds();
    DocumentPull::Declaration d = listedWhole("subscription_types", "syncSubscriptionTypes", "subscription types",
                                              "/subscriptions/types", "types");
    d.ownMap = &PullIdMaps::subscriptionTypes;
    // revenue_account_id is declared as plain text with no id map, so it is not translated to a
    // local id here.
    d.fields = {text("description", {"description"}),
                real("default_amount", {"default_amount"}),
                text("default_billing_cycle", {"default_billing_cycle"}, u"monthly"_qs),
                integer("default_cycle_days", {"default_cycle_days"}, SqlValue()),
                text("revenue_account_id", {"revenue_account_id"}),
                flag("is_active", {"is_active"}),
                integer("sort_order", {"sort_order"}),
                fixed("updated_at", now)};
    d.adjust = [](SqlConnection &, const json &record, Row &row) {
        const auto [english, arabic] = PullReaders::localizedNames(record, "name");
        // One record key feeds two columns, which a single field cannot do. An empty English name
        // falls back to the record's own name text, then to an empty string; a missing Arabic name
        // becomes an empty string.
        row.set("name", PullReaders::nonEmpty(english).value_or(PullReaders::str(record, "name").value_or(u""_qs)));
        row.set("name_ar", arabic.value_or(u""_qs));
        // With false the column holds JSON throughout, so a schema sent as a string is stored
        // quoted.
        row.set("custom_fields_schema", jsonTextOf(record, "custom_fields_schema", false));
        return true;
    };
    QCoro::Task<EntityPull::Outcome> pulling = runSwallowing(ctx, d);
    co_return co_await pulling;
}

QCoro::Task<EntityPull::Outcome> PeoplePulls::customerSubscriptions(PullContext &ctx)
{
    const qint64 now = DateTime::now().toUnixSeconds();
    DocumentPull::Declaration d = listedWhole("customer_subscriptions", "syncCustomerSubscriptions",
                                              "customer subscriptions", "/subscriptions", "subscriptions");
    d.ownMap = &PullIdMaps::subscriptions;
    d.reads = {{&PullIdMaps::subscriptionTypes, u"subscription_types"_qs}, {&PullIdMaps::contacts, u"contacts"_qs}};
    // start_date and next_billing_date fall back to now, while end_date has no fallback, so no end
    // is made up for a subscription without one.
    d.fields = {text("subscription_number", {"subscription_number"}, u""_qs),
                link("subscription_type_id", {"subscription_type_id"}, &PullIdMaps::subscriptionTypes),
                link("contact_id", {"contact_id"}, &PullIdMaps::contacts),
                real("amount", {"amount"}),
                text("billing_cycle", {"billing_cycle"}, u"monthly"_qs),
                integer("cycle_days", {"cycle_days"}, SqlValue()),
                date("start_date", {"start_date"}, now),
                date("end_date", {"end_date"}),
                date("next_billing_date", {"next_billing_date"}, now),
                text("status", {"status"}, u"active"_qs),
                flag("auto_renew", {"auto_renew"}),
                real("total_billed", {"total_billed"}),
                real("total_paid", {"total_paid"}),
                text("notes", {"notes"}),
                fixed("updated_at", now)};
    d.adjust = [](SqlConnection &, const json &record, Row &row) {
        // With true, custom fields sent as a string are stored without added quotes, unlike the
        // schema of a type.
        row.set("custom_fields", jsonTextOf(record, "custom_fields", true));
        return true;
    };
    QCoro::Task<EntityPull::Outcome> pulling = runSwallowing(ctx, d);
    co_return co_await pulling;
}

QCoro::Task<EntityPull::Outcome> PeoplePulls::subscriptionInvoices(PullContext &ctx)
{
    const qint64 now = DateTime::now().toUnixSeconds();
    DocumentPull::Declaration d = listedWhole("subscription_invoices", "syncSubscriptionInvoices",
                                              "subscription invoices", "/subscriptions/invoices", "invoices");
    // Only the subscription is linked through a map; voucher_id and payment_voucher_id below are
    // plain text fields with no map.
    d.reads = {{&PullIdMaps::subscriptions, u"customer_subscriptions"_qs}};
    d.fields = {text("invoice_number", {"invoice_number"}, u""_qs),
                link("subscription_id", {"subscription_id"}, &PullIdMaps::subscriptions),
                date("billing_date", {"billing_date"}, now),
                date("due_date", {"due_date"}, now),
                real("amount", {"amount"}),
                text("status", {"status"}, u"pending"_qs),
                text("voucher_id", {"voucher_id"}),
                text("payment_voucher_id", {"payment_voucher_id"}),
                date("paid_at", {"paid_at"})};
    QCoro::Task<EntityPull::Outcome> pulling = runSwallowing(ctx, d);
    co_return co_await pulling;
}
