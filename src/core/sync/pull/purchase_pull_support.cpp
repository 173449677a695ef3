/*
 * Helpers the purchase pulls share for turning server links, dates and counts into local column
 * values. prepare runs first and fills the Lookups; then partyServerId or linkServerId reads an id
 * from a record and localOf looks it up in one of those maps. None passes through that chain,
 * leaving the caller to choose the default.
 */
#include "core/sync/pull/purchase_pull_support.h"

#include "core/sync/pull/pull_id_maps_loader.h"
#include "core/sync/pull/pull_readers.h"

#include <cmath>

namespace PurchasePullSupport {

// lookups is taken by value so the maps stay alive while a read is suspended. Contacts and
// variants must already be loaded in ctx.maps; the flags read further maps from the database.
QCoro::Task<void> prepare(PullContext &ctx, std::shared_ptr<Lookups> lookups, bool purchaseOrders, bool invoices,
                          bool vouchers)
{
    lookups->contacts = ctx.maps.contacts;
    lookups->variants = ctx.maps.variants;
    if (purchaseOrders) {
        QCoro::Task<void> reading = PullIdMapsLoader::refresh(ctx.db, u"purchase_orders"_qs, lookups->purchaseOrders);
        co_await reading;
    }
    if (invoices) {
        QCoro::Task<void> reading =
            PullIdMapsLoader::refresh(ctx.db, u"purchase_invoices"_qs, lookups->purchaseInvoices);
        co_await reading;
    }
    if (vouchers) {
        QCoro::Task<void> reading = PullIdMapsLoader::refresh(ctx.db, u"vouchers"_qs, lookups->vouchers);
        co_await reading;
    }
}

std::optional<QString> partyServerId(const json &record, std::initializer_list<const char *> objectKeys,
                                     std::initializer_list<const char *> idKeys)
{
    for (const char *key : objectKeys) {
        const auto it = record.find(key);
        if (it == record.end() || it->is_null())
            continue;
        if (it->is_object())
            if (std::optional<QString> id = PullReaders::idText(*it))
                return id;
        // The first object key that is present and not null ends this search, even without a
        // usable id; the plain id keys are tried next.
        break;
    }
    for (const char *key : idKeys) {
        const auto it = record.find(key);
        if (it == record.end() || it->is_null())
            continue;
        return PullReaders::idText(record, key);
    }
    return std::nullopt;
}

std::optional<QString> linkServerId(const json &record, const char *key)
{
    std::optional<QString> id = PullFields::referenceId(record, key);
    if (id && *id == u"null")
        return std::nullopt;
    return id;
}

std::optional<QString> localOf(const IdMap &map, const std::optional<QString> &serverId)
{
    if (!serverId)
        return std::nullopt;
    const auto it = map.constFind(*serverId);
    return it == map.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<qint64> documentDate(const json &record, const char *first, const char *second)
{
    std::optional<QString> text = PullReaders::str(record, first);
    // The second key is read only when str finds nothing under the first; an empty or unparsable
    // text there gives none.
    if (!text)
        text = PullReaders::str(record, second);
    if (!text)
        return std::nullopt;
    const std::optional<DateTime> date = PullReaders::parseDate(*text);
    return date ? std::optional<qint64>(date->toUnixSeconds()) : std::nullopt;
}

QString asReceived(const json &record, const char *key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return u"null"_qs;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // A log line, not a copy of whatever the server nested there.
    return QString::fromStdString(it->dump()).left(200);
}

std::optional<qint64> wholeCount(const std::optional<double> &value)
{
    // A count past what a signed 64-bit integer holds is no count a note can have.
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= 9.0e18)
        return std::nullopt;
    // Cuts toward zero: 4.9 gives 4 and -4.9 gives -4. The bound above keeps the cast within
    // range, where it is defined.
    return qint64(std::trunc(*value));
}

void numberOrServerId(PullFields::Row &row, const char *column)
{
    const SqlValue *value = row.find(column);
    // Needs server_id in the row already. Only a missing or null number is replaced; an empty text
    // stays.
    if (!value || isNull(*value))
        row.set(column, row.text("server_id"));
}

PullFields::Field withFallback(PullFields::Field field, SqlValue fallback)
{
    field.fallback = std::move(fallback);
    return field;
}

} // namespace PurchasePullSupport
