#pragma once

#include <QCoroTask>
#include <QString>

class AppDatabase;
class SqlConnection;

// The synced flag and the version of local records, set after the server answered a push.
class SyncedMarks
{
public:
    // Whether a creation of the kind must come back with the server's id for its row. A kind
    // without a local row ("refund", "expense", …) keeps no id: a 2xx alone means the server
    // took it.
    static bool needsServerId(const QString &entityType);
    // Sets `synced` = 1 on the record (and a purchase order's lines; for a refund, its refund
    // order). Never throws.
    static QCoro::Task<void> markEntitySynced(AppDatabase &db, QString entityType, QString localId);
    // The same inside the caller's transaction; a failed mark is logged and leaves that
    // transaction as it was. Never throws.
    static void markSynced(SqlConnection &c, const QString &entityType, const QString &localId);
    // Stores the server's version in the record after a 409. Never throws.
    static QCoro::Task<void> updateLocalVersion(AppDatabase &db, QString entityType, QString localId, qint64 version);
};
