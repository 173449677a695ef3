#pragma once

#include "core/db/duplicate_merge.h"

#include <QString>
#include <QStringList>

#include <functional>

class SqlConnection;
class TableInfo;

// Brings a database file to the present schema: a new file gets the whole schema at once, an
// older one climbs the upgrade ladder one numbered step at a time. Each step commits together
// with the version it reaches, so an interrupted or failed upgrade leaves the file at the last
// step that finished, and the next opening goes on from there.
class SchemaMigrator
{
public:
    // Told how far an upgrade has come: called with 0 before the first step and again after each
    // step commits, with the number of steps done and of steps to do in all. Not called when the
    // file needs no upgrade. Runs on the connection's thread, between the steps.
    using Progress = std::function<void(int done, int total)>;

    explicit SchemaMigrator(SqlConnection &conn, Progress progress = {}) : m_conn(conn), m_progress(std::move(progress))
    {
    }

    // Creates or upgrades the file. Throws DatabaseException when a step fails (the stored
    // version stays at the last finished step) and when the file was written by a newer build
    // (the file is left untouched).
    void migrate();

    void createAll();
    void upgradeFrom(int fromVersion);

    // The raw routines that both the creation and the ladder use; each may run again on a
    // file that already has what it makes.
    void ensureSafeDeleteColumns();
    void ensureIdempotencyKeyColumns();
    void ensureRejectionColumns();
    void ensureNumberPoolTables();
    void ensureDeletionMemory();
    void ensureRawOnlyTables();
    void ensureLookupIndexes();
    // Folds the rows sharing a server id into the first in order, then keeps server ids unique.
    void dedupeAndIndex(const QString &table, const QString &order = QStringLiteral("rowid ASC"));
    // The unique index over the table's server ids; the table must hold no two rows sharing one.
    void ensureServerIdIndex(const QString &table);

    // What makes two voucher lines copies of each other, for the removal of sets written twice.
    static DuplicateMerge::LineSet voucherLineCopies();

    static const QStringList &safeDeleteTables();
    // The supplier payments table as its schema step makes it (CREATE TABLE IF NOT EXISTS), for
    // the one caller that makes sure of the table before writing to it.
    static QString supplierPaymentsTableSql();
    static const QStringList &idempotencyKeyTables();
    static const QStringList &rejectionTables();
    // The tables whose server ids are unique (uq_<table>_server_id), on a new file and an
    // upgraded one alike.
    static const QStringList &serverIdIndexTables();

private:
    enum class Guard { None, AlreadyExists };
    // Runs one statement. Guarded: an error saying the column, table or index is already
    // there is ignored (false is returned); any other error throws.
    bool exec(const QString &sql, Guard guard = Guard::None);
    bool guarded(const QString &sql) { return exec(sql, Guard::AlreadyExists); }
    bool addColumn(const QString &table, const QString &definition, Guard guard = Guard::AlreadyExists);
    void createDeclared(const TableInfo &table);
    void step(int version);

    void reportProgress(int done, int total) const;

    SqlConnection &m_conn;
    Progress m_progress;
};
