/*
 * Looks up the device's own id for a server id with one select, and falls back to the id it was
 * given.
 */
#include "features/reports/data/server_record_ids.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/db/sql_value.h"

namespace ServerRecordIds {

QCoro::Task<QString> localId(AppScope &scope, Kind kind, QString serverId)
{
    // An empty id could otherwise match a record whose server_id is stored as an empty text.
    if (serverId.isEmpty())
        co_return serverId;
    // Products are the last branch, so a new Kind would search them until it gets its own case.
    const QString sql = kind == Kind::order             ? u"SELECT id FROM orders WHERE server_id = ? LIMIT 1"_qs
                        : kind == Kind::purchaseInvoice ? u"SELECT id FROM purchase_invoices WHERE server_id = ? LIMIT 1"_qs
                                                        : u"SELECT id FROM products WHERE server_id = ? LIMIT 1"_qs;
    auto found = scope.appDatabase().run([sql, serverId](SqlConnection &c) {
        const std::optional<SqlRow> row = c.selectFirst(sql, {serverId});
        // A NULL, non-text or empty id counts as not found.
        const bool found = row && std::holds_alternative<QString>(row->at(0)) && !std::get<QString>(row->at(0)).isEmpty();
        return found ? std::get<QString>(row->at(0)) : serverId;
    });
    co_return co_await found;
}

} // namespace ServerRecordIds
