#pragma once

#include "core/db/sql_value.h"
#include "core/sync/pull/pull_fields.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>

// What the purchasing pulls read alike: the links their hooks resolve themselves, document
// dates, and the numbers a document takes from its server id.
namespace PurchasePullSupport {

using json = PullFields::json;
using IdMap = QHash<QString, QString>;

// Server id to local id maps a run's hooks read on the database worker: copies taken before the
// first request, so the service's maps stay the interface thread's.
struct Lookups
{
    IdMap contacts;
    IdMap variants;
    IdMap purchaseOrders;
    IdMap purchaseInvoices;
    IdMap vouchers;
    // The device time of the run, in unix seconds, for dates the record does not give.
    qint64 now = 0;
};

// Copies the service's contact and variant maps (filled before by the declaration's reads) and
// reads the named local tables into their maps.
QCoro::Task<void> prepare(PullContext &ctx, std::shared_ptr<Lookups> lookups, bool purchaseOrders, bool invoices,
                          bool vouchers);

// The server id of a party given either as an object under one of objectKeys (the first present
// and not null; its "id") or as an id under one of idKeys.
std::optional<QString> partyServerId(const json &record, std::initializer_list<const char *> objectKeys,
                                     std::initializer_list<const char *> idKeys);

// A link's server id: its text form, none for absent, null, "" or the text "null".
std::optional<QString> linkServerId(const json &record, const char *key);

// The local id map gives for serverId, or none.
std::optional<QString> localOf(const IdMap &map, const std::optional<QString> &serverId);

// A document's date in unix seconds: the text at first, or at second when first is absent or
// null; none when neither is there or the text is no date.
std::optional<qint64> documentDate(const json &record, const char *first, const char *second);

// A value as the server sent it, for log lines: a text as it is, "null" for absent or null, any
// other value as JSON.
QString asReceived(const json &record, const char *key);

// A count sent as a number or numeric text, cut toward zero; none when there is no finite number
// a whole count can hold.
std::optional<qint64> wholeCount(const std::optional<double> &value);

// The column takes the server id when the record gave no value for it (a document number).
void numberOrServerId(PullFields::Row &row, const char *column);

// A field with its fallback replaced (a reference that writes "" when the record names none).
PullFields::Field withFallback(PullFields::Field field, SqlValue fallback);

} // namespace PurchasePullSupport
