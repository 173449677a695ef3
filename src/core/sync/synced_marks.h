#pragma once

#include <QCoroTask>
#include <QString>

class AppDatabase;

// The synced flag and the version of local records, set after the server answered a push.
class SyncedMarks
{
public:
    // Sets `synced` = 1 on the record (and a purchase order's lines). Never throws.
    static QCoro::Task<void> markEntitySynced(AppDatabase &db, QString entityType, QString localId);
    // Stores the server's version in the record after a 409. Never throws.
    static QCoro::Task<void> updateLocalVersion(AppDatabase &db, QString entityType, QString localId, qint64 version);
};
