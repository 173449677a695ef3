/*
 * Looks up one local row without a server id by its idempotency key. It only reads: giving the row
 * its server id is left to the caller.
 */
#include "core/sync/pull/orphan_reclaim.h"

#include "core/db/sql_connection.h"
#include "core/utils/current_error.h"

#include <QDebug>

std::optional<QString> OrphanReclaim::reclaimOrphanByIdempotencyKey(SqlConnection &conn, const QString &table,
                                                                    const std::optional<QString> &key)
{
    // Without this check an empty key would match an unlinked row that was stored with an empty
    // key.
    if (!key || key->isEmpty())
        return std::nullopt;
    try {
        const std::optional<SqlRow> row = conn.selectFirst(
            u"SELECT id FROM "_qs + table + u" WHERE server_id IS NULL AND idempotency_key = ? LIMIT 1"_qs, {*key});
        if (!row)
            return std::nullopt;
        return row->text(u"id");
    } catch (...) {
        qWarning().noquote() << u"DataSync: idempotency reclaim query failed on "_qs + table + u": "_qs +
                                    currentError();
        return std::nullopt;
    }
}
