#include "core/sync/sync_queue_dao.h"

#include "core/db/app_database.h"

#include <QDebug>

namespace {

const QString tableName = QStringLiteral("sync_queue");
const QString pending = QStringLiteral("pending");
const QString failed = QStringLiteral("failed");

std::unique_ptr<QueryWatch> watchCount(AppDatabase &db, const QString &where, SqlArgs args,
                                       std::function<void(int)> onCount)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue WHERE ") + where;
    return db.watch<int>(
        {tableName},
        [sql, args = std::move(args)](SqlConnection &c) {
            const auto row = c.selectFirst(sql, args);
            return row ? int(row->integer(u"n")) : 0;
        },
        [onCount = std::move(onCount)](const int &n) { onCount(n); },
        [](const QString &error) { qWarning().noquote() << "SyncQueueDao: counting the queue failed:" << error; });
}

} // namespace

SyncQueueDao::SyncQueueDao(AppDatabase &db) : m_db(db) {}

std::unique_ptr<QueryWatch> SyncQueueDao::watchPendingCount(std::function<void(int)> onCount)
{
    return watchCount(m_db, QStringLiteral("status = ? OR (status = ? AND retry_count < ?)"),
                      {pending, failed, qint64(maxRetries)}, std::move(onCount));
}

std::unique_ptr<QueryWatch> SyncQueueDao::watchGivenUpCount(std::function<void(int)> onCount)
{
    return watchCount(m_db, QStringLiteral("status = ? AND retry_count >= ?"), {failed, qint64(maxRetries)},
                      std::move(onCount));
}
