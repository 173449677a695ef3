#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

class AppDatabase;
class SqlConnection;
class StagedIdMap;

// Writes one reply's records in one database transaction, on the database worker. The entity's
// own id map is staged: what the transaction added reaches ownMap only when it committed.
class PageTransaction
{
public:
    using json = nlohmann::ordered_json;
    // Writes one record; false when it wrote nothing (a record it skipped). Runs on the
    // database worker: it may read only what it captured and the staged map.
    using Upsert = std::function<bool(SqlConnection &, const json &record, StagedIdMap &own)>;
    // With a savepoint per record: how a record whose write failed is logged. The record is
    // rolled back alone and the page goes on.
    using RecordFailed = std::function<void(const json &record, const QString &error)>;

    struct Options
    {
        // Empty: any failure rolls the whole page back and reaches the caller.
        RecordFailed savepointPerRecord;
        // Announced after a commit, for raw writes that the typed layer does not announce.
        QStringList changedTables;
        // The table the records become rows of, and where a record's server id stands. Named, a
        // record is not written over a row whose change is still queued here (only the server's
        // version is kept, for the conflict check of that change), nor brought back when the
        // device deleted it and the deletion is queued or done.
        QString table;
        std::vector<const char *> idKeys = {"id"};
    };

    // The number of records written. Throws what failed, with nothing of the page kept.
    static QCoro::Task<int> write(AppDatabase &db, std::vector<json> records, QHash<QString, QString> &ownMap,
                                  Upsert upsert, Options options);
};
