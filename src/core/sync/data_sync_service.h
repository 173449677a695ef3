#pragma once

#include <QCoroTask>
#include <QString>

class AppDatabase;

// The pull of the server's data. For now it holds only the rejection mark that the push engine
// sets on a document the server refused for good.
class DataSyncService
{
public:
    explicit DataSyncService(AppDatabase &db);

    // Stamps the local document as rejected (time and reason) for the document types that keep
    // a rejection; logs for the others. Never throws and rolls nothing back.
    QCoro::Task<void> markEntityRejected(QString entityType, QString localId, QString reason, int httpStatus);

private:
    AppDatabase &m_db;
};
