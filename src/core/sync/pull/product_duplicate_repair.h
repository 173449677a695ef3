#pragma once

#include <QCoroTask>
#include <QString>

class AppDatabase;
class SqlConnection;

// Folds duplicated products into one row before the product pull reads the server: rows that
// share a server id (the most recently changed survives), and unsent products that stand for a
// product the server knows (same code, else same name). Document lines follow the survivor.
class ProductDuplicateRepair
{
public:
    // The number of rows merged. Throws only when the unsent products or a match query of them
    // cannot be read; a merge that fails is rolled back, logged and passed over.
    static QCoro::Task<int> reconcileProductDuplicates(AppDatabase &db);

    // Points every line at survivor instead of duplicate and removes duplicate, in one
    // transaction. The duplicate's queued create is dropped (the server would make a second
    // product of it); its other unsent changes, and unsent payloads naming it, name the
    // survivor from now on.
    static QCoro::Task<void> mergeProductInto(AppDatabase &db, QString duplicate, QString survivor);
    static void mergeInto(SqlConnection &conn, const QString &duplicate, const QString &survivor);
};
