/*
 * Writes a page of records in one transaction against a staged id map, which is merged into the
 * caller's map after the transaction succeeds. Each record first passes the hold, which leaves out
 * what the device deleted or still has queued, and then goes to the entity's upsert. With a
 * failure handler set, a failing record is undone alone; without one its exception ends the page.
 */
#include "core/sync/pull/page_transaction.h"

#include "core/db/app_database.h"
#include "core/db/table_info.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/staged_id_map.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/current_error.h"
#include "declared_tables.h"

#include <QSet>

#include <memory>

namespace {

// What the device changed and the server has not settled yet, for one page's records.
class DeviceChangeHold
{
public:
    // Keeps a pointer into options, which must therefore outlive the hold. Without a table name
    // m_table stays null and holds lets each record through.
    DeviceChangeHold(SqlConnection &c, const PageTransaction::Options &options)
        : m_table(options.table.isEmpty() ? nullptr : declaredTable(options.table)), m_idKeys(&options.idKeys)
    {
        if (m_table)
            m_deleted = SyncQueueDao::deletedServerIdsIn(c, options.table);
    }

    // Whether the record is left out: deleted here, or over a row with a change still queued,
    // whose version alone then takes the server's.
    bool holds(SqlConnection &c, const PageTransaction::json &record, const StagedIdMap &own) const
    {
        if (!m_table)
            return false;
        // The first key that yields an id decides: with {"order_id", "id"}, a record carrying both
        // is looked up by its order_id.
        std::optional<QString> serverId;
        for (const char *key : *m_idKeys)
            if ((serverId = PullReaders::idText(record, key)))
                break;
        if (!serverId)
            return false;
        if (m_deleted.contains(*serverId))
            return true;
        const std::optional<QString> local = own.value(*serverId);
        if (!local || !SyncQueueDao::waitingForRowIn(c, m_table->sqlName(), *local))
            return false;
        if (m_table->column(u"version"))
            if (const std::optional<qint64> version = PullReaders::integer(record, "version"))
                c.execute(u"UPDATE "_qs + quoteIdentifier(m_table->sqlName()) + u" SET version = ? WHERE id = ?"_qs,
                          {*version, *local});
        return true;
    }

private:
    const TableInfo *m_table;
    const std::vector<const char *> *m_idKeys;
    QSet<QString> m_deleted;
};

} // namespace

QCoro::Task<int> PageTransaction::write(AppDatabase &db, std::vector<json> records, QHash<QString, QString> &ownMap,
                                        Upsert upsert, Options options)
{
    // Both are shared because the transaction's function uses them while this coroutine is
    // suspended, and staged is needed again afterwards for commitInto.
    auto staged = std::make_shared<StagedIdMap>(ownMap);
    auto page = std::make_shared<std::vector<json>>(std::move(records));
    QCoro::Task<int> written = db.transaction([staged, page, upsert = std::move(upsert), options](SqlConnection &c) {
        int n = 0;
        const DeviceChangeHold hold(c, options);
        const auto writeOne = [&](const json &record) {
            // The hold comes first, so the upsert does not see a held record, and a held record is
            // not counted in n.
            return !hold.holds(c, record, *staged) && upsert(c, record, *staged);
        };
        for (const json &record : *page) {
            if (!options.savepointPerRecord) {
                n += writeOne(record) ? 1 : 0;
                continue;
            }
            // Prepared once for the whole pull: a savepoint parsed anew per record would cost
            // more than the record's own insert.
            const size_t mark = staged->mark();
            c.execute(QStringLiteral("SAVEPOINT pull_record"));
            try {
                n += writeOne(record) ? 1 : 0;
                c.execute(QStringLiteral("RELEASE pull_record"));
            } catch (...) {
                const QString error = currentError();
                // ROLLBACK TO undoes the record's writes but leaves the savepoint open; the
                // RELEASE after it closes it before the next record opens one of the same name.
                c.execute(QStringLiteral("ROLLBACK TO pull_record"));
                c.execute(QStringLiteral("RELEASE pull_record"));
                // Ids the failed record staged must go as well, or later records could refer to a
                // row that was rolled back.
                staged->rollbackTo(mark);
                options.savepointPerRecord(record, error);
            }
        }
        if (!options.changedTables.isEmpty())
            c.markTablesChanged(options.changedTables);
        return n;
    });
    // A failed transaction throws here, so commitInto is not reached and ownMap gains nothing.
    const int n = co_await written;
    staged->commitInto(ownMap);
    co_return n;
}
